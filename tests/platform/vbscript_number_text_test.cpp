// The shareable number and date conversions of the script engine.
#include "platform/vbscript/number_text.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vbs = platform::vbscript;

TEST(VbNumberText, RoundHalfEven) {
    const std::pair<double, double> cases[] = {{0.5, 0},           {1.5, 2},   {2.5, 2},       {-0.5, 0},
                                               {-1.5, -2},         {-2.5, -2}, {2.5000001, 3}, {2.4999999, 2},
                                               {1e15 + 0.5, 1e15}, {7, 7},     {-7.5, -8}};
    for (auto [in, out] : cases)
        EXPECT_EQ(vbs::roundHalfEven(in), out) << in;
}

TEST(VbNumberText, DoubleToTextHasFifteenSignificantDigits) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {-2.25, "-2.25"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345, "123456789012345"},
        {1e15, "1E+15"},
        {1234567890123456, "1.23456789012346E+15"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1e100, "1E+100"},
        {-1.5e-10, "-1.5E-10"},
    };
    for (auto [in, out] : cases) {
        EXPECT_EQ(vbs::doubleToText(in, '.'), out) << in;
        std::string comma = out;
        for (char& c : comma)
            if (c == '.') c = ',';
        EXPECT_EQ(vbs::doubleToText(in, ','), comma) << in;
    }
    EXPECT_EQ(vbs::singleToText(1.0f / 3, '.'), "0.3333333");
    EXPECT_EQ(vbs::currencyToText(12345, '.'), "1.2345");
    EXPECT_EQ(vbs::currencyToText(-5000, ','), "-0,5");
    EXPECT_EQ(vbs::currencyToText(30000, '.'), "3");
}

TEST(VbNumberText, TextToDoubleReadsTheLocaleForm) {
    struct Case {
        const char* text;
        char sep;
        vbs::ParseResult result;
        double value;
    } cases[] = {
        {"12", '.', vbs::ParseResult::Ok, 12},
        {"  12.5 ", '.', vbs::ParseResult::Ok, 12.5},
        {"+5", '.', vbs::ParseResult::Ok, 5},
        {"-.5", '.', vbs::ParseResult::Ok, -0.5},
        {"1e3", '.', vbs::ParseResult::Ok, 1000},
        {"2D2", '.', vbs::ParseResult::Ok, 200},
        {"1,234.5", '.', vbs::ParseResult::Ok, 1234.5},
        {"1.234,5", ',', vbs::ParseResult::Ok, 1234.5},
        {"2,5", ',', vbs::ParseResult::Ok, 2.5},
        {"&HFF", '.', vbs::ParseResult::Ok, 255},
        {"&HFFFF", '.', vbs::ParseResult::Ok, -1},
        {"&O17", '.', vbs::ParseResult::Ok, 15},
        {"1e-400", '.', vbs::ParseResult::Ok, 0},
        {"1e400", '.', vbs::ParseResult::Overflow, 0},
        {"", '.', vbs::ParseResult::NotNumeric, 0},
        {"  ", '.', vbs::ParseResult::NotNumeric, 0},
        {"1.2.3", '.', vbs::ParseResult::NotNumeric, 0},
        {"1e", '.', vbs::ParseResult::NotNumeric, 0},
        {"abc", '.', vbs::ParseResult::NotNumeric, 0},
        {"12abc", '.', vbs::ParseResult::NotNumeric, 0},
        {"-", '.', vbs::ParseResult::NotNumeric, 0},
        {"&H", '.', vbs::ParseResult::NotNumeric, 0},
    };
    for (const auto& c : cases) {
        double d = -99;
        EXPECT_EQ(vbs::textToDouble(c.text, c.sep, d), c.result) << c.text;
        if (c.result == vbs::ParseResult::Ok) EXPECT_EQ(d, c.value) << c.text;
    }
}

TEST(VbNumberText, DateSerials) {
    double serial = -1;
    ASSERT_TRUE(vbs::dateSerialFromParts(1899, 12, 30, serial));
    EXPECT_EQ(serial, 0);
    ASSERT_TRUE(vbs::dateSerialFromParts(2000, 1, 1, serial));
    EXPECT_EQ(serial, 36526);
    ASSERT_TRUE(vbs::dateSerialFromParts(1900, 3, 1, serial));
    EXPECT_EQ(serial, 61) << "no 29 February 1900";
    EXPECT_TRUE(vbs::dateSerialFromParts(2024, 2, 29, serial));
    EXPECT_FALSE(vbs::dateSerialFromParts(2023, 2, 29, serial));
    EXPECT_FALSE(vbs::dateSerialFromParts(2023, 13, 1, serial));
    EXPECT_EQ(vbs::dateToText(0), "12:00:00 AM");
    EXPECT_EQ(vbs::dateToText(-1), "12/29/1899");
    EXPECT_EQ(vbs::dateToText(36526.75), "1/1/2000 6:00:00 PM");
    EXPECT_EQ(vbs::dateToText(-1.25), "12/29/1899 6:00:00 AM");
    ASSERT_TRUE(vbs::textToDate("2000-01-01 13:30", serial));
    EXPECT_DOUBLE_EQ(serial, 36526 + 13.5 / 24);
    ASSERT_TRUE(vbs::textToDate("12:00 PM", serial));
    EXPECT_DOUBLE_EQ(serial, 0.5);
    EXPECT_FALSE(vbs::textToDate("13:00 PM", serial));
    EXPECT_FALSE(vbs::textToDate("1/32/2000", serial));
    EXPECT_FALSE(vbs::textToDate("soon", serial));
}
