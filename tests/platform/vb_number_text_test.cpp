/*
 * Checks the conversion between doubles and number texts in both directions. GeneralNumberText
 * writes up to 15 significant digits; Val reads a leading number and gives 0 when there is none,
 * while TryParseLocaleNumber and ParseLocaleNumber accept only a text that is a number from end to
 * end. Results are also held against snprintf, strtod and from_chars, and long texts are fed in
 * slices to show that slicing does not alter the result.
 */
#include "platform/vb_runtime.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <system_error>

using namespace platform;

namespace {

// "D" in a pattern stands for the locale's decimal separator, "G" for its digit-group separator.
std::string loc(std::string s) {
    // A capital D is a separator in a pattern, so an exponent has to be written with e or E: 1D5
    // means 1.5 here.
    for (char& c : s) {
        if (c == 'D')
            c = DecimalSeparator();
        else if (c == 'G')
            c = ThousandsSeparator();
    }
    return s;
}

} // namespace

TEST(VbGeneralTextLocaleTest, FifteenSignificantDigitsAndVbExponentForm) {
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-1.5, "-1D5"},
        {0.1 + 0.2, "0D3"},
        {100, "100"},
        {1.0 / 3, "0D333333333333333"},
        {2.0 / 3, "0D666666666666667"},
        {1e14, "100000000000000"},
        {123456789012345, "123456789012345"},
        {999999999999999.4, "999999999999999"},
        {999999999999999.5, "1E+15"}, // rounds up to 16 digits: exponent form
        {1e15, "1E+15"},
        {1e20, "1E+20"},
        {-1e20, "-1E+20"},
        {123456789012345678.0, "1D23456789012346E+17"},
        {0.0001, "0D0001"},
        {0.00001, "1E-05"},
        {1.5e-5, "1D5E-05"},
        {-1e-300, "-1E-300"},
        {1.7976931348623157e308, "1D79769313486232E+308"},
        {5e-324, "4D94065645841247E-324"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(GeneralNumberText(c.value), loc(c.expected));
        std::string dot = c.expected;
        for (char& ch : dot)
            if (ch == 'D') ch = '.';
        EXPECT_EQ(GeneralNumberTextDot(c.value), dot);
    }
    EXPECT_EQ(GeneralNumberText(std::numeric_limits<double>::infinity()), "1.#INF");
    EXPECT_EQ(GeneralNumberText(std::nan("")), "-1.#IND");
}

TEST(VbGeneralTextLocaleTest, TextReadsBackAsTheValueRoundedToFifteenDigits) {
    for (double v : {0.1, 1.0 / 3, 1e20, -1.5e-7, 123456.789, 6378137.0, 298.257223563, 2e-310}) {
        SCOPED_TRACE(v);
        char buf[64];
        // One digit before the point and 14 behind it make 15 significant digits. The text is
        // expected to give this rounded value, not v itself: 1.0 / 3 comes back as
        // 0.333333333333333.
        std::snprintf(buf, sizeof buf, "%.14e", v);
        double expected = std::strtod(buf, nullptr);
        double back = 0;
        ASSERT_TRUE(TryParseLocaleNumber(GeneralNumberText(v), back));
        EXPECT_EQ(back, expected);
        EXPECT_EQ(Val(GeneralNumberTextDot(v)), expected);
    }
}

// Reading stops at the first character that does not fit, and an incomplete exponent is dropped,
// so 1e+ gives 1. Blanks, tabs and line feeds are skipped even between digits. &HFFFF is taken as
// signed 16-bit and &HFFFFFFFF as signed 32-bit, both -1, while &H10000 stays positive. Numbers
// beyond the range give 0.
TEST(VbVal, ReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"12abc", 12},
        {"  1 2 3", 123},
        {" -  5.5e2x", -550},
        {"1.2.3", 1.2},
        {".5", 0.5},
        {"-.5", -0.5},
        {"+3", 3},
        {"--3", 0},
        {"1D3", 1000},
        {"2.5d-1", 0.25},
        {"1 e 2", 100},
        {"1e", 1},
        {"1e+", 1},
        {"1e-x", 1},
        {"\t\n7", 7},
        {"1\r2", 1}, // a CR is not among the skipped characters
        {"1,5", 1},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {".", 0},
        {"1e400", 0},
        {"1e-400", 0},
        {"&H1F", 31},
        {"&h1 f", 31},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&H100000000", 0},
        {"&O17", 15},
        {"&O8", 0},
        {"&X1", 0},
        {"0.1", 0.1},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Val(c.text), c.expected);
    }
    EXPECT_EQ(Val("1,5", ','), 1.5);
    EXPECT_EQ(Val("1.5", ','), 1);
}

