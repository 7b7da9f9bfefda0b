/*
 * Checks small helpers for numbers, names, colours and typed keys against literal answers, one
 * helper family per test and with no shared fixture. The last two tests first ask the platform for
 * its decimal separator and build their inputs or expectations from it, so the same code holds
 * whether the run uses a point or a comma. Key filters and the lenient parser sit side by side
 * there, because they treat the same text differently.
 */
#include "model/number_services.h"
#include "platform/vb_runtime.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace model;

TEST(NumberServices, MinMaxSignAndTolerances) {
    EXPECT_EQ(MinVal(1, 2), 1);
    EXPECT_EQ(MinVal(2, 1), 1);
    EXPECT_EQ(MaxVal(1, 2), 2);
    EXPECT_EQ(MaxVal(2, 1), 2);

    // Only 1 turns -3 into 3. With 0 or 2 as the second argument -3 stays negative, so reading
    // that argument as "not below zero means positive" would break the last two lines.
    EXPECT_EQ(ForceSign(3, -1), -3);
    EXPECT_EQ(ForceSign(-3, -1), -3);
    EXPECT_EQ(ForceSign(-3, 1), 3);
    EXPECT_EQ(ForceSign(3, 1), 3);
    EXPECT_EQ(ForceSign(0, -1), 0);
    EXPECT_EQ(ForceSign(-3, 0), -3);
    EXPECT_EQ(ForceSign(-3, 2), -3);

    EXPECT_TRUE(IsBetweenTol(5, 10, 0, 0)); // bounds in either order
    // The tolerance widens the range at both ends and the widened ends count as inside: 0 to 10
    // with 0.5 accepts 10.5 and -0.5, but neither 10.6 nor -0.6.
    EXPECT_TRUE(IsBetweenTol(10.5, 0, 10, 0.5));
    EXPECT_FALSE(IsBetweenTol(10.6, 0, 10, 0.5));
    EXPECT_TRUE(IsBetweenTol(-0.5, 10, 0, 0.5));
    EXPECT_FALSE(IsBetweenTol(-0.6, 10, 0, 0.5));

    // The gap between the ranges is what counts against the tolerance: 1.2 - 1 = 0.2 lies within
    // 0.25 but not within 0.1.
    EXPECT_TRUE(IsRangeOverlapTol(0, 1, 1.2, 2, 0.25));
    EXPECT_FALSE(IsRangeOverlapTol(0, 1, 1.2, 2, 0.1));
    EXPECT_TRUE(IsRangeOverlapTol(1, 0, 2, 1.2, 0.25)); // either order
    EXPECT_TRUE(IsRangeOverlapTol(0, 1, 1, 2, 0));      // touching ranges overlap
    // Both ranges are given backwards here, and the gap is 2.5 - 2 = 0.5: a tolerance of 0.4
    // misses it, one of exactly 0.5 is enough.
    EXPECT_FALSE(IsRangeOverlapTol(3, 2.5, 2, 1.2, 0.4));
    EXPECT_TRUE(IsRangeOverlapTol(3, 2.5, 2, 1.2, 0.5));
}

// The UTF-8 rules themselves are checked against Python in the platform's UTF-8 test.
TEST(NumberServices, Utf8NamesUseTheSharedCodec) {
    EXPECT_TRUE(IsUtf8Text("caf\xc3\xa9"));
    EXPECT_FALSE(IsUtf8Text("caf\xe9"));
    // The three-byte sequence cut short after two bytes becomes a single U+FFFD, and the x that
    // interrupts it is kept rather than swallowed.
    EXPECT_EQ(Utf8ToUtf16("\xe2\x82x\xf0\x9f\x98\x80"), U"\uFFFDx\U0001F600");
    // The lone surrogate is appended as a number because a string literal may not name one. It is
    // written as U+FFFD, bytes EF BF BD.
    EXPECT_EQ(Utf16ToUtf8(std::u32string(U"\u20ac") + char32_t{0xD800}), "\xe2\x82\xac\xef\xbf\xbd");
}

