#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "res/catalogue.h"
#include "res/dialog_template.h"
#include "res/file_filter.h"
#include "res/translations.h"
#include "res/window_texts.h"
#include "support/scoped_environment.h"

namespace purgix {
namespace {

// Code points of a UTF-8 text: what the user sees as characters.
std::size_t Characters(std::string_view utf8) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so they give 0x80 under the mask and are
    // not counted. "é" is C3 A9: C3 gives C0 and counts, A9 gives 80 and does not, which makes one
    // character.
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// Every message, in every language Purgix speaks: a text, translated but
// for the message that stays French; and every translation of a language
// belongs to a message or a window whose source it still matches, and
// every window text is translated.
TEST(Catalogue, EveryLanguageHasEveryMessage) {
    const std::vector<CatalogueMessage> messages = CatalogueMessages();
    ASSERT_GT(messages.size(), 50u);
    std::map<std::string_view, const CatalogueMessage*> byName;
    for (const CatalogueMessage& message : messages) {
        EXPECT_TRUE(byName.emplace(message.name, &message).second) << message.name;
        EXPECT_FALSE(message.source.empty()) << message.name;
    }
    std::set<std::pair<std::string_view, std::string_view>> windowTexts;
    for (const WindowText& text : WindowTexts()) windowTexts.emplace(text.context, text.source);
    const std::vector<Language> languages = SpokenLanguages();
    ASSERT_GE(languages.size(), 3u) << "US English, French and German";
    for (const Language language : languages) {
        if (language == Language::English) continue;
        std::set<std::string_view> translated;
        std::set<std::pair<std::string_view, std::string_view>> translatedWindowTexts;
        for (const TranslatedText& text : TranslatedTexts(language.code())) {
            EXPECT_FALSE(text.translation.empty()) << language.code() << " " << text.context;
            if (text.context.starts_with("IDS_") || text.context.starts_with("AFX_")) {
                const auto found = byName.find(text.context);
                ASSERT_NE(found, byName.end()) << language.code() << ": no message " << text.context;
                EXPECT_EQ(text.source, found->second->source) << language.code() << ": " << text.context;
                // A counted message has every form of the language's rule,
                // the others one text.
                EXPECT_EQ(text.sourcePlural, found->second->plural) << language.code() << ": " << text.context;
                EXPECT_EQ(text.forms.size(), found->second->plural.empty() ? 1u : PluralFormCount(language.code()))
                    << language.code() << ": " << text.context;
                translated.insert(text.context);
            } else if (!text.context.empty()) {
                // The windows' texts; without a context, the desktop entry,
                // the file managers' actions and the metainfo (checked where
                // they are made).
                EXPECT_TRUE(windowTexts.contains({text.context, text.source}))
                    << language.code() << ": " << text.context << " " << text.source;
                translatedWindowTexts.emplace(text.context, text.source);
            }
        }
        EXPECT_EQ(translatedWindowTexts, windowTexts) << language.code() << " lacks window texts";
        for (const CatalogueMessage& message : messages) {
            const std::string_view text = MessageText(message.id, language);
            if (message.frenchOnly) {
                EXPECT_FALSE(translated.contains(message.name)) << language.code() << ": " << message.name;
                EXPECT_EQ(text, MessageText(message.id, Language::French)) << message.name;
                continue;
            }
            EXPECT_TRUE(translated.contains(message.name)) << language.code() << " lacks " << message.name;
            EXPECT_FALSE(text.empty()) << language.code() << ": " << message.name;
        }
    }
}

// A message with arguments tells the translators what each one is, a message
// without says nothing; the singular and plural of a counted message have
// the same arguments.
TEST(Catalogue, MessagesWithArgumentsTellTheTranslatorsWhatTheyAre) {
    for (const CatalogueMessage& message : CatalogueMessages()) {
        if (message.frenchOnly) continue;
        EXPECT_EQ(!message.note.empty(), HasConversion(message.source)) << message.name;
        for (std::string_view conversion : {"%s", "%ld", "%d", "%.2f"}) {
            if (!message.note.empty() && message.source.find(conversion) != std::string_view::npos) {
                EXPECT_NE(message.note.find(conversion), std::string_view::npos) << message.name << ": " << conversion;
            }
        }
        if (!message.plural.empty()) {
            EXPECT_NE(message.source.find("%ld"), std::string_view::npos) << message.name;
            EXPECT_NE(message.plural.find("%ld"), std::string_view::npos) << message.name;
        }
    }
}

// The messages the program has always had keep their numbers; the others
// are numbered after them, and no two share one.
TEST(Catalogue, NumberedMessagesKeepTheirNumbers) {
    EXPECT_EQ(IDS_MENU_ABOUT, 101u);
    EXPECT_EQ(IDS_PROGRESS_TITLE, 104u);
    EXPECT_EQ(IDS_OPEN_FAILED, 107u);
    EXPECT_EQ(IDS_WRITE_FAILED, 109u);
    EXPECT_EQ(IDS_CONFIRM_COUNT, 112u);
    EXPECT_EQ(IDS_EXPLANATION, 113u);
    EXPECT_EQ(IDS_FILE_FILTER, 114u);
    EXPECT_EQ(IDS_CONFIRM_STOP, 115u);
    EXPECT_EQ(IDS_STATUS_FILE, 116u);
    EXPECT_EQ(IDS_STATUS_PASS, 117u);
    EXPECT_EQ(IDS_SUMMARY, 118u);
    EXPECT_EQ(IDS_FOLDER_PROMPT, 119u);
    EXPECT_EQ(AFX_IDP_PARSE_UINT, 61719u);
    std::set<unsigned> ids;
    for (const CatalogueMessage& message : CatalogueMessages()) {
        EXPECT_TRUE(ids.insert(message.id).second) << message.name;
        EXPECT_EQ(MessageText(message.id, Language::English), message.source) << message.name;
    }
    EXPECT_GT(IDS_PATH_MISSING, IDS_FOLDER_PROMPT);
}

// Whether a text has a word: a letter outside its conversions ("%s : %s"
// and "%s \u2014 %s" have none).
bool HasWords(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            while (++i < text.size() && !std::isalpha(static_cast<unsigned char>(text[i])) && text[i] != '%') {}
            while (i < text.size() && (text[i] == 'l' || text[i] == 'h')) ++i;  // the type's letters end it
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(text[i]))) return true;
    }
    return false;
}

