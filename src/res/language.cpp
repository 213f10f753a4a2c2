#include "res/language.h"

#include <string_view>

namespace purgix {
namespace {

// "fr", "fr_CA", "fr_FR.UTF-8", "fr@euro": the language code is what stands
// before the first '_', '.' or '@'.
bool NamesFrench(std::string_view name) {
    const auto end = name.find_first_of("_.@");
    return name.substr(0, end) == "fr";
}

// gettext ignores LANGUAGE when the locale is the C locale (C.UTF-8 is the C
// locale too).
bool IsCLocale(std::string_view locale) {
    return locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

std::string_view Get(const EnvLookup& env, const char* name) {
    const char* value = env(name);
    return value ? std::string_view(value) : std::string_view();
}

}  // namespace

Language InterfaceLanguage(const EnvLookup& env) {
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = Get(env, name);
        if (!locale.empty()) break;
    }
    if (!IsCLocale(locale)) {
        std::string_view list = Get(env, "LANGUAGE");
        while (!list.empty()) {
            const auto colon = list.find(':');
            const std::string_view first = list.substr(0, colon);
            if (!first.empty()) return NamesFrench(first) ? Language::French : Language::English;
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    return NamesFrench(locale) ? Language::French : Language::English;
}

Language InterfaceLanguage() { return InterfaceLanguage(ProcessEnvironment); }

}  // namespace purgix
