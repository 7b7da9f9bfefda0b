// Date serials (day 0 = 30 Dec 1899) in the proleptic Gregorian calendar.
#include "platform/vb_dates.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

namespace platform {

namespace {

// Links the two day counts: added to days since 1970 it gives a serial, and TrySplitDate subtracts
// it before calling civilFromDays.
constexpr std::int64_t kUnixEpochSerial = 25569; // 1 Jan 1970

// Days from 1 Jan 1970 to y-m-d (month 1..12), any day count.
std::int64_t daysFromCivil(std::int64_t y, int m, std::int64_t d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end of its year.
    y -= m <= 2;
    // Rounds down for negative years as well, which keeps yoe within 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the year counted from 1 March; the 153 / 5 pattern reproduces the 31 and 30 day
    // months. For 1 May, m - 3 is 2 and (306 + 2) / 5 is 61, the days of March and April.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 those from 1 March of year 0 to 1 Jan
    // 1970. That day gives era 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, with the same March-based years and 400-year eras.
void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out of the day count before dividing by 365; otherwise the last days of
    // some years would fall into the next.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Undoes the month formula: day 61 gives (305 + 2) / 153 = 2, which is May, and the line below
    // then gives day 1.
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Two-digit years fall in 1930..2029: 29 becomes 2029 and 30 becomes 1930. Negative years and
// those from 100 up pass unchanged.
int windowYear(int year) {
    if (year >= 0 && year <= 29) return year + 2000;
    if (year >= 30 && year <= 99) return year + 1900;
    return year;
}

// Day serial of a (normalised) date; months and days carry over.
std::int64_t dayNumber(int year, std::int64_t month, std::int64_t day) {
    // The window applies to the year as given, before months carry: year 99 with month 13 is
    // January 2000.
    std::int64_t y = windowYear(year);
    std::int64_t m0 = month - 1;
    // Division rounded down, so months below 1 go back into earlier years: month 0 has m0 = -1,
    // which takes one year off and leaves m0 = 11, December.
    y += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    m0 -= (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12)) * 12;
    // Days are added to the serial of the 1st, so day 0 is the last day of the previous month and
    // 31 April is 1 May.
    return daysFromCivil(y, static_cast<int>(m0 + 1), 1) + kUnixEpochSerial + (day - 1);
}

bool inRange(std::int64_t day) {
    return day >= kFirstDateSerial && day <= kLastDateSerial;
}

// A calendar day and a time of day (seconds, 0 <= seconds < 86400) as a serial.
double combine(std::int64_t day, double seconds) {
    double t = seconds / 86400.0;
    // Before day 0 the time of day is subtracted, so the whole part still names the day: 06:00 on
    // day -1 is -1.25, not -0.75. Serials within such a day therefore decrease as time advances.
    return day >= 0 ? static_cast<double>(day) + t : static_cast<double>(day) - t;
}

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

} // namespace

const char* MonthNameText(int month) {
    return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "";
}

int MonthOfName(std::string_view word) {
    for (int m = 1; m <= 12; ++m) {
        const std::string_view name = kMonthNames[m - 1];
        // A word matches as the full name or its first three letters, in either case; "Sept"
        // matches nothing. The length test also keeps the comparison from running past the end of
        // the name.
        if (word.size() != 3 && word.size() != name.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < word.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(word[k])) ==
                   std::tolower(static_cast<unsigned char>(name[k]));
        if (same) return m;
    }
    return 0;
}

bool TryDateSerial(int year, int month, int day, double& out) {
    out = 0;
    std::int64_t n = dayNumber(year, month, day);
    if (!inRange(n)) return false;
    out = static_cast<double>(n);
    return true;
}

double TimeSerial(int hour, int minute, int second) {
    std::int64_t total = std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
    // Rounds down to whole days, so the remaining seconds are 0..86399 as combine requires. Hour
    // -1 gives day -1 and 82800 seconds, that is 23:00 on the day before day 0.
    std::int64_t days = total >= 0 ? total / 86400 : -((86399 - total) / 86400);
    return combine(days, static_cast<double>(total - days * 86400));
}

bool TryMakeDate(const DateParts& p, double& out) {
    out = 0;
    std::int64_t total = std::int64_t{p.hour} * 3600 + std::int64_t{p.minute} * 60 + p.second;
    std::int64_t days = total >= 0 ? total / 86400 : -((86399 - total) / 86400);
    // Hours, minutes and seconds outside their usual ranges carry into the day, and the range is
    // checked only after that carry.
    std::int64_t n = dayNumber(p.year, p.month, p.day) + days;
    if (!inRange(n)) return false;
    out = combine(n, static_cast<double>(total - days * 86400));
    return true;
}

bool TrySplitDate(double serial, DateParts& parts) {
    parts = DateParts{};
    // Written as a negated condition so that NaN is refused too. It must precede the cast below,
    // since converting a double that does not fit an integer is undefined. The extra day at each
    // end leaves room for a time of day.
    if (!(serial > kFirstDateSerial - 1 && serial < kLastDateSerial + 1)) return false;
    double whole = std::trunc(serial);
    auto day = static_cast<std::int64_t>(whole);
    // The distance from the whole day is the time, whatever the sign: -1.25 gives 21600 seconds,
    // 06:00 on day -1.
    auto seconds = static_cast<std::int64_t>(std::round(std::fabs(serial - whole) * 86400.0));
    if (seconds >= 86400) { // rounds up into the next calendar day
        seconds -= 86400;
        ++day;
    }
    // Rounding up may have moved the day past the last one, so the exact range is tested here.
    if (!inRange(day)) return false;
    civilFromDays(day - kUnixEpochSerial, parts.year, parts.month, parts.day);
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    return true;
}

int Weekday(double serial) {
    // Day 0 (30 Dec 1899) was a Saturday.
    auto day = static_cast<std::int64_t>(std::trunc(serial));
    // Sunday is 1 and Saturday 7: day 0 gives 6, then 7. The remainder of a negative number is
    // negative in C++, hence the correction: day -8 gives -2, then 5, and the result is 6, Friday.
    std::int64_t w = (day + 6) % 7;
    if (w < 0) w += 7;
    return static_cast<int>(w) + 1;
}

double Now() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    DateParts p{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour,        local.tm_min,     local.tm_sec};
    double out = 0;
    // The result is not checked because out stays 0 on failure.
    TryMakeDate(p, out);
    return out;
}

