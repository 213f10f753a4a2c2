// Environment variables set for one scope and put back afterwards, and the
// interface language chosen through them.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "res/language.h"

namespace purgix {

// "de" as "DE", for a locale's region.
inline std::string UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

// A language as the tests print it: its code.
inline void PrintTo(const Language& language, std::ostream* out) { *out << language.code(); }

}  // namespace purgix

namespace purgix::test {

// Sets (or, with nullopt, unsets) the given variables for the life of the
// object.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            Apply(name, value);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) Apply(name, value);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    static void Apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

// Every locale variable unset, then the given ones set.
class ScopedLocale : public ScopedEnvironment {
public:
    explicit ScopedLocale(const std::map<std::string, std::string>& values) : ScopedEnvironment(With(values)) {}
    explicit ScopedLocale(Language language)
        : ScopedLocale(std::map<std::string, std::string>{
              {"LANG", language == Language::French ? "fr_FR.UTF-8" : "en_US.UTF-8"}}) {}

private:
    static std::map<std::string, std::optional<std::string>> With(const std::map<std::string, std::string>& values) {
        std::map<std::string, std::optional<std::string>> all{{"LC_ALL", std::nullopt},
                                                              {"LC_MESSAGES", std::nullopt},
                                                              {"LANG", std::nullopt},
                                                              {"LANGUAGE", std::nullopt}};
        for (const auto& [name, value] : values) all[name] = value;
        return all;
    }
};

inline ScopedLocale English() { return ScopedLocale(Language::English); }
inline ScopedLocale French() { return ScopedLocale(Language::French); }
// The code of every language Purgix speaks, US English first, then those of
// po/LINGUAS: the languages a suite of every language runs in.
inline std::vector<std::string> SpokenLanguageCodes() {
    std::vector<std::string> codes;
    for (const Language language : SpokenLanguages()) codes.emplace_back(language.code());
    return codes;
}

// The locale of a language by its code ("en", "fr", "de").
inline ScopedLocale LocaleOf(const std::string& code) {
    if (code == "en") return English();
    if (code == "fr") return French();
    return ScopedLocale(std::map<std::string, std::string>{{"LANG", code + "_" + UpperCase(code) + ".UTF-8"}});
}

}  // namespace purgix::test
