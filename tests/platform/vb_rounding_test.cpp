#include "platform/vb_runtime.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(VbRounding, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double in, out;
    } cases[] = {{0.5, 0},   {1.5, 2},       {2.5, 2},        {-2.5, -2},
                 {-1.5, -2}, {2.5000001, 3}, {0.49999999, 0}, {-0.5, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(RoundHalfEven(c.in), c.out);
    }
    EXPECT_EQ(ToLong(2.5), 2);
    EXPECT_EQ(ToInteger(3.5), 4);
    std::int16_t i;
    EXPECT_FALSE(TryToInteger(40000.0, i));
}

// Names, keywords and paths are compared through this fold: only a..z change, so UTF-8 and code-page
// bytes come through untouched whatever the process locale.
TEST(VbText, UpperAsciiFoldsOnlyAsciiLetters) {
    EXPECT_EQ(upperAscii("exit As polyLine_3d {z}"), "EXIT AS POLYLINE_3D {Z}");
    EXPECT_EQ(upperAscii("stra\xC3\x9F"
                         "e \xE9t\xE9"),
              "STRA\xC3\x9F"
              "E \xE9T\xE9");
    EXPECT_EQ(upperAscii(std::string_view("a\0b", 3)), std::string("A\0B", 3));
    EXPECT_EQ(upperAscii(""), "");
}
