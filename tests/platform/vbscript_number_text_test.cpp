// The engine's own texts beside the shared VB runtime: Single, Currency and date literals.
#include "platform/vb_dates.h"
#include "platform/vbscript/number_text.h"
#include "platform/vbscript/run_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vbs = platform::vbscript;

TEST(VbScriptNumberText, SingleAndCurrencyForms) {
    EXPECT_EQ(vbs::singleToText(1.0f / 3, '.'), "0.3333333");
    EXPECT_EQ(vbs::singleToText(0.1f, ','), "0,1");
    EXPECT_EQ(vbs::singleToText(1e20f, '.'), "1E+20");
    EXPECT_EQ(vbs::singleToText(0.0f, '.'), "0");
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
    EXPECT_EQ(serial, 36557.75);
    ASSERT_TRUE(vbs::dateLiteralToSerial("2000-01-02", serial));
    EXPECT_EQ(serial, 36527);
    ASSERT_TRUE(vbs::dateLiteralToSerial("13/1/2000", serial));
    EXPECT_EQ(serial, 36538);
    EXPECT_FALSE(vbs::dateLiteralToSerial("13/13/2000", serial));
    EXPECT_FALSE(vbs::dateLiteralToSerial("2/30/2000", serial));
    ASSERT_TRUE(vbs::dateLiteralToSerial("12:30", serial));
    EXPECT_DOUBLE_EQ(serial, 0.5 + 1.0 / 48);
    EXPECT_TRUE(vbs::inDateRange(-657434.5));
    EXPECT_FALSE(vbs::inDateRange(2958466));
}

// A text too long to read in one go is read slice by slice into a short one: whatever it holds, the
// verdict and the value are the shared reader's on the whole text (bit for bit, also where the
// rounding depends on a digit hundreds of thousands of places in).
TEST(VbScriptNumberText, ALongTextReadsAsTheSharedReaderReadsItWhole) {
    std::uint32_t seed = 2026;
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    auto digits = [&next](std::size_t n, bool zeros) {
        std::string d;
        for (std::size_t k = 0; k < n; ++k)
            d += zeros ? '0' : static_cast<char>('0' + next(10));
        return d;
    };
    const std::size_t longRun = vbs::kWorkSliceBytes + 1000;
    std::vector<std::pair<std::string, char>> texts = {
        // 2^53 + 1 is halfway between two Doubles: the digit far behind decides.
        {"9007199254740993." + std::string(longRun, '0'), '.'},
        {"9007199254740993." + std::string(longRun, '0') + "1", '.'},
        {"-9007199254740993," + std::string(longRun, '0') + "1", ','},
        {"0." + std::string(longRun, '0') + "1", '.'},
        {"1" + std::string(longRun, '0'), '.'},
        {std::string(longRun, '0') + "12.5e-3", '.'},
        {"1e" + std::string(longRun, '0') + "5", '.'},
        {"1e-" + std::string(longRun, '9'), '.'},
        {"1e" + std::string(longRun, '9'), '.'},
        {std::string(longRun, ' ') + "&H" + std::string(longRun, '0') + "fF" + std::string(9, ' '), '.'},
        {"&O" + std::string(longRun, '0') + "77777777777", '.'},
        {"&H" + std::string(longRun, '1'), '.'},
        {"&H" + std::string(longRun, '0'), '.'},
        {"&" + std::string(longRun, ' '), '.'},
        {std::string(longRun, ' '), '.'},
        {"1,234" + std::string(longRun, ',') + "5", '.'},
        {"1e" + std::string(longRun, ' '), '.'},
    };
    const char* pieces[] = {" ", "\t", "-", "+", ".", ",", "e", "E", "d", "&", "H", "0", "1"};
    for (int k = 0; k < 120; ++k) {
        const char point = next(2) ? '.' : ',';
        const char group = point == '.' ? ',' : '.';
        std::string t(next(3) == 0 ? next(200000) : 0, ' ');
        if (next(3) == 0) t += next(2) ? "-" : "+";
        const std::string plain = digits(next(4) == 0 ? longRun : next(30), next(5) == 0);
        const bool grouped = next(3) == 0;
        std::string whole;
        for (std::size_t at = 0; at < plain.size(); ++at) {
            if (grouped && at > 0 && next(3) == 0) whole += group;
            whole += plain[at];
        }
        t += whole;
        if (next(2)) t += point + digits(next(2) ? longRun : next(30), next(5) == 0);
        if (next(3) == 0)
            t += std::string(next(2) ? "e" : "D") + (next(2) ? "-" : "") + digits(1 + next(400), false);
        t += std::string(next(2) * next(200000), '\t');
        if (next(4) == 0) t.insert(next(static_cast<std::uint32_t>(t.size()) + 1), pieces[next(13)]);
        if (t.size() <= vbs::kWorkSliceBytes) t += std::string(vbs::kWorkSliceBytes, ' ');
        texts.emplace_back(std::move(t), point);
    }
    for (const auto& [text, point] : texts) {
        SCOPED_TRACE(text.substr(0, 60) + "... (" + std::to_string(text.size()) + " bytes)");
        double whole = 1, sliced = 2;
        const platform::NumberParse expected = platform::ParseLocaleNumber(text, point, whole);
        EXPECT_EQ(vbs::parseScriptNumber(text, point, sliced), expected);
        if (expected == platform::NumberParse::Ok) {
            EXPECT_EQ(sliced, whole);
            EXPECT_EQ(std::signbit(sliced), std::signbit(whole));
        }
    }
}
