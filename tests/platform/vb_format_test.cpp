/*
 * Checks number formatting through picture strings: each table row gives a value, a picture and
 * the text they must yield. checkCases runs the rows through FormatNumber and translates the
 * expected text with loc, so the same tables hold under different decimal and group separators.
 * Other checks compare directly, among them those for FormatNumberDot, FormatReadBack and the
 * texts for infinity and NaN.
 */
#include "platform/vb_runtime.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace platform;

namespace {

// Expectations are written with "." as decimal point and "," as digit-group separator; this maps
// them to the locale's separators.
std::string loc(std::string s) {
    // One pass is needed because a locale may swap the two characters: 1,234.5 becomes 1.234,5,
    // and replacing them one after the other would change some twice.
    for (char& c : s) {
        if (c == '.')
            c = DecimalSeparator();
        else if (c == ',')
            c = ThousandsSeparator();
    }
    return s;
}

struct FormatCase {
    double value;
    const char* picture;
    const char* expected;
};

void checkCases(std::initializer_list<FormatCase> cases) {
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " of " + std::to_string(c.value));
        EXPECT_EQ(FormatNumber(c.value, c.picture), loc(c.expected));
    }
}

} // namespace

// The half is judged on 15 significant decimal digits, so 2.675 counts as a tie and goes up to
// 2.68. A carry can add a digit: 999.5 becomes 1000 and then needs a group separator.
TEST(VbFormatLocaleTest, RoundsHalfAwayFromZeroAtTheLastShownDigit) {
    checkCases({
        {0.125, "0.00", "0.13"}, // an exact binary tie: away from zero, where RoundHalfEven gives 0.12
        {-0.125, "0.00", "-0.13"},
        {2.5, "0", "3"},
        {1.5, "0", "2"},
        {0.5, "0", "1"},
        {-2.5, "0", "-3"},
        {2.675, "0.00", "2.68"}, // binary 2.67499999...; VB works from 15 significant digits
        {1.005, "0.00", "1.01"},
        {0.4, "0", "0"},
        {-0.4, "0", "-0"}, // VB keeps the sign of a value that rounds to zero
        {9.995, "0.00", "10.00"},
        {999.5, "#,0", "1,000"},
    });
    // 0.125 * 100 is exactly 12.5, which goes to the even 12 here, while the picture above gives
    // 0.13.
    EXPECT_EQ(RoundHalfEven(0.125 * 100) / 100, 0.12);
}

// A 0 in the picture forces a digit and a # shows one only where needed, but the picture's decimal
// point stays, hence "0." and "45.". With #,# a value that rounds to zero yields an empty text.
// Digits past the fifteenth are filled with zeros, so 1.0 / 3 at 17 places ends in 00.
TEST(VbFormatLocaleTest, PicturesTheProgramUses) {
    checkCases({
        {0, "0", "0"},
        {0.25, "0.0", "0.3"},
        {12.7, "0", "13"},
        {1234.5, "0.000", "1234.500"},
        {3.14159, "0.000", "3.142"},
        {0.1, "0.0########", "0.1"},
        {1, "0.0########", "1.0"},
        {1.23456789012, "0.0########", "1.23456789"},
        {1234567.891, "###,###,###,##0.#########", "1,234,567.891"},
        {0, "###,###,###,##0.#########", "0."},
        {-1234.5, "###,###,###,##0.#########", "-1,234.5"},
        {1234567890123.5, "###,###,###,##0.#########", "1,234,567,890,123.5"},
        {1234.5, "###,###,###,##0.000", "1,234.500"},
        {1.5, "###,###,###,##0.000000000", "1.500000000"},
        {0.1, "###,###,###,##0.0000000000", "0.1000000000"},
        {1234567, "#,0", "1,234,567"},
        {0, "#,0", "0"},
        {12.4, "#,0", "12"},
        {0, "#,#", ""},
        {0.4, "#,#", ""},
        {0.5, "#,#", "1"},
        {-1234.4, "#,#", "-1,234"},
        {1234.567, "#,##0.00", "1,234.57"},
        {0.005, "#,##0.00", "0.01"},
        {5, "0#", "05"},
        {-5, "0#", "-05"},
        {123, "0#", "123"},
        {4.5, "0#", "05"},
        {0, "0#", "00"},
        {7.5, "0#.#####", "07.5"},
        {45, "0#.#####", "45."},
        {-45, "0#.#####", "-45."},
        {3.123456, "0#.#####", "03.12346"},
        {59.999999, "0#.#####", "60."},
        {3, "00", "03"},
        {2020, "0000", "2020"},
        {42, "00000", "00042"},
        {1.0 / 3, "0.000000000", "0.333333333"},
        {0.5, "0.#########", "0.5"},
        {2, "0.#########", "2."},
        {0.1, "0.#########################", "0.1"},
        {1.0 / 3, "0.#########################", "0.333333333333333"},
        {-0.25, "0.#########################", "-0.25"},
        {1e-20, "0.#########################", "0.00000000000000000001"},
        {1e-30, "0.#########################", "0."},
        {12.5, "000000000000.#########################", "000000000012.5"},
        {0, "000000000000.#########################", "000000000000."},
        {1234.5678, "00000000000000000000.#########################", "00000000000000001234.5678"},
        {0, "####################0.0####################", "0.0"},
        {-12.25, "####################0.0####################", "-12.25"},
        {1.5, "0.00000000000000000", "1.50000000000000000"},
        {1.0 / 3, "0.00000000000000000", "0.33333333333333300"},
        {123456.25, "0.0000000000000", "123456.2500000000000"},
        {0.9545, "0.00", "0.95"}, // binary 0.95449999...
        {1e20, "0", "100000000000000000000"},
        {123456789012345678.0, "0", "123456789012346000"},
    });
}