// Blanks, tabs and line ends may surround the number but not split it. Digits on one side of the
// decimal separator are enough; a separator alone is not. Group sizes are not checked, yet a group
// separator may not start or end the number.
TEST(VbLocaleNumberLocaleTest, WholeTextMustBeANumberInTheLocale) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1D5", true, 1.5},   {" -1D5 ", true, -1.5}, {"\t+2\r\n", true, 2}, {"1G234D5", true, 1234.5},
        {"1G2G3", true, 123}, // digit groups are accepted loosely, as VB's conversion does
        {"1e3", true, 1000},  {"2D5E-1", true, 0.25}, {"1D", true, 1},       {"D5", true, 0.5},
        {"&H10", true, 16},   {"&o10", true, 8},      {"D", false, 0},       {"", false, 0},
        {"   ", false, 0},    {"abc", false, 0},      {"12abc", false, 0},   {"G1", false, 0},
        {"1G", false, 0},     {"1e", false, 0},       {"1e400", false, 0},   {"1 2", false, 0},
        {"1D2D3", false, 0},  {"&H", false, 0},       {"&HG", false, 0},     {"--1", false, 0},
    };
    for (const Case& c : cases) {
        const std::string text = loc(c.text);
        SCOPED_TRACE(text);
        double v = -99;
        EXPECT_EQ(TryParseLocaleNumber(text, v), c.ok);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(IsNumericText(text), c.ok);
    }
}

// The explicit-separator form tells a text that is no number from one beyond the range.
TEST(VbLocaleNumber, ExplicitSeparatorAndOverflow) {
    double v = -1;
    EXPECT_EQ(ParseLocaleNumber("1,5", ',', v), NumberParse::Ok);
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(ParseLocaleNumber("1.234,5", ',', v), NumberParse::Ok);
    EXPECT_EQ(v, 1234.5);
    EXPECT_EQ(ParseLocaleNumber("1,234.5", '.', v), NumberParse::Ok);
    EXPECT_EQ(v, 1234.5);
    EXPECT_EQ(ParseLocaleNumber("-0", '.', v), NumberParse::Ok);
    // A comparison with 0 would also accept -0.0, so the sign bit is checked.
    EXPECT_FALSE(std::signbit(v));
    EXPECT_EQ(ParseLocaleNumber("1e400", '.', v), NumberParse::Overflow);
    EXPECT_EQ(ParseLocaleNumber("&H100000000", '.', v), NumberParse::Overflow);
    // Too small a number is accepted as 0, unlike too large a one, which is reported.
    EXPECT_EQ(ParseLocaleNumber("1e-400", '.', v), NumberParse::Ok);
    EXPECT_EQ(v, 0);
    // Below or beyond the range whatever the exponent's sign: by where the first digit stands.
    const std::string zeros(400, '0');
    EXPECT_EQ(ParseLocaleNumber("0." + zeros + "1", '.', v), NumberParse::Ok);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(ParseLocaleNumber("-0," + zeros + "1e5", ',', v), NumberParse::Ok);
    EXPECT_EQ(v, 0);
    // The digits give 1e400 and the exponent brings it only to 1e395, still past the largest
    // double, about 1.8e308.
    EXPECT_EQ(ParseLocaleNumber("1" + zeros + "e-5", '.', v), NumberParse::Overflow);
    EXPECT_EQ(ParseLocaleNumber("1x", '.', v), NumberParse::NotNumeric);
    EXPECT_EQ(ParseLocaleNumber("", ',', v), NumberParse::NotNumeric);
    EXPECT_EQ(GeneralNumberText(1.5e-7, ','), "1,5E-07");
    EXPECT_EQ(GeneralNumberText(-2.5, '.'), "-2.5");
}