double Today() {
    return std::trunc(Now());
}

// Tries a time alone, then a date with a month's name, then a date in digits; either kind of date
// may be followed by a time. The lambdas share the cursor i, and each expects it at the start of
// its own part. On failure out is 0.
bool TryParseDateText(std::string_view text, double& out) {
    out = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Fields of digits; widths kept to tell a leading year.
    auto readNumber = [&](int& value, int& width) {
        value = 0;
        width = 0;
        // Six digits at most, which keeps the value well within an int.
        while (i < n && text[i] >= '0' && text[i] <= '9' && width < 6) {
            value = value * 10 + (text[i] - '0');
            ++width;
            ++i;
        }
        return width > 0;
    };
    // A time "h:mm[:ss]" with an optional AM/PM marker, up to the end of the text.
    auto readTime = [&](DateParts& p) {
        int h, m, s = 0, wd;
        if (!readNumber(h, wd) || i >= n || text[i] != ':') return false;
        ++i;
        if (!readNumber(m, wd)) return false;
        if (i < n && text[i] == ':') {
            ++i;
            if (!readNumber(s, wd)) return false;
        }
        while (i < n && blank(text[i]))
            ++i;
        // The marker counts only as the last two characters of the text.
        if (i + 2 == n && (text[i + 1] == 'M' || text[i + 1] == 'm')) {
            bool pm = text[i] == 'P' || text[i] == 'p';
            if (!pm && text[i] != 'A' && text[i] != 'a') return false;
            if (h < 1 || h > 12) return false;
            // Hour 12 is the first of its half day: 12 AM becomes 0, 12 PM stays 12 and 3 PM
            // becomes 15.
            h = h % 12 + (pm ? 12 : 0);
            i = n;
        }
        if (i != n || h > 23 || m > 59 || s > 59) return false;
        p.hour = h;
        p.minute = m;
        p.second = s;
        return true;
    };
    {
        // A time alone is that time on day 0.
        std::size_t j = 0;
        // Looks ahead with j so that i is still at the start if this turns out to be a date.
        // "12:30" is taken here and gives about 0.5208.
        while (j < n && text[j] >= '0' && text[j] <= '9')
            ++j;
        if (j > 0 && j < n && text[j] == ':') {
            DateParts p;
            if (!readTime(p)) return false;
            out = TimeSerial(p.hour, p.minute, p.second);
            return true;
        }
    }
    auto currentYear = [] {
        std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        return local.tm_year + 1900;
    };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // A day, a month's name and a year, in the orders people write them ("5 March 2024",
    // "March 5, 2024", "05-Mar-24"; "March 2024" is its first day, "5 March" this year's), up to a
    // time or the end of the text. Blanks, commas, "-", "/" and "." separate the parts.
    auto readNamedDate = [&](DateParts& p) {
        int number[2] = {0, 0}, width[2] = {0, 0};
        int count = 0, month = 0;
        for (;;) {
            while (i < n &&
                   (blank(text[i]) || text[i] == ',' || text[i] == '-' || text[i] == '/' || text[i] == '.'))
                ++i;
            if (i >= n) break;
            if (isLetter(text[i])) {
                const std::size_t start = i;
                while (i < n && isLetter(text[i]))
                    ++i;
                if (month != 0) return false;
                month = MonthOfName(text.substr(start, i - start));
                if (month == 0) return false;
            } else if (isDigit(text[i])) {
                std::size_t j = i;
                while (j < n && isDigit(text[j]))
                    ++j;
                // Leaves i on the first digit of the hour, where readTime has to begin.
                if (j < n && text[j] == ':') break; // the time of day begins
                if (count == 2 || !readNumber(number[count], width[count])) return false;
                ++count;
            } else {
                return false;
            }
        }
        if (month == 0 || count == 0) return false;
        // A number of three or more digits, or above any day, is the year.
        auto isYear = [&](int k) { return width[k] >= 3 || number[k] > 31; };
        p.month = month;
        if (count == 1) {
            p.day = isYear(0) ? 1 : number[0];
            p.year = isYear(0) ? number[0] : currentYear();
        } else {
            // Of two numbers the first is the day unless it looks like a year: "2024 March 5"
            // takes the day from the second, "5 March 24" from the first.
            const int d = isYear(0) ? 1 : 0, y = 1 - d;
            p.day = number[d];
            // The number of digits decides, not the value: "24" becomes 2024, but "0024" stays 24
            // and is refused by the year check below.
            p.year = width[y] <= 2 ? windowYear(number[y]) : number[y];
        }
        return true;
    };
    DateParts p;
    // Only letters before the first colon count, so the PM of "5/3/2024 2:30 PM" does not turn a
    // date in digits into a named one.
    const std::string_view datePart = text.substr(0, text.find(':'));
    bool named = false;
    for (char c : datePart)
        named = named || isLetter(c);
    if (named) {
        if (!readNamedDate(p)) return false;
    } else {
        int f[3] = {0, 0, 0}, w[3] = {0, 0, 0};
        int fields = 0;
        char sep = 0;
        while (fields < 3) {
            if (!readNumber(f[fields], w[fields])) return false;
            ++fields;
            if (fields == 3 || i >= n || !(text[i] == '/' || text[i] == '-' || text[i] == '.')) break;
            // Both separators must be the same: "5/3-2024" is refused.
            if (sep && text[i] != sep) return false;
            sep = text[i++];
        }
        if (fields < 2) return false;
        if (fields == 2) {
            p.day = f[0];
            p.month = f[1];
            p.year = currentYear();
        } else if (w[0] >= 3) {
            p.year = f[0];
            p.month = f[1];
            p.day = f[2];
        } else {
            p.day = f[0];
            p.month = f[1];
            p.year = w[2] <= 2 ? windowYear(f[2]) : f[2];
        }
        // Day before month is the rule, so "3/4/2024" is 3 April. The two are swapped only where
        // that order is impossible: "3/25/2024" becomes 25 March.
        if (p.month > 12 && p.day <= 12) std::swap(p.month, p.day);
        if (i < n && !blank(text[i])) return false;
    }
    // Years below 100 must be stopped here because dayNumber would move them into 1930..2029. The
    // month's length is checked next by carrying: 30 February 2023 has the serial of 2 March, past
    // the bound of 1 March, and for December month 13 carries into January.
    if (p.month < 1 || p.month > 12 || p.day < 1 || p.year < 100 || p.year > 9999) return false;
    // The day must exist in that month: the serial of the 1st of the next month bounds it.
    if (dayNumber(p.year, p.month, p.day) >= dayNumber(p.year, p.month + 1, 1)) return false;
    p.hour = p.minute = p.second = 0;
    while (i < n && blank(text[i]))
        ++i;
    // The time is optional, but whatever follows the date must be one, up to the end of the text.
    if (i < n && !readTime(p)) return false;
    return TryMakeDate(p, out);
}

bool IsDateText(std::string_view text) {
    double v;
    return TryParseDateText(text, v);
}

std::string ShortDateText(double serial) {
    DateParts p;
    // A serial outside the date range gives an empty text, as in the two functions below.
    if (!TrySplitDate(serial, p)) return "";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.day, p.month, p.year);
    return buf;
}

std::string LongTimeText(double serial) {
    DateParts p;
    if (!TrySplitDate(serial, p)) return "";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return buf;
}

std::string DateTimeText(double serial) {
    DateParts p;
    if (!TrySplitDate(serial, p)) return "";
    // Judged on the parts rounded to whole seconds, so a serial within half a second of midnight
    // counts as midnight.
    bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0;
    bool dayZero = p.year == 1899 && p.month == 12 && p.day == 30;
    // Tested before midnight, so serial 0 shows as "00:00:00" rather than as a date. Serial 1.25
    // shows both parts, "31/12/1899 06:00:00".
    if (dayZero) return LongTimeText(serial);
    if (midnight) return ShortDateText(serial);
    return ShortDateText(serial) + " " + LongTimeText(serial);
}

} // namespace platform
