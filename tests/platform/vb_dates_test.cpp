/*
 * Checks the conversion of calendar dates, clock times and their texts to serials and back. A
 * serial is a double whose whole part counts days from 30 Dec 1899 and whose fraction gives the
 * time of day. Expected values come from literal tables, from round trips through TryMakeDate and
 * TrySplitDate, and from Python's calendar and clock, so two of the tests need /usr/bin/python3.
 */
#include "platform/vb_dates.h"

#include "../support/test_support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

using namespace platform;

namespace {

// Reports a refused date but still returns a number, because a fatal ASSERT cannot be used in a
// function that returns a value.
double serialOf(int y, int m, int d) {
    double v = -1e9;
    EXPECT_TRUE(TryDateSerial(y, m, d, v)) << y << "-" << m << "-" << d;
    return v;
}

} // namespace

// The table takes in day 0 and both ends of the range, the years 100 and 9999. Months and days
// outside the calendar carry over: month 13 of 2020 is January 2021, and day 0 of March 2020 is 29
// February. Two-digit years are windowed, 29 becoming 2029 and 30 becoming 1930.
TEST(VbDates, KnownDaySerials) {
    struct Case {
        int y, m, d;
        double serial;
    } cases[] = {
        {1899, 12, 30, 0},   {1899, 12, 31, 1},    {1900, 1, 1, 2},      {1900, 3, 1, 61},
        {2000, 1, 1, 36526}, {2020, 3, 15, 43905}, {100, 1, 1, -657434}, {9999, 12, 31, 2958465},
        {1899, 12, 29, -1},  {2020, 13, 1, 44197}, {2020, 3, 0, 43890},  {2020, 0, 1, 43800},
        {99, 1, 1, 36161},   {29, 1, 1, 47119},    {30, 1, 1, 10959},    {2021, -11, 1, 43831},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        EXPECT_EQ(serialOf(c.y, c.m, c.d), c.serial);
    }
    // Starts at a value other than 0, so the check after the call proves that a refused date sets
    // the result to 0.
    double v = 5;
    EXPECT_FALSE(TryDateSerial(10000, 1, 1, v));
    EXPECT_EQ(v, 0);
    // Day 0 of January 100 carries back to 31 Dec 99, one day before the lowest serial.
    EXPECT_FALSE(TryDateSerial(100, 1, 0, v));
    EXPECT_EQ(Weekday(36526), 7); // 1 Jan 2000 was a Saturday
    // Sunday is 1, so this Friday, 29 Dec 1899, is 6; a negative serial must still land in 1 to 7.
    EXPECT_EQ(Weekday(-1), 6);
    EXPECT_EQ(Weekday(43905), 1);
}

// Taking every 997th day from 1 Jan 100 gives 3627 dates, each checked in both directions.
TEST(VbDates, DaySerialsAgreeWithPythonsCalendar) {
    std::ostringstream script;
    script << "from datetime import date\n"
              "b = date(1899, 12, 30).toordinal()\n"
              "for s in range(-657434, 2958466, 997):\n"
              "    d = date.fromordinal(s + b)\n"
              "    print(s, d.year, d.month, d.day)\n";
    testing_support::TempDir dir;
    testing_support::writeFileText(dir.file("dates.py"), script.str());
    int rc = -1;
    std::istringstream out(testing_support::runCommand("/usr/bin/python3 " + dir.file("dates.py"), &rc));
    ASSERT_EQ(rc, 0);
    int count = 0;
    long s;
    int y, m, d;
    while (out >> s >> y >> m >> d) {
        DateParts p;
        ASSERT_TRUE(TrySplitDate(static_cast<double>(s), p)) << s;
        ASSERT_EQ(p.year * 10000 + p.month * 100 + p.day, y * 10000 + m * 100 + d) << s;
        ASSERT_EQ(serialOf(y, m, d), static_cast<double>(s));
        ++count;
    }
    // The loop above ends at the first line it cannot read, so without this check cut-off output
    // would pass.
    EXPECT_GT(count, 3600);
}

