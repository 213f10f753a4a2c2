// Plural forms: the rule of a catalogue's header, the forms a compiled
// catalogue holds, and the catalogue's counted texts in every language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "res/catalogue.h"
#include "res/mo_file.h"
#include "res/plural_rule.h"
#include "support/temp_folder.h"

namespace purgix {
namespace {

struct RuleCase {
    const char* name;
    const char* pluralForms;
    unsigned forms;
    std::vector<std::pair<std::uint64_t, unsigned>> countToForm;
    friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }
};

class PluralRules : public testing::TestWithParam<RuleCase> {};

TEST_P(PluralRules, GiveEachCountItsForm) {
    const auto rule = PluralRule::Parse(GetParam().pluralForms);
    ASSERT_TRUE(rule) << GetParam().pluralForms;
    EXPECT_EQ(rule->Forms(), GetParam().forms);
    for (const auto& [n, form] : GetParam().countToForm) EXPECT_EQ(rule->FormOf(n), form) << "n = " << n;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Headers, PluralRules, testing::Values(
    RuleCase{"French", "nplurals=2; plural=(n > 1);", 2, {{0, 0}, {1, 0}, {2, 1}, {1000000, 1}}},
    RuleCase{"GermanAndSpanish", "nplurals=2; plural=(n != 1);", 2, {{0, 1}, {1, 0}, {2, 1}, {21, 1}}},
    // An invented rule of three forms: none, one or two, many.
    RuleCase{"InventedThreeForms", " nplurals=3;  plural=n==0 ? 0 : n<=2 ? 1 : 2 ;", 3,
             {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {5000000000, 2}}},
    // Polish: && above ||, % above the comparisons, ?: to the right.
    RuleCase{"Polish", "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
             3, {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {12, 2}, {14, 2}, {22, 1}, {25, 2}, {112, 2}, {124, 1}}},
    // A form the rule does not have is the first, as ngettext takes it.
    RuleCase{"FormBeyondTheCount", "nplurals=2; plural=n;", 2, {{0, 0}, {1, 1}, {2, 0}}},
    RuleCase{"ModuloByZeroTrapsNot", "nplurals=2; plural=n%0 ? 1 : 0;", 2, {{7, 0}}}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });
// clang-format on

// A header that is no such rule is refused, and its catalogue keeps US
// English's rule.
TEST(PluralRule, RefusesWhatIsNoRule) {
    for (const char* header : {"", "nplurals=2;", "plural=n != 1;", "nplurals=0; plural=0;", "nplurals=x; plural=0;",
                               "nplurals=2; plural=n +1;", "nplurals=2; plural=(n > 1;", "nplurals=2; plural=n ? 1;",
                               "nplurals=2; plural=n > 1 extra;", "nplurals=2; plural=99999999999999999999999;"})
        EXPECT_FALSE(PluralRule::Parse(header)) << header;
    const PluralRule english;
    EXPECT_EQ(english.Forms(), 2u);
    EXPECT_EQ(english.FormOf(0), 1u);
    EXPECT_EQ(english.FormOf(1), 0u);
    EXPECT_EQ(english.FormOf(2), 1u);
}

// A catalogue made by msgfmt from a .po of three forms: each count finds its
// form, the texts without forms keep one, and the header's rule is read.
TEST(MoFile, ReadsThePluralFormsThatMsgfmtWrites) {
    const test::TempFolder dir;
    test::WriteFile(dir / "xx.po",
                    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                    "\"Plural-Forms: nplurals=3; plural=n==0 ? 0 : n<=2 ? 1 : 2;\\n\"\n\n"
                    "#, c-format\nmsgctxt \"IDS_COUNT\"\nmsgid \"%ld thumbnail\"\nmsgid_plural \"%ld thumbnails\"\n"
                    "msgstr[0] \"none: %ld\"\nmsgstr[1] \"few: %ld\"\nmsgstr[2] \"many: %ld\"\n\n"
                    "msgctxt \"IDS_PLAIN\"\nmsgid \"Progress\"\nmsgstr \"Fortschritt\"\n");
    const std::string command = "msgfmt --check -o '" + (dir / "xx.mo") + "' '" + (dir / "xx.po") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string bytes = test::ReadFile(dir / "xx.mo");
    const MoFile catalogue(bytes);
    EXPECT_EQ(catalogue.Rule().Forms(), 3u);
    const MoText* counted = catalogue.Find("IDS_COUNT", "%ld thumbnail");
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->sourcePlural, "%ld thumbnails");
    ASSERT_EQ(counted->forms.size(), 3u);
    for (const auto& [n, text] : std::vector<std::pair<std::uint64_t, std::string>>{
             {0, "none: %ld"}, {1, "few: %ld"}, {2, "few: %ld"}, {3, "many: %ld"}, {1000, "many: %ld"}})
        EXPECT_EQ(catalogue.Form(*counted, n), text) << "n = " << n;
    const MoText* plain = catalogue.Find("IDS_PLAIN", "Progress");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->sourcePlural.empty());
    EXPECT_EQ(catalogue.Form(*plain, 0), "Fortschritt");
    EXPECT_EQ(catalogue.Find("IDS_COUNT", "%ld thumbnails"), nullptr);  // known by its singular only
}

