#include "res/language.h"

#include "res/translations.h"

#include <optional>
#include <string_view>

namespace purgix {
namespace {

// "fr", "fr_CA", "fr_FR.UTF-8", "fr@euro": the language code is what stands
// before the first '_', '.' or '@'.
std::string_view LanguageCode(std::string_view name) { return name.substr(0, name.find_first_of("_.@")); }

// The language Purgix has for `name`, if it has one: US English, or a
// built-in translation.
std::optional<Language> KnownLanguage(std::string_view name) {
    const std::string_view code = LanguageCode(name);
    if (code == Language::English.code()) return Language::English;
    if (const std::string_view known = TranslationCode(code); !known.empty()) return Language(known);
    return std::nullopt;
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
    // As gettext does, the first entry of LANGUAGE that Purgix has a
    // language for wins; the others are skipped.
    if (!IsCLocale(locale)) {
        std::string_view list = Get(env, "LANGUAGE");
        while (!list.empty()) {
            const auto colon = list.find(':');
            if (const auto known = KnownLanguage(list.substr(0, colon))) return *known;
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    return KnownLanguage(locale).value_or(Language::English);
}

Language InterfaceLanguage() { return InterfaceLanguage(ProcessEnvironment); }

std::vector<Language> SpokenLanguages() {
    std::vector<Language> all{Language::English};
    for (unsigned i = 0; i < kCompiledCatalogueCount; ++i) all.emplace_back(kCompiledCatalogues[i].code);
    return all;
}

}  // namespace purgix