TEST(VbDates, TimesAndNegativeSerials) {
    EXPECT_DOUBLE_EQ(TimeSerial(12, 0, 0), 0.5);
    EXPECT_DOUBLE_EQ(TimeSerial(25, 0, 0), 1 + 1.0 / 24);
    EXPECT_DOUBLE_EQ(TimeSerial(0, 0, -1), -(1 + 86399.0 / 86400)); // 29 Dec 1899 23:59:59

    double v = 0;
    ASSERT_TRUE(TryMakeDate({1899, 12, 29, 6, 0, 0}, v));
    EXPECT_DOUBLE_EQ(v, -1.25); // the day counts back, the time still runs forward
    ASSERT_TRUE(TryMakeDate({2000, 1, 1, 18, 0, 0}, v));
    EXPECT_DOUBLE_EQ(v, 36526.75);

    // The fraction counts forward whatever the sign, so -0.5 and 0.5 both mean noon on day 0. The
    // time is rounded to whole seconds: 86399.6 seconds become 86400 and carry into the next day,
    // which for the negative serial is 30 Dec 1899.
    struct Case {
        double serial;
        DateParts parts;
    } cases[] = {
        {-1.25, {1899, 12, 29, 6, 0, 0}},
        {-0.5, {1899, 12, 30, 12, 0, 0}},
        {0.5, {1899, 12, 30, 12, 0, 0}},
        {36526.75, {2000, 1, 1, 18, 0, 0}},
        {43905 + (12 * 3600 + 30 * 60 + 15) / 86400.0, {2020, 3, 15, 12, 30, 15}},
        {36526 + 86399.6 / 86400, {2000, 1, 2, 0, 0, 0}}, // rounds into the next day
        {-1 - 86399.6 / 86400, {1899, 12, 30, 0, 0, 0}},
        {2958465.5, {9999, 12, 31, 12, 0, 0}},
        {-657434.5, {100, 1, 1, 12, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        DateParts p;
        ASSERT_TRUE(TrySplitDate(c.serial, p));
        EXPECT_EQ(p.year, c.parts.year);
        EXPECT_EQ(p.month, c.parts.month);
        EXPECT_EQ(p.day, c.parts.day);
        EXPECT_EQ(p.hour, c.parts.hour);
        EXPECT_EQ(p.minute, c.parts.minute);
        EXPECT_EQ(p.second, c.parts.second);
    }
    DateParts p;
    EXPECT_FALSE(TrySplitDate(2958466, p));
    EXPECT_FALSE(TrySplitDate(-657435.5, p));
    // NaN compares false with either limit and 1e300 fits no integer type, so both must be refused
    // before the value is converted.
    EXPECT_FALSE(TrySplitDate(std::nan(""), p));
    EXPECT_FALSE(TrySplitDate(1e300, p));
}

TEST(VbDates, DateTimeRoundTripsToTheSecond) {
    // At 2958465 a double steps by 2^-31 of a day, about 40 microseconds, so the second can still
    // be recovered at the far end.
    for (double day : {-657434.0, -700.0, -1.0, 0.0, 1.0, 36526.0, 2958465.0}) {
        for (int sec : {0, 1, 3599, 43200, 86399}) {
            DateParts p;
            ASSERT_TRUE(TrySplitDate(day, p));
            p.hour = sec / 3600;
            p.minute = sec / 60 % 60;
            p.second = sec % 60;
            double v = 0;
            ASSERT_TRUE(TryMakeDate(p, v));
            DateParts back;
            ASSERT_TRUE(TrySplitDate(v, back));
            EXPECT_EQ(back.year * 10000 + back.month * 100 + back.day,
                      p.year * 10000 + p.month * 100 + p.day);
            EXPECT_EQ(back.hour * 3600 + back.minute * 60 + back.second, sec) << day;
        }
    }
}

TEST(VbDates, NowAgreesWithPythonsClock) {
    int rc = -1;
    std::string text = testing_support::runCommand(
        "/usr/bin/python3 -c \"from datetime import datetime; "
        "print((datetime.now() - datetime(1899, 12, 30)).total_seconds() / 86400)\"",
        &rc);
    ASSERT_EQ(rc, 0);
    double python = std::stod(text);
    // Both clocks give local time; five seconds allow for Python's exit between the two readings.
    EXPECT_NEAR(Now(), python, 5.0 / 86400);
    EXPECT_EQ(Today(), std::trunc(Now()));
}

TEST(VbDates, DateTexts) {
    double thisYearMarch15 = 0;
    DateParts today;
    ASSERT_TRUE(TrySplitDate(Today(), today));
    ASSERT_TRUE(TryDateSerial(today.year, 3, 15, thisYearMarch15));

    // Both separators of a date must be the same. A text without a year takes the current one, and
    // a time alone lies on day 0, so 6:00 is 0.25. The year 0099 is refused, since four digits are
    // not windowed the way 20 is.
    struct Case {
        const char* text;
        bool ok;
        double serial;
    } cases[] = {
        {"15/03/2020", true, 43905},
        {" 15/3/2020 ", true, 43905},
        {"15.03.2020", true, 43905},
        {"15-03-2020", true, 43905},
        {"2020-03-15", true, 43905},
        {"2020/3/15", true, 43905},
        {"15/03/20", true, 43905},
        {"03/15/2020", true, 43905}, // no month 15: read month first
        {"29/02/2020", true, 43890},
        {"15/03/2020 12:30", true, 43905 + 12.5 / 24},
        {"15/03/2020 12:30:36", true, 43905 + (12 * 3600 + 30 * 60 + 36) / 86400.0},
        {"15/03", true, thisYearMarch15},
        {"29/02/2021", false, 0},
        {"31/04/2020", false, 0},
        {"32/01/2020", false, 0},
        {"13/13/2020", false, 0},
        {"0/1/2020", false, 0},
        {"15/03-2020", false, 0},
        {"15/03/2020x", false, 0},
        {"15/03/2020 25:00", false, 0},
        {"15/03/10000", false, 0},
        {"15/03/0099", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"15", false, 0},
        {"/03/2020", false, 0},
        {"15/03/2020 1:30 PM", true, 43905 + 13.5 / 24},
        {"15/03/2020 12:00 am", true, 43905},
        {"6:00", true, 0.25},
        {" 18:00:00 ", true, 0.75},
        {"6:00 PM", true, 0.75},
        {"13:00 PM", false, 0},
        {"6:00 XM", false, 0},
        {"24:00", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = -1;
        EXPECT_EQ(TryParseDateText(c.text, v), c.ok);
        EXPECT_DOUBLE_EQ(v, c.serial);
        EXPECT_EQ(IsDateText(c.text), c.ok);
    }
    EXPECT_EQ(ShortDateText(43905), "15/03/2020");
    EXPECT_EQ(ShortDateText(43905.99), "15/03/2020");
    EXPECT_EQ(ShortDateText(-1.25), "29/12/1899");
    EXPECT_EQ(ShortDateText(3e6), "");
    // The long time and the general date form (CStr of a date).
    EXPECT_EQ(LongTimeText(43905 + 13.5 / 24), "13:30:00");
    EXPECT_EQ(LongTimeText(-1.25), "06:00:00");
    // Midnight drops the time and day 0 drops the date; when both hold, the time is shown, so 0
    // gives 00:00:00.
    EXPECT_EQ(DateTimeText(43905), "15/03/2020");
    EXPECT_EQ(DateTimeText(43905.75), "15/03/2020 18:00:00");
    EXPECT_EQ(DateTimeText(0.25), "06:00:00");
    EXPECT_EQ(DateTimeText(0), "00:00:00");
    EXPECT_EQ(DateTimeText(-0.5), "12:00:00");
    EXPECT_EQ(DateTimeText(-1.25), "29/12/1899 06:00:00");
    EXPECT_EQ(DateTimeText(3e6), "");
}