// With two places before the point, 12345 becomes 12.35E+03; 9.999 rounds up to 10.00 and is
// shifted to 1.00E+01. A trailing comma divides by 1000, so 1234567 gives 1,235. A section for
// negatives replaces the minus sign, but an empty one falls back to the first section with the
// sign. Digits fill the places around a literal from the right, giving 123-4567.
TEST(VbFormatLocaleTest, ExponentPercentScalingSectionsAndLiterals) {
    checkCases({
        {12345, "0.00E+00", "1.23E+04"},
        {0.000123, "0.00E+00", "1.23E-04"},
        {0, "0.00E+00", "0.00E+00"},
        {9.999, "0.00E+00", "1.00E+01"},
        {-12345, "0.00E+00", "-1.23E+04"},
        {1.5e100, "0.0E+00", "1.5E+100"},
        {12345, "0.0E-0", "1.2E4"},
        {0.01, "0.0E-0", "1.0E-2"},
        {12345, "00.00E+00", "12.35E+03"},
        {0.256, "0%", "26%"},
        {1234567, "#,##0,", "1,235"},
        {-1.5, "0.0;(0.0);\"zero\"", "(1.5)"},
        {0, "0.0;(0.0);\"zero\"", "zero"},
        {2, "0.0;(0.0);\"zero\"", "2.0"},
        {-2, "0.0;;\"zero\"", "-2.0"},
        {1.5, "\\$0.00", "$1.50"},
        {5, "\"Z=\"0", "Z=5"},
        {5, "0 ", "5 "},
        {1234567, "000-0000", "123-4567"},
        {1.5, ".##", "1.5"},
        {0.5, "#.##", ".5"},
    });
}

TEST(VbFormatLocaleTest, DotVariantIgnoresTheLocale) {
    EXPECT_EQ(FormatNumberDot(1234.5, "#,##0.00"), "1,234.50");
    EXPECT_EQ(FormatNumberDot(-0.5, "0.0000000000000"), "-0.5000000000000");
    EXPECT_EQ(FormatNumberDot(0.125, "0.00"), "0.13");
}

TEST(VbFormatLocaleTest, ReadBackRoundsAsThePictureShows) {
    EXPECT_EQ(FormatReadBack(1234.1234567894, "###,###,###,##0.#########"), 1234.123456789);
    // Seven digits before the point leave eight of the fifteen for the decimals, although the
    // picture has nine places.
    EXPECT_EQ(FormatReadBack(1234567.1234567894, "###,###,###,##0.#########"), 1234567.12345679); // 15 digits
    EXPECT_EQ(FormatReadBack(-1234.5, "###,###,###,##0.#########"), -1234.5);
    EXPECT_EQ(FormatReadBack(7.123456, "0#.#####"), 7.12346);
    EXPECT_EQ(FormatReadBack(45, "0#.#####"), 45);
    EXPECT_EQ(FormatReadBack(2.0005, "0.000"), 2.001);
    // The picture shows no digit at all here, and the empty text counts as 0.
    EXPECT_EQ(FormatReadBack(0.4, "#,#"), 0);
    EXPECT_EQ(FormatReadBack(1234567, "#,0"), 1234567);
}

TEST(VbFormatLocaleTest, NonFiniteValuesDoNotCrash) {
    const double inf = std::numeric_limits<double>::infinity();
    // Compared without loc: the point in these texts is the same in every locale.
    EXPECT_EQ(FormatNumber(inf, "0.00"), "1.#INF");
    EXPECT_EQ(FormatNumber(-inf, "#,0"), "-1.#INF");
    EXPECT_EQ(FormatNumber(std::nan(""), "0"), "-1.#IND");
    EXPECT_EQ(FormatNumber(1e308, "0%"), "1.#INF"); // overflows by the percent scaling
    EXPECT_EQ(FormatNumber(1.5, ""), "");
}