// The French and the English texts differ wherever a word is in them.
TEST(Catalogue, FrenchDiffersFromEnglishWhereWordsAre) {
    EXPECT_FALSE(HasWords("%s : %s"));
    EXPECT_FALSE(HasWords("%2$s \u2014 %1$ld"));
    EXPECT_TRUE(HasWords("%s (%s of data)"));
    for (const CatalogueMessage& message : CatalogueMessages()) {
        if (message.frenchOnly || !HasWords(message.source)) continue;
        if (message.name.starts_with("IDS_DURATION_")) continue;  // "%ld s": units alike in both
        EXPECT_NE(MessageText(message.id, Language::English), MessageText(message.id, Language::French))
            << message.name;
    }
}

// The exact lengths make any edit of this text fail until the numbers are changed too. They count
// code points, so an accented letter is one although it takes two bytes.
TEST(Catalogue, ExplanationHasItsLengthsAndJoints) {
    const std::string_view en = MessageText(IDS_EXPLANATION, Language::English);
    const std::string_view fr = MessageText(IDS_EXPLANATION, Language::French);
    EXPECT_EQ(Characters(en), 653u);
    EXPECT_EQ(Characters(fr), 772u);
    EXPECT_TRUE(en.ends_with("!!!"));
    EXPECT_TRUE(fr.ends_with("!!!"));
    EXPECT_NE(en.find("\r\n\r\nThis is necessary"), std::string_view::npos);
    EXPECT_NE(en.find("\r\n\r\nThis is why"), std::string_view::npos);
    // find gives the first match, so the two positions agree only if the first empty line is the
    // one before "Ceci". They would also agree if neither were found, which the next check rules
    // out.
    EXPECT_EQ(fr.find("\r\n\r\n"), fr.find("\r\n\r\nCeci"));  // one empty line only
    EXPECT_NE(fr.find("\r\n\r\nCeci"), std::string_view::npos);
    // every line feed is part of a CR LF joint
    for (std::string_view text : {en, fr})
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') {
                EXPECT_EQ(text[i - 1], '\r');
            }
}

