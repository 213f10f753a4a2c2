/*
 * Runs PreferUtf8CharacterType under a set of locale environments and looks at the variables it
 * leaves behind. Each case sets its variables, notes the interface language, makes the call, then
 * checks LC_CTYPE, LC_ALL and the language again. The environment must be in place before the
 * language is first read, since both readings depend on it.
 */
#include "res/character_type.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "res/language.h"
#include "support/scoped_environment.h"

namespace purgix {
namespace {

struct CharacterTypeCase {
    const char* name;
    // Laid over an environment in which the five locale variables are unset, so a case names only
    // what it needs.
    std::map<std::string, std::optional<std::string>> env;
    std::optional<std::string> characterType;  // LC_CTYPE afterwards; nullopt: left unset
};

class CharacterType : public testing::TestWithParam<CharacterTypeCase> {};

// The character type becomes UTF-8 where it was not, and the language the
// messages are chosen in stays what it was.
TEST_P(CharacterType, BecomesUtf8WithoutChangingTheLanguage) {
    // Unsetting all five keeps the locale of whoever runs the tests from deciding the result.
    std::map<std::string, std::optional<std::string>> env{{"LC_ALL", std::nullopt},
                                                          {"LC_CTYPE", std::nullopt},
                                                          {"LC_MESSAGES", std::nullopt},
                                                          {"LANG", std::nullopt},
                                                          {"LANGUAGE", std::nullopt}};
    for (const auto& [name, value] : GetParam().env) env[name] = value;
    test::ScopedEnvironment scoped(env);
    const Language before = InterfaceLanguage();

    PreferUtf8CharacterType();

    const char* characterType = std::getenv("LC_CTYPE");
    // The optional keeps an unset variable (nullopt) apart from one set to an empty text.
    EXPECT_EQ(characterType ? std::optional<std::string>(characterType) : std::nullopt, GetParam().characterType);
    // LC_ALL must come through untouched. With LC_ALL=C it would override any LC_CTYPE, so that
    // case expects LC_CTYPE to stay unset; an empty LC_ALL does not count, and
    // LANG=fr_FR.ISO-8859-1 then gives fr_FR.UTF-8.
    EXPECT_EQ(std::getenv("LC_ALL") ? std::optional<std::string>(std::getenv("LC_ALL")) : std::nullopt,
              GetParam().env.contains("LC_ALL") ? GetParam().env.at("LC_ALL") : std::nullopt);
    EXPECT_EQ(InterfaceLanguage(), before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Environments, CharacterType, testing::Values(
    CharacterTypeCase{"NoLocale",          {},                                                "C.UTF-8"},
    CharacterTypeCase{"Posix",             {{"LANG", "POSIX"}},                               "C.UTF-8"},
    CharacterTypeCase{"LanguageOnlyInC",   {{"LANGUAGE", "fr"}},                              "C.UTF-8"},
    CharacterTypeCase{"FrenchNotUtf8",     {{"LANG", "fr_FR.ISO-8859-1"}},                    "fr_FR.UTF-8"},
    CharacterTypeCase{"Utf8Already",       {{"LANG", "C.UTF-8"}},                             std::nullopt},
    CharacterTypeCase{"FrenchUtf8",        {{"LANG", "fr_FR.UTF-8"}},                         std::nullopt},
    CharacterTypeCase{"OwnCharacterType",  {{"LC_CTYPE", "C.UTF-8"}},                         "C.UTF-8"},
    CharacterTypeCase{"AllDecides",        {{"LC_ALL", "C"}},                                 std::nullopt},
    CharacterTypeCase{"EmptyAllDoesNot",   {{"LC_ALL", ""}, {"LANG", "fr_FR.ISO-8859-1"}},    "fr_FR.UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace purgix
