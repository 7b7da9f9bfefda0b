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