struct CountedText {
    const char* language;
    std::uint64_t count;
    const char* text;
    friend void PrintTo(const CountedText& c, std::ostream* os) { *os << c.language << " " << c.count; }
};

class CountedTexts : public testing::TestWithParam<CountedText> {};

// Each language's catalogue, built in, takes its own rule: French puts 0 in
// the singular, German and Spanish do not, US English is in the list.
TEST_P(CountedTexts, TakeTheFormOfTheirLanguage) {
    const CountedText& c = GetParam();
    EXPECT_EQ(FormatText(MessageText(IDS_ELSEWHERE_THUMBNAILS, Language(c.language), c.count), {c.count}), c.text);
}

std::string CountedTextName(const testing::TestParamInfo<CountedText>& info) {
    return std::string(info.param.language) + "_" + std::to_string(info.param.count);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Thumbnails, CountedTexts, testing::Values(
    CountedText{"en", 0, "0 thumbnails"}, CountedText{"en", 1, "1 thumbnail"}, CountedText{"en", 2, "2 thumbnails"},
    CountedText{"en", 21, "21 thumbnails"},
    CountedText{"fr", 0, "0 vignette"}, CountedText{"fr", 1, "1 vignette"}, CountedText{"fr", 2, "2 vignettes"},
    CountedText{"fr", 21, "21 vignettes"},
    CountedText{"de", 0, "0 Vorschaubilder"}, CountedText{"de", 1, "1 Vorschaubild"},
    CountedText{"de", 2, "2 Vorschaubilder"}, CountedText{"de", 21, "21 Vorschaubilder"},
    CountedText{"es", 0, "0 miniaturas"}, CountedText{"es", 1, "1 miniatura"}, CountedText{"es", 2, "2 miniaturas"},
    CountedText{"es", 21, "21 miniaturas"}),
    CountedTextName);
// clang-format on

// A language without a translation of a counted message uses US English's
// forms and rule; a message without forms has one text for every count.
TEST(CountedTexts, FallBackToUsEnglishAndLeaveOtherMessagesAlone) {
    EXPECT_EQ(MessageText(IDS_ELSEWHERE_FAT, Language("xx"), 1), "the old names in %ld FAT folder");
    EXPECT_EQ(MessageText(IDS_ELSEWHERE_FAT, Language("xx"), 3), "the old names in %ld FAT folders");
    for (std::uint64_t n : {0, 1, 2})
        EXPECT_EQ(MessageText(IDS_CONFIRM_COUNT, Language::French, n),
                  MessageText(IDS_CONFIRM_COUNT, Language::French));
}

}  // namespace
}  // namespace purgix