// A text of any length: read slice by slice (the caller told after every slice), never copied whole,
// with the whole text's verdict and its correctly rounded value (also where the rounding depends on
// a digit hundreds of thousands of places in).
TEST(VbLocaleNumber, ALongTextIsReadSliceBySlice) {
    // At the 1000-byte slices used below, each run spans 300 slices, so mantissas, exponents and
    // blanks all cross slice borders.
    const std::size_t longRun = 300000;
    const std::string zeros(longRun, '0'), nines(longRun, '9'), blanks(longRun, ' ');
    // Leading zeros add nothing to the size of a number or an exponent, so 1e, 300000 zeros and 5
    // is 1e5. An exponent of 300000 nines fits no integer type, yet must give 0 or Overflow by its
    // sign. Eleven octal sevens need 33 bits, one more than allowed.
    struct Case {
        std::string text;
        char point;
        NumberParse verdict;
        double value;
    } cases[] = {
        // 2^53 + 1 lies halfway between two Doubles: the digit far behind decides.
        {"9007199254740993." + zeros, '.', NumberParse::Ok, 9007199254740992.0},
        {"9007199254740993." + zeros + "1", '.', NumberParse::Ok, 9007199254740994.0},
        {"-9007199254740993," + zeros + "1", ',', NumberParse::Ok, -9007199254740994.0},
        {"0." + zeros + "1", '.', NumberParse::Ok, 0},
        {"1" + zeros, '.', NumberParse::Overflow, 0},
        {zeros + "12.5e-3", '.', NumberParse::Ok, 0.0125},
        {"1e" + zeros + "5", '.', NumberParse::Ok, 1e5},
        {"1e-" + nines, '.', NumberParse::Ok, 0},
        {"1e" + nines, '.', NumberParse::Overflow, 0},
        {blanks + "&H" + zeros + "fF" + "\t\r\n", '.', NumberParse::Ok, 255},
        {"&O" + zeros + "77777777777", '.', NumberParse::Overflow, 0},
        {"&H" + std::string(longRun, '1'), '.', NumberParse::Overflow, 0},
        {"&H" + zeros, '.', NumberParse::Ok, 0},
        {"&" + blanks, '.', NumberParse::NotNumeric, 0},
        {blanks, '.', NumberParse::NotNumeric, 0},
        {"1,234" + std::string(longRun, ',') + "5", '.', NumberParse::NotNumeric, 0},
        {"1e" + blanks, '.', NumberParse::NotNumeric, 0},
        {blanks + "x" + blanks, '.', NumberParse::NotNumeric, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40) + "... (" + std::to_string(c.text.size()) + " bytes)");
        double v = -1;
        std::size_t slices = 0;
        EXPECT_EQ(ParseLocaleNumber(
                      c.text, c.point, v, [&slices] { ++slices; }, 1000),
                  c.verdict);
        EXPECT_EQ(v, c.value);
        // A text found to be no number may be left before its end.
        if (c.verdict != NumberParse::NotNumeric) {
            // An overflow too must be read to the end, as a later stray character would make the
            // text no number. For 300001 bytes at least 299 calls are expected; each text that
            // gets here exceeds 300000 bytes, so the unsigned subtraction cannot wrap.
            EXPECT_GE(slices, c.text.size() / 1000 - 1);
        }
        EXPECT_EQ(ParseLocaleNumber(c.text, c.point, v), c.verdict);
    }
    // Long mantissas of random digits: the value from_chars reads from the whole text.
    std::uint32_t seed = 2026;
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat after short cycles, so they are dropped.
        return (seed >> 8) % below;
    };
    for (int k = 0; k < 20; ++k) {
        std::string text = next(2) ? "-" : "";
        // About half of the texts have 1 to 40 digits, the others up to 400039.
        const std::size_t digits = 1 + next(2) * next(400000) + next(40);
        const std::size_t pointAt = next(static_cast<std::uint32_t>(digits + 1));
        for (std::size_t d = 0; d < digits; ++d) {
            // A pointAt of 0 or of digits leaves the text without a point.
            if (d == pointAt && d > 0) text += '.';
            text += static_cast<char>('0' + next(10));
        }
        // Where a point was written, subtracting pointAt cancels the digits before it and keeps
        // the value below 1e299, however long the text is.
        if (next(2))
            text += "e" + std::to_string(static_cast<int>(next(600)) - 300 - static_cast<int>(pointAt));
        double expected = 0;
        const auto read = std::from_chars(text.data(), text.data() + text.size(), expected);
        // from_chars reports a value out of range as an error; such texts are skipped, as there is
        // then no number to compare with.
        if (read.ec != std::errc() || read.ptr != text.data() + text.size()) continue;
        SCOPED_TRACE(text.substr(0, 40) + "... (" + std::to_string(text.size()) + " bytes)");
        double v = -1;
        EXPECT_EQ(ParseLocaleNumber(text, '.', v), NumberParse::Ok);
        EXPECT_EQ(v, expected == 0 ? 0 : expected);
    }
}