TEST(NumberServices, IdentifiersAndHexCodes) {
    EXPECT_EQ(MakeSafeIdentifier("Roads 2020 (main)_v1.shp"), "Roads2020main_v1shp");
    // Bytes outside ASCII are dropped whether they form a valid character, as the first two do, or
    // stand alone like the last.
    EXPECT_EQ(MakeSafeIdentifier("\xc3\xa9t\xe9"), "t");
    EXPECT_EQ(MakeSafeIdentifier(""), "");

    // Red sits in the lowest byte of the colour. The KML form writes the bytes from high to low,
    // the HTML form in reverse, so 0x123456 gives 123456 and 563412.
    EXPECT_EQ(ColorToKmlHex(255), "0000FF");
    EXPECT_EQ(ColorToHtmlHex(255), "FF0000");
    EXPECT_EQ(ColorToHtmlHex(0), "000000");
    EXPECT_EQ(ColorToKmlHex(0x123456), "123456");
    EXPECT_EQ(ColorToHtmlHex(0x123456), "563412");
    EXPECT_EQ(ColorToKmlHex(0xABCDEF), "ABCDEF");
    // Only the colour's low 24 bits: a system colour or -1 still gives six digits.
    EXPECT_EQ(ColorToKmlHex(-1), "FFFFFF");
    EXPECT_EQ(ColorToHtmlHex(static_cast<std::int32_t>(0x80000005u)), "050000");

    // Just the one-character text gains a zero; an empty one stays empty instead of becoming "00".
    EXPECT_EQ(PadTwoDigits("a"), "0a");
    EXPECT_EQ(PadTwoDigits("ab"), "ab");
    EXPECT_EQ(PadTwoDigits(""), "");
    EXPECT_EQ(PadTwoDigits("abc"), "abc");

    // The first flag adds the opening of the script and the second its closing, so a long text can
    // be escaped in pieces: the first with true, false, the last with false, true. Empty text
    // yields nothing, even with both flags set.
    EXPECT_EQ(HexEscapeScript("AB", true, true), "eval(unescape(\"\\x41\\x42\")) ;");
    EXPECT_EQ(HexEscapeScript("AB", false, false), "\\x41\\x42");
    EXPECT_EQ(HexEscapeScript("\n\xff", true, false), "eval(unescape(\"\\x0a\\xff");
    EXPECT_EQ(HexEscapeScript("A", false, true), "\\x41\")) ;");
    EXPECT_EQ(HexEscapeScript("", true, true), "");
}

TEST(NumberServicesLocaleTest, KeyFiltersFollowTheDecimalSeparator) {
    const char sep = platform::DecimalSeparator();
    const char other = sep == '.' ? ',' : '.';
    for (int k = '0'; k <= '9'; ++k)
        EXPECT_TRUE(IsNumberKey(k));
    EXPECT_TRUE(IsNumberKey('-'));
    EXPECT_TRUE(IsNumberKey(8));
    EXPECT_TRUE(IsNumberKey(sep));
    EXPECT_FALSE(IsNumberKey(other));
    // 256 + '1' has the low byte of '1', so a filter that narrowed the key to a char before
    // testing it would wrongly accept it.
    for (int k : std::initializer_list<int>{'+', 'e', 'E', ' ', '/', 13, 0, 255, 256 + '1'})
        EXPECT_FALSE(IsNumberKey(k)) << k;

    EXPECT_EQ(KeepNumberChars(""), "0");
    EXPECT_EQ(KeepNumberChars("abc"), "0");
    // The foreign separator vanishes without ending the number, so 12 and 5 run together as 125,
    // while the locale's own separator stays.
    EXPECT_EQ(KeepNumberChars(std::string("x-12") + other + "5" + sep + "7 m"),
              std::string("-125") + sep + "7");
    // The filter drops the e and joins the digits, whereas the parser in the next test reads the
    // same text as 100000.
    EXPECT_EQ(KeepNumberChars("1e5"), "15");
    EXPECT_EQ(KeepDateChars("abc"), "");
    EXPECT_EQ(KeepDateChars("15/03/2020 x"), "15/03/2020");
    EXPECT_EQ(KeepDateChars(std::string("1") + sep + "5"), std::string("1") + sep + "5");
}

TEST(NumberServicesLocaleTest, ParseLocaleNumberLenient) {
    const bool comma = platform::DecimalSeparator() == ',';
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"1.5", 1.5},
        {"  -3.25 ", -3.25},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"1e5", 100000},
        {"12 345", 12345},
        {".5", 0.5},
        {"1.234.567", 1.234},
        {"&H10", 16},
        // A WKT value text with the clause that follows the number inside the same bracket.
        {"298.257223563,AUTHORITY[\"EPSG\",\"7030\"]]", 298.257223563},
        {"6378137.0]", 6378137},
        // Command-language numbers written by the system.
        {"-1.23456789012346E+17", -1.23456789012346E+17},
        {"1E-05", 1e-5},
    };
    // These rows hold under either separator: a point is read as the decimal sign even where the
    // locale uses a comma, and a second point ends the number, as in 1.234.567.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::ParseLocaleNumberLenient(c.text), c.expected);
    }
    // "1,5" is the locale's 1.5 under a decimal comma; under "." the comma groups digits (as the
    // locale's number conversion reads "1,234"), so it is 15.
    EXPECT_EQ(platform::ParseLocaleNumberLenient("1,5"), comma ? 1.5 : 15);
    EXPECT_EQ(platform::ParseLocaleNumberLenient("1,234"), comma ? 1.234 : 1234);
    // Under a decimal point the comma ends this number at 12 because letters follow; it does not
    // group digits as it does in "1,5" above.
    EXPECT_EQ(platform::ParseLocaleNumberLenient("12,5abc"), comma ? 12.5 : 12);

    for (double v : {0.1, -2.5e-7, 1e20, 6378137.0, 1.0 / 3}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(platform::ParseLocaleNumberLenient(platform::GeneralNumberText(v)),
                  platform::ParseLocaleNumberLenient(platform::GeneralNumberTextDot(v)));
        // The tolerance scales with the value, since no fixed one would suit both ends of the
        // list: 1e20 may be off by 1e6, -2.5e-7 by only 2.5e-21.
        EXPECT_NEAR(platform::ParseLocaleNumberLenient(platform::GeneralNumberText(v)), v,
                    std::abs(v) * 1e-14);
    }
}