TEST(Catalogue, UnknownIdLoadsEmptyAndFalse) {
    // Starts non-empty to show that a failed load clears the string instead of leaving the old
    // text in it.
    std::string out = "previous";
    EXPECT_FALSE(LoadString(102, out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(LoadString(57344, out));
    EXPECT_TRUE(LoadString(IDS_MENU_ABOUT, out));
    // An unknown id gives an empty text even when arguments are passed.
    EXPECT_EQ(Format(110, {1}), "");
}

// Each block ends the life of its ScopedLocale before the next language is set. The
// AFX_IDP_PARSE_UINT text is the same French sentence in all three.
TEST(Catalogue, TextsFollowTheInterfaceLanguage) {
    {
        test::ScopedLocale env(Language::English);
        EXPECT_EQ(Format(IDS_STATUS_PASS, {3}), "Process N 3");
        EXPECT_EQ(LoadString(IDS_MENU_ABOUT), "&About Purgix...");
        EXPECT_EQ(LoadString(AFX_IDP_PARSE_UINT), "Veuillez entrer un entier positif.");
    }
    {
        test::ScopedLocale env(Language::French);
        EXPECT_EQ(Format(IDS_STATUS_PASS, {3}), "Passe No 3");
        EXPECT_EQ(LoadString(IDS_PROGRESS_TITLE), "Purgix : traitement en cours...");
        EXPECT_EQ(LoadString(AFX_IDP_PARSE_UINT), "Veuillez entrer un entier positif.");
    }
    {
        test::ScopedLocale env(std::map<std::string, std::string>{{"LANG", "de_DE.UTF-8"}});
        EXPECT_EQ(Format(IDS_STATUS_PASS, {3}), "Durchgang Nr. 3");
        EXPECT_EQ(LoadString(IDS_MENU_ABOUT), "Ü&ber Purgix...");
        EXPECT_EQ(LoadString(AFX_IDP_PARSE_UINT), "Veuillez entrer un entier positif.");
    }
}

TEST(Format, CountsAre64BitAndPercentInArgumentsStays) {
    test::ScopedLocale env(Language::English);
    // 5,000,000,000 is above 4,294,967,295, the largest unsigned 32-bit value, so a count narrowed
    // on the way would print wrongly.
    EXPECT_EQ(Format(IDS_SUMMARY, {std::int64_t{5'000'000'000}, std::int64_t{-3}, 3.25}),
              "Number of destroyed files : 5000000000\nNumber of bytes written : -3\nElapsed time : 3.25 s");
    // The first 17 characters are the whole phrase; a count of 1 still gets "files".
    EXPECT_EQ(Format(IDS_CONFIRM_COUNT, {1}).substr(0, 17), "1 files to delete");
    // Percent signs inside an argument are plain text: the result is not read as a format again,
    // so even "%%" keeps both signs.
    EXPECT_EQ(Format(IDS_OPEN_FAILED, {"/tmp/100%s %d %%.txt"}),
              "Impossible to open : /tmp/100%s %d %%.txt !\nDo you want to go on ?");
    // 2.25 is exact in binary and lies halfway between 2.2 and 2.3; the tie goes to the even
    // digit, hence 2.2.
    EXPECT_EQ(FormatText("%u|%5d|%-4d|%03d|%x|%c%c|%.1f|%%", {4294967295u, 42, 7, 5, 255, 'o', 'k', 2.25}),
              "4294967295|   42|7   |005|ff|ok|2.2|%");
    // 0.004999 is just under half of a hundredth and so rounds down to 0.00.
    EXPECT_EQ(FormatText("%.2f %.2f %.2f", {2.5, 0.004999, -1.0}), "2.50 0.00 -1.00");
}

struct PositionalCase {
    const char* name;
    const char* format;
    std::vector<FormatArg> args;  // up to three
    const char* expected;
    friend void PrintTo(const PositionalCase& c, std::ostream* os) { *os << c.name; }
};

class PositionalArguments : public testing::TestWithParam<PositionalCase> {};

// "%2$s": a translation may take the arguments in its own order, as gettext's
// c-format lets it; the number counts from 1 and the rest of the conversion
// (flags, width, precision, length) follows the '$'.
TEST_P(PositionalArguments, TakeTheArgumentTheyName) {
    const PositionalCase& c = GetParam();
    ASSERT_LE(c.args.size(), 3u);
    switch (c.args.size()) {
        case 1: EXPECT_EQ(FormatText(c.format, {c.args[0]}), c.expected); break;
        case 2: EXPECT_EQ(FormatText(c.format, {c.args[0], c.args[1]}), c.expected); break;
        case 3: EXPECT_EQ(FormatText(c.format, {c.args[0], c.args[1], c.args[2]}), c.expected); break;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Formats, PositionalArguments, testing::Values(
    PositionalCase{"InTheirOrder", "%1$s then %2$s", {"first", "second"}, "first then second"},
    PositionalCase{"Reordered", "%2$s dann %1$s", {"first", "second"}, "second dann first"},
    PositionalCase{"ThreeReordered", "%3$s/%1$s/%2$s", {"a", "b", "c"}, "c/a/b"},
    PositionalCase{"OneTwice", "%1$s and %1$s again", {"echo"}, "echo and echo again"},
    PositionalCase{"WidthAndPrecision", "[%2$-6s|%1$.2s]", {"abcdef", "xy"}, "[xy    |ab]"},
    PositionalCase{"BeyondTheArgumentsPrintsNothing", "<%3$s>", {"a", "b"}, "<>"},
    PositionalCase{"NotAPositionWithoutDollar", "%2s|%s", {"a", "b"}, " a|b"},
    PositionalCase{"PercentStays", "%2$s%%%1$s", {"a", "b"}, "b%a"},
    PositionalCase{"CountsReordered", "%3$lu files, %1$d passes, %2$.2f s", {std::int64_t{3}, 1.5, std::uint64_t{12}},
                   "12 files, 3 passes, 1.50 s"},
    PositionalCase{"CountsPaddedByPosition", "%3$05ld|%1$+d", {std::int64_t{3}, 1.5, std::uint64_t{12}}, "00012|+3"}),
    [](const testing::TestParamInfo<PositionalCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(Format, WidthAndPrecisionAreBounded) {
    // Digits enough to overflow an int, and a width no text needs.
    EXPECT_EQ(FormatText("%99999999999999999999d|", {7}).size(), 1025u);
    EXPECT_EQ(FormatText("%.99999999999999999999f", {0.5}).size(), 1026u);
    // For a string the precision is the greatest length, so "abcdef" is cut to "abc".
    EXPECT_EQ(FormatText("%.3s", {"abcdef"}), "abc");
}

// The decimal separator stays a point when the C locale is French, as it is
// once Qt has called setlocale(LC_ALL, "").
TEST(Format, PointUnderFrenchNumericLocale) {
    test::ScopedLocale env(Language::French);
    // Copied into a string because later setlocale calls may overwrite the text the returned
    // pointer refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale returns null and changes nothing, so leaving the test here needs no
    // restoring.
    ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr) << "the fr_FR.UTF-8 locale is not installed";
    char c_printf[16];
    std::snprintf(c_printf, sizeof c_printf, "%.2f", 2.5);
    EXPECT_STREQ(c_printf, "2,50");  // proves the French locale is in force
    EXPECT_EQ(Format(IDS_SUMMARY, {2, 1055, 2.5}),
              "Nombre de fichiers détruis : 2\nNombre d'octets ecrits : 1055\nTemps écoulé : 2.50 s");
    // The C locale belongs to the whole process; left French, it would change number formatting in
    // the tests that run after this one.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(FileFilter, OneFilterPerLanguageMatchingEveryFile) {
    for (Language language : {Language::English, Language::French}) {
        const auto filters = ParseFilterList(MessageText(IDS_FILE_FILTER, language));
        ASSERT_EQ(filters.size(), 1u);
        EXPECT_EQ(filters[0].description, language == Language::French ? "Tous (*.*)" : "All (*.*)");
        EXPECT_EQ(filters[0].pattern, "*.*");
        // As a native glob "*.*" would demand a dot and hide names such as "noextension", so it
        // becomes "*".
        EXPECT_EQ(NativePattern(filters[0].pattern), "*");
    }
    // The list is made of description and pattern pairs, and the closing "||" adds no third
    // filter.
    EXPECT_EQ(ParseFilterList("Text (*.txt)|*.txt|All|*.*||").size(), 2u);
    // Patterns are split at the semicolon and translated one by one: "*.txt" stays, "*.*" becomes
    // "*", and a space joins them.
    EXPECT_EQ(NativePattern("*.txt;*.*"), "*.txt *");
}

}  // namespace
}  // namespace purgix
