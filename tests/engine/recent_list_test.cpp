// GTK's list of recent files read as XML: the entries that name a destroyed
// file are blanked over their own bytes, every other byte stays where it
// was, and a list that is not one, or not in UTF-8, is left as it is.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/beyond/leftover_names.h"
#include "engine/beyond/recent_list.h"

namespace purgix::test {
namespace {

TEST(LeftoverNames, ThumbnailsAndUrisAsTheDesktopMakesThem) {
    EXPECT_EQ(FileUri("/a b/été.png"), "file:///a%20b/%C3%A9t%C3%A9.png");
    EXPECT_EQ(ThumbnailName("file:///home/ann/Photos/holiday%20in%20%C3%A9t%C3%A9.jpg"),
              "69b2ea9a4ee0eb34f0861ec1902a93c5.png");
    // clang-format off
    const struct { const char* uri; std::optional<std::string> path; } cases[] = {
        {"file:///a%c3%a9", "/a\xc3\xa9"},
        {"FILE:///v", "/v"},
        {"file://localhost/v", "/v"},
        {"file://LOCALHOST/v", "/v"},
        {"file:/v", "/v"},
        {"/v", "/v"},
        {"file://otherhost/v", std::nullopt},
        {"https:///v", std::nullopt},
        {"file:///a%2", std::nullopt},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(PathOfFileUri(c.uri), c.path) << c.uri;
    EXPECT_EQ(AbsolutePath("/a//b/./c/../d/"), "/a/b/d");
    EXPECT_EQ(AbsolutePath("///"), "/") << "found by the fuzzer: once normal, a path stays as it is";
}

struct ListCase {
    const char* name;
    std::string list;
    int removed;
    RecentListForm form = RecentListForm::Valid;
};

std::string CaseName(const ::testing::TestParamInfo<ListCase>& info) { return info.param.name; }

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\">\n";
const std::string kKept = "  <bookmark href=\"file:///k\" added=\"a>b\"><info><title>k</title></info></bookmark>\n";

// The destroyed files of every case are /v and /a&b; /k is kept.
const ListCase kListCases[] = {
    {"CommentNamingATarget",
     kHead + "  <!-- <bookmark href=\"file:///v\"> </bookmark> -->\n  <bookmark href=\"file:///v\"/>\n" + kKept +
         "</xbel>\n",
     1},
    {"BlankBeforeTheEndTag", kHead + "  <bookmark href=\"file:///v\"><info/></bookmark >\n" + kKept + "</xbel>\n", 1},
    {"HrefInsideAnotherValue",
     kHead + "  <bookmark title=' href=\"file:///v\"' href=\"file:///k\"/>\n" + kKept + "</xbel>", 0},
    {"EscapedAndCasedUris",
     kHead + "<bookmark href=\"file:///&#118;\"/><bookmark href=\"FILE:///v\"/>" + kKept +
         "<bookmark href=\"file://localhost/v\"/><bookmark href='file:///a&amp;b'/>"
         "<bookmark href=\"file://otherhost/v\"/></xbel>",
     4},
    // A path the list spells with extra segments names the same file.
    {"UnnormalisedPaths",
     kHead + "<bookmark href=\"file:///x/../v\"/><bookmark href=\"file:////a&amp;b/.\"/>" + kKept + "</xbel>", 2},
    {"ProcessingInstructionAndCdata",
     kHead + "<?x <bookmark href=\"file:///k\"?><![CDATA[</bookmark>]]><bookmark href=\"file:///v\"/>" + kKept +
         "</xbel>",
     1},
    {"ByteOrderMark", "\xef\xbb\xbf" + kHead + "<bookmark href=\"file:///v\"/>" + kKept + "</xbel>", 1},
    {"EntityInTheTextOfAnEntry",
     "<!DOCTYPE xbel [<!ENTITY e \"v\">]>\n<xbel><bookmark href=\"file:///v\"><title>&e;</title></bookmark>" + kKept +
         "</xbel>",
     1},
    // GTK reads a bookmark inside another element as an entry too (found by the fuzzer).
    {"EntryInsideAnotherElement",
     kHead + "<xbel><folder><bookmark href=\"file:///v\"/></folder></xbel>" + kKept + "</xbel>", 1},
    {"EntryInAnEntry", kHead + "<bookmark href=\"file:///k\"><bookmark href=\"file:///v\"/></bookmark></xbel>", 0,
     RecentListForm::NotValid},
    {"EntityInAnHref",
     "<!DOCTYPE xbel [<!ENTITY e \"v\">]>\n<xbel><bookmark href=\"file:///&e;\"/>" + kKept + "</xbel>", 0,
     RecentListForm::NotValid},
    {"EntryFromAnEntity",
     "<!DOCTYPE xbel [<!ENTITY e \"<bookmark href='file:///v'/>\">]>\n<xbel>&e;" + kKept + "</xbel>", 0,
     RecentListForm::NotValid},
    {"NotWellFormed", kHead + "<bookmark href=\"file:///v\"/>" + kKept + "</xbel", 0, RecentListForm::NotValid},
    {"AnotherRoot", "<list><bookmark href=\"file:///v\"/></list>", 0, RecentListForm::NotValid},
    {"Latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<xbel><bookmark href=\"file:///v\"/></xbel>", 0,
     RecentListForm::NotUtf8},
    {"Utf16", std::string("\xff\xfe<\0x\0", 6), 0, RecentListForm::NotUtf8},
};

class RecentList : public ::testing::TestWithParam<ListCase> {};

TEST_P(RecentList, BlanksTheTargetsAndKeepsEveryOtherByte) {
    const ListCase& c = GetParam();
    const RecentListReading reading = ReadRecentList(c.list);
    int removed = -1;
    RecentListForm form = RecentListForm::Valid;
    const std::string kept = WithoutRecentEntries(c.list, reading, {"/v", "/a&b"}, removed, form);
    EXPECT_EQ(form, c.form);
    EXPECT_EQ(removed, c.removed);
    ASSERT_EQ(kept.size(), c.list.size());
    if (c.form != RecentListForm::Valid) {
        EXPECT_EQ(kept, c.list) << "left untouched";
        return;
    }
    // The kept entry, byte for byte where it was; what changed is blanks.
    EXPECT_EQ(kept.find(kKept), c.list.find(kKept));
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i] != c.list[i]) {
            ASSERT_EQ(kept[i], ' ') << i;
        }
    const RecentListReading after = ReadRecentList(kept);
    ASSERT_EQ(after.form, RecentListForm::Valid) << kept;
    for (const RecentListEntry& entry : after.entries) EXPECT_NE(entry.path, "/v") << kept;
    EXPECT_EQ(after.entries.size(), reading.entries.size() - static_cast<std::size_t>(c.removed));
}

INSTANTIATE_TEST_SUITE_P(Cases, RecentList, ::testing::ValuesIn(kListCases), CaseName);

TEST(RecentListEntries, RunFromTheirStartTagToTheirEndTag) {
    const std::string list = kHead + "  <!-- x -->\n  <bookmark href=\"file:///v\"><info/></bookmark >\n" + kKept +
                             "  <bookmark href=\"file://otherhost/v\"/>\n</xbel>\n";
    const RecentListReading reading = ReadRecentList(list);
    ASSERT_EQ(reading.form, RecentListForm::Valid);
    std::vector<std::string> texts;
    for (const RecentListEntry& entry : reading.entries)
        texts.push_back(list.substr(entry.begin, entry.end - entry.begin));
    EXPECT_EQ(texts,
              (std::vector<std::string>{"<bookmark href=\"file:///v\"><info/></bookmark >",
                                        kKept.substr(2, kKept.size() - 3), "<bookmark href=\"file://otherhost/v\"/>"}));
    EXPECT_EQ(reading.entries[0].path, "/v");
    EXPECT_EQ(reading.entries[2].path, std::nullopt) << "another machine's file";
}

TEST(RecentListEntries, ALongListIsReadWhole) {
    // Far longer than the parser's buffer, which it shrinks as it goes.
    std::string list = kHead;
    for (int i = 0; i < 20000; ++i)
        list += "  <bookmark href=\"file:///" + (i % 7 == 0 ? std::string("v") : "k" + std::to_string(i)) +
                "\"><info>é</info></bookmark>\n";
    list += "</xbel>\n";
    const RecentListReading reading = ReadRecentList(list);
    ASSERT_EQ(reading.form, RecentListForm::Valid);
    ASSERT_EQ(reading.entries.size(), 20000u);
    int removed = 0;
    RecentListForm form = RecentListForm::Valid;
    const std::string kept = WithoutRecentEntries(list, reading, {"/v"}, removed, form);
    EXPECT_EQ(removed, 2858);
    EXPECT_EQ(form, RecentListForm::Valid);
    const RecentListEntry& last = reading.entries[19998];  // kept, far into the list
    EXPECT_EQ(kept.substr(last.begin, last.end - last.begin), list.substr(last.begin, last.end - last.begin));
    EXPECT_EQ(kept.substr(last.begin - 2, 3), "  <");
}

// A list is left unparsed only when no entry can name a target: every way
// the parser reads an href as a target's path is found in the raw bytes.
TEST(RecentListMayName, EverySpellingThatNamesATargetIsFound) {
    const std::string accented = "/d/T\xc3\xa9st file.txt";  // "Tést file.txt"
    const std::string odd = "/d/100%41 a&b";
    // clang-format off
    const struct { const char* name; std::string path; std::string href; } cases[] = {
        {"PlainPath", accented, "/d/T\xc3\xa9st file.txt"},
        {"Uri", accented, "file:///d/T%C3%A9st%20file.txt"},
        {"LowerCaseEscapes", accented, "file:///d/T%c3%a9st%20file.txt"},
        {"EveryByteEscaped", accented, "file:///%64/%54%C3%A9%73%74%20%66%69%6c%65%2e%74%78%74"},
        {"Localhost", accented, "file://localhost/d/T%C3%A9st%20file.txt"},
        {"UpperCaseSchemeAndHost", accented, "FILE://LOCALHOST/d/T%C3%A9st%20file.txt"},
        {"OneSlash", accented, "file:/d/T%C3%A9st%20file.txt"},
        {"CharacterReferences", accented, "file:&#47;&#x2f;&#x2F;d&#47;T&#233;st&#x20;file&#46;txt"},
        {"ReferencesWithLeadingZeros", accented, "file:///d/&#0000000084;&#x0000e9;st%20file.txt"},
        {"ReferencedPercents", accented, "file:///d/T&#37;C3&#x25;a9st%20file.txt"},
        {"PercentAfterAReference", accented, "file:///d/T%C3%A9st&#x25;20file.txt"},
        {"TabInTheValue", accented, "/d/T\xc3\xa9st\tfile.txt"},
        {"LineEndInTheValue", accented, "/d/T\xc3\xa9st\nfile.txt"},
        {"WindowsLineEndInTheValue", accented, "/d/T\xc3\xa9st\r\nfile.txt"},
        {"DotSegments", accented, "file:///d/x/../T%C3%A9st%20file.txt"},
        {"RepeatedSlashes", accented, "file:////d//T%C3%A9st%20file.txt"},
        {"TrailingDot", accented, "file:///d/T%C3%A9st%20file.txt/."},
        {"TrailingSlash", accented, "/d/T\xc3\xa9st file.txt/"},
        {"PlainPathKeepsItsPercent", odd, "/d/100%41 a&amp;b"},
        {"UriEscapesItsPercent", odd, "file:///d/100%2541%20a&amp;b"},
        {"AmpersandAsAReference", odd, "file:///d/100%2541%20a&#38;b"},
        {"AmpersandEscaped", odd, "file:///d/100%2541%20a%26b"},
        {"QuotesAndAngles", "/d/<\"'>", "file:///d/&lt;&quot;&apos;&gt;"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string list = kHead + kKept + "  <bookmark href=\"" + c.href + "\"/>\n</xbel>\n";
        const RecentListReading reading = ReadRecentList(list);
        ASSERT_EQ(reading.form, RecentListForm::Valid) << list;
        ASSERT_EQ(reading.entries.size(), 2u);
        ASSERT_EQ(reading.entries[1].path, c.path) << "the parser's answer";
        EXPECT_TRUE(RecentListMayName(list, {c.path.substr(c.path.rfind('/') + 1)})) << list;
    }
}

TEST(RecentListMayName, AListOfOtherFilesIsRuledOutUnlessItIsInAnotherEncoding) {
    std::string list = kHead;
    for (int i = 0; i < 2000; ++i)
        list += "  <bookmark href=\"file:///d/k" + std::to_string(i) + "%20&#233;.txt\" exec=\"&apos;x %u&apos;\"/>\n";
    list += "</xbel>\n";
    // A name the list holds only inside longer segments, or not after a '/'.
    EXPECT_FALSE(RecentListMayName(list, {"1 \xc3\xa9.txt", "t", "gone.txt", "x %u"}));
    EXPECT_TRUE(RecentListMayName(list, {"gone.txt", "k12 \xc3\xa9.txt"}));
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<xbel></xbel>\n";
    EXPECT_TRUE(RecentListMayName(latin1, {"gone.txt"})) << "parsed, to be named as left alone";
    EXPECT_TRUE(RecentListMayName(std::string("\xff\xfe<\0x\0", 6), {"gone.txt"}));
    EXPECT_FALSE(RecentListMayName("<?xml version='1.0' encoding='utf-8'?><xbel/>", {"gone.txt"}));
}

}  // namespace
}  // namespace purgix::test
