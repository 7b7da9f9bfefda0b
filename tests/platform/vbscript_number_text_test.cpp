// The engine's own texts beside the shared VB runtime: Single, Currency and date literals.
#include "platform/vb_dates.h"
#include "platform/vbscript/number_text.h"

#include <gtest/gtest.h>

namespace vbs = platform::vbscript;

TEST(VbScriptNumberText, SingleAndCurrencyForms) {
    EXPECT_EQ(vbs::singleToText(1.0f / 3, '.'), "0.3333333");
    EXPECT_EQ(vbs::singleToText(0.1f, ','), "0,1");
    EXPECT_EQ(vbs::singleToText(1e20f, '.'), "1E+20");
    EXPECT_EQ(vbs::singleToText(0.0f, '.'), "0");
    // Currency comes in as a whole number of ten-thousandths, so 12345 is 1.2345; trailing zeros
    // are dropped, so 30000 gives 3.
    EXPECT_EQ(vbs::currencyToText(12345, '.'), "1.2345");
    EXPECT_EQ(vbs::currencyToText(-5000, ','), "-0,5");
    EXPECT_EQ(vbs::currencyToText(30000, '.'), "3");
}

TEST(VbScriptNumberText, DateLiteralsAreMonthFirst) {
    double serial = 0, expected = 0;
    ASSERT_TRUE(vbs::dateLiteralToSerial("1/15/2024", serial));
    ASSERT_TRUE(platform::TryDateSerial(2024, 1, 15, expected));
    EXPECT_EQ(serial, expected);
    ASSERT_TRUE(vbs::dateLiteralToSerial("2/1/2000 6:00 PM", serial));
    // February 1: January 1, 2000 is day 36526, plus 31 days, and 6 PM is 0.75 of a day.
    EXPECT_EQ(serial, 36557.75);
    ASSERT_TRUE(vbs::dateLiteralToSerial("2000-01-02", serial));
    EXPECT_EQ(serial, 36527);
    // There is no month 13, so the parts swap to January 13: 36526 + 12.
    ASSERT_TRUE(vbs::dateLiteralToSerial("13/1/2000", serial));
    EXPECT_EQ(serial, 36538);
    EXPECT_FALSE(vbs::dateLiteralToSerial("13/13/2000", serial));
    // An impossible day is refused, not rolled over into March.
    EXPECT_FALSE(vbs::dateLiteralToSerial("2/30/2000", serial));
    ASSERT_TRUE(vbs::dateLiteralToSerial("12:30", serial));
    EXPECT_DOUBLE_EQ(serial, 0.5 + 1.0 / 48);
    // In a negative serial the fraction still counts as time of day, so this is noon of day
    // -657434.
    EXPECT_TRUE(vbs::inDateRange(-657434.5));
    EXPECT_FALSE(vbs::inDateRange(2958466));
}
