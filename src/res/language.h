// The interface language, read from the environment the way gettext reads it.
#pragma once

#include <string_view>
#include <vector>

#include "res/environment.h"

namespace purgix {

// A language Purgix speaks, by its code ("en", "fr", "de"): US English, the
// language of the program's own texts, or one of the translations built in
// from po/<code>.po (po/LINGUAS lists them).
class Language {
public:
    static const Language English;
    static const Language French;

    constexpr explicit Language(std::string_view code) : code_(code) {}
    constexpr std::string_view code() const { return code_; }
    friend constexpr bool operator==(Language, Language) = default;

private:
    std::string_view code_;  // of static storage
};

inline constexpr Language Language::English{"en"};
inline constexpr Language Language::French{"fr"};

// The locale of messages is LC_ALL, else LC_MESSAGES, else LANG (the first
// one set and non-empty). Unless that locale is C or POSIX, the colon list
// LANGUAGE is consulted first: its first entry that names a language Purgix
// speaks (of any region) decides, entries in other languages are passed
// over. Otherwise the locale decides: its language when Purgix speaks it,
// US English else.
Language InterfaceLanguage(const EnvLookup& env);

// The same, from the process environment. Read afresh on every call.
Language InterfaceLanguage();

// Every language Purgix speaks, US English first.
std::vector<Language> SpokenLanguages();

}  // namespace purgix
