/*
 * Checks how the interface language is chosen from locale variables, one table row per
 * environment. Each row holds a small map of variables and the language expected. The test hands
 * InterfaceLanguage a lookup over that map, so a row needs no change to the process's own
 * environment. The same map gives each test its name and its text in a failure message.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "res/language.h"
#include "support/scoped_environment.h"

namespace purgix {
namespace {

// A variable missing from env is unset, while one mapped to "" is set but empty; rows use both, so
// the two must stay distinct.
struct LanguageCase {
    std::map<std::string, std::string> env;
    Language expected;
    friend void PrintTo(const LanguageCase& c, std::ostream* os) {
        for (const auto& [name, value] : c.env) *os << name << "=" << value << " ";
        *os << "-> " << c.expected.code();
    }
};

class LanguageChoice : public testing::TestWithParam<LanguageCase> {};

// "LANGUAGE_fr__LANG_C_UTF_8_gives_en": the environment and the answer.
std::string CaseName(const testing::TestParamInfo<LanguageCase>& info) {
    std::string name;
    // The map iterates in sorted order, whatever order a row is written in: LC_ALL empty,
    // LC_MESSAGES fr_FR and LANG en_US give "LANG_en_US__LC_ALL_empty__LC_MESSAGES_fr_FR".
    for (const auto& [variable, value] : info.param.env)
        name += (name.empty() ? "" : "__") + variable + "_" + (value.empty() ? std::string("empty") : value);
    name = (name.empty() ? "nothing_set" : name) + "_gives_" + std::string(info.param.expected.code());
    // GoogleTest accepts only letters, digits and underscores here, and names must be unique
    // within the suite. Rows differing only in punctuation, such as "fr:en" and "fr_en", would
    // collide.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

TEST_P(LanguageChoice, FollowsGettextOrder) {
    const auto& env = GetParam().env;
    // Answers as getenv does, with null for an unset variable. The pointer borrows from the row's
    // own string, which outlives the call because env is a reference.
    const auto lookup = [&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(InterfaceLanguage(lookup), GetParam().expected);
}

constexpr Language En = Language::English;
constexpr Language Fr = Language::French;
constexpr Language De{"de"};

// Matching goes by the language part, entry by entry: in "xx_CH:yy::en_GB:fr", xx_CH, yy and the
// empty entry are skipped and en_GB gives English before fr is reached. LANGUAGE=fr alone gives
// English, since no locale set counts as C.
INSTANTIATE_TEST_SUITE_P(
    Environments, LanguageChoice,
    testing::Values(LanguageCase{{}, En}, LanguageCase{{{"LANG", "fr_FR.UTF-8"}}, Fr},
                    LanguageCase{{{"LANG", "fr_CA.UTF-8"}}, Fr}, LanguageCase{{{"LANG", "fr_BE@euro"}}, Fr},
                    LanguageCase{{{"LANG", "fr"}}, Fr}, LanguageCase{{{"LANG", "en_US.UTF-8"}}, En},
                    LanguageCase{{{"LANG", "de_DE.UTF-8"}}, De}, LanguageCase{{{"LANG", "de_AT"}}, De},
                    LanguageCase{{{"LANG", "xx_XX.UTF-8"}}, En}, LanguageCase{{{"LANG", "fx_FR"}}, En},
                    LanguageCase{{{"LANG", "frx_DE"}}, En},
                    // LC_ALL beats LC_MESSAGES beats LANG; empty values do not count
                    LanguageCase{{{"LC_ALL", "en_US.UTF-8"}, {"LANG", "fr_FR.UTF-8"}}, En},
                    LanguageCase{{{"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "en_US.UTF-8"}}, Fr},
                    LanguageCase{{{"LC_ALL", ""}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "en_US"}}, Fr},
                    // LANGUAGE goes first unless the locale is C
                    LanguageCase{{{"LANGUAGE", "fr:en"}, {"LANG", "en_US.UTF-8"}}, Fr},
                    LanguageCase{{{"LANGUAGE", "en:fr"}, {"LANG", "fr_FR.UTF-8"}}, En},
                    LanguageCase{{{"LANGUAGE", ":fr_CA"}, {"LANG", "en_US.UTF-8"}}, Fr},
                    // entries in languages Purgix does not have are passed over
                    // (xx, yy and zz are the codes of no language, fx and frx of none
                    // Purgix has, beginning as fr does)
                    LanguageCase{{{"LANGUAGE", "xx:fr"}, {"LANG", "en_US.UTF-8"}}, Fr},
                    LanguageCase{{{"LANGUAGE", "xx_CH:yy::en_GB:fr"}, {"LANG", "fr_FR.UTF-8"}}, En},
                    LanguageCase{{{"LANGUAGE", "xx:zz"}, {"LANG", "fr_FR.UTF-8"}}, Fr},
                    LanguageCase{{{"LANGUAGE", "xx:de_CH:fr"}, {"LANG", "en_US.UTF-8"}}, De},
                    LanguageCase{{{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}}, En},
                    LanguageCase{{{"LANGUAGE", "frx:fr_BE"}, {"LANG", "en_US.UTF-8"}}, Fr},
                    LanguageCase{{{"LANGUAGE", ""}, {"LANG", "fr_FR.UTF-8"}}, Fr},
                    LanguageCase{{{"LANGUAGE", "fr"}, {"LC_ALL", "C"}}, En},
                    LanguageCase{{{"LANGUAGE", "fr"}, {"LANG", "C.UTF-8"}}, En},
                    LanguageCase{{{"LANGUAGE", "fr"}, {"LANG", "POSIX"}}, En}, LanguageCase{{{"LANGUAGE", "fr"}}, En},
                    LanguageCase{{{"LANGUAGE", "fr"}, {"LC_ALL", "C"}, {"LANG", "fr_FR.UTF-8"}}, En}),
    CaseName);

}  // namespace
}  // namespace purgix
