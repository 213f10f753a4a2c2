#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "res/format.h"
#include "res/size_text.h"
#include "support/case_names.h"

namespace purgix {
namespace {

// A no-break space joins a number to its unit; French groups its digits
// with narrow no-break spaces.
#define NB "\u00a0"
#define NNB "\u202f"

constexpr std::uint64_t KiB = 1024, MiB = KiB * KiB, GiB = MiB * KiB, TiB = GiB * KiB, EiB = TiB * MiB;

struct SizeCase {
    std::string name;
    Language language;
    std::uint64_t bytes;
    std::string expected;
};

class SizeTexts : public testing::TestWithParam<SizeCase> {};

// The units, the rounding at the edges of each (half up, and 1,024 of a unit
// said in the next), and every language's marks.
TEST_P(SizeTexts, AreInTheLanguagesUnitsAndMarks) {
    EXPECT_EQ(SizeText(GetParam().bytes, GetParam().language), GetParam().expected);
}

constexpr Language En = Language::English, Fr = Language::French, De{"de"}, Es{"es"};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Languages, SizeTexts,
    testing::Values(
        SizeCase{"en_zero", En, 0, "0" NB "B"},
        SizeCase{"en_largest_in_bytes", En, 1023, "1,023" NB "B"},
        SizeCase{"en_one_kib", En, KiB, "1.0" NB "KiB"},
        SizeCase{"en_under_half_a_tenth_rounds_down", En, KiB + 51, "1.0" NB "KiB"},
        SizeCase{"en_over_half_a_tenth_rounds_up", En, KiB + 52, "1.1" NB "KiB"},
        SizeCase{"en_half_rounds_up", En, 100 * KiB + KiB / 2, "101" NB "KiB"},
        SizeCase{"en_just_under_a_hundred", En, 99 * MiB + MiB / 2 - 1, "99.5" NB "MiB"},
        SizeCase{"en_a_hundred_has_no_decimal", En, 99 * MiB + MiB / 2 + MiB / 20, "100" NB "MiB"},
        SizeCase{"en_grouped_below_the_next_unit", En, 1023 * GiB, "1,023" NB "GiB"},
        SizeCase{"en_rounding_to_1024_is_the_next_unit", En, TiB - 1, "1.0" NB "TiB"},
        SizeCase{"en_largest_count", En, ~std::uint64_t{0}, "16.0" NB "EiB"},
        SizeCase{"en_exbibytes", En, 5 * EiB / 2, "2.5" NB "EiB"},
        SizeCase{"fr_bytes_grouped", Fr, 1000, "1" NNB "000" NB "o"},
        SizeCase{"fr_decimal_comma", Fr, 3 * GiB / 2, "1,5" NB "Gio"},
        SizeCase{"fr_units", Fr, 12 * MiB, "12,0" NB "Mio"},
        SizeCase{"fr_grouped_units", Fr, 1010 * KiB, "1" NNB "010" NB "Kio"},
        SizeCase{"de_grouped", De, 1010 * TiB, "1.010" NB "TiB"},
        SizeCase{"de_decimal_comma", De, 5 * KiB / 2, "2,5" NB "KiB"},
        SizeCase{"es_grouped", Es, 1001, "1.001" NB "B"},
        SizeCase{"es_half_a_tenth_rounds_up", Es, 7 * MiB / 4, "1,8" NB "MiB"}),
    test::CaseName());
// clang-format on

// Counts are grouped by threes whatever their length, in the language's mark.
TEST(NumberText, GroupsByThreesInTheLanguagesMark) {
    EXPECT_EQ(NumberText(0, En), "0");
    EXPECT_EQ(NumberText(999, En), "999");
    EXPECT_EQ(NumberText(1234567, En), "1,234,567");
    EXPECT_EQ(NumberText(18446744073709551615u, En), "18,446,744,073,709,551,615");
    EXPECT_EQ(NumberText(1234567, Fr), "1" NNB "234" NNB "567");
    EXPECT_EQ(NumberText(123456, De), "123.456");
}

// Speeds are said in the units of the sizes, each language's own.
TEST(SpeedText, IsInTheUnitsOfTheSizes) {
    EXPECT_EQ(SpeedText(512, En), "512" NB "B/s");
    EXPECT_EQ(SpeedText(35 * MiB + MiB / 5, En), "35.2" NB "MiB/s");
    EXPECT_EQ(SpeedText(35 * MiB + MiB / 5, Fr), "35,2" NB "Mio/s");
    EXPECT_EQ(SpeedText(2 * GiB, De), "2,0" NB "GiB/s");
    EXPECT_EQ(SpeedText(1000, Es), "1.000" NB "B/s");
}

// Purgix's own texts group their counts in the language's mark, the sign
// and the padding kept; without a mark they are whole.
TEST(FormatText, GroupsItsIntegersInTheMarkGiven) {
    EXPECT_EQ(FormatText("%ld files, %u, %d", {1234567, 1000u, -1234}, ","), "1,234,567 files, 1,000, -1,234");
    EXPECT_EQ(FormatText("[%8ld] [%d]", {12345, 999}, "."), "[  12.345] [999]");
    EXPECT_EQ(FormatText("%ld %x", {1234567, 65535}, NNB), "1" NNB "234" NNB "567 ffff");
    EXPECT_EQ(FormatText("%ld", {1234567}), "1234567");
}

// A file with holes shows its length and its data; a full one its length.
TEST(FileSizeText, ShowsTheDataOfAFileWithHoles) {
    EXPECT_EQ(FileSizeText(GiB, 4 * KiB, En), "1.0" NB "GiB (4.0" NB "KiB of data)");
    EXPECT_EQ(FileSizeText(GiB, 0, Fr), "1,0" NB "Gio (dont 0" NB "o de données)");
    EXPECT_EQ(FileSizeText(3 * KiB, 3 * KiB, De), "3,0" NB "KiB");
    // Data past the length (blocks allocated beyond the end) is no hole.
    EXPECT_EQ(FileSizeText(100, 4096, En), "100" NB "B");
}

}  // namespace
}  // namespace purgix
