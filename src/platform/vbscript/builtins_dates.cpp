// Date and time functions over the shared date serials (day 0 = 30 December 1899, the time of day
// in the fraction; a negative serial's fraction still counts forwards from that day's midnight).
#include "platform/vb_dates.h"
#include "platform/vb_runtime.h"
#include "platform/vbscript/builtin_support.h"
#include "platform/vbscript/builtins.h"
#include "platform/vbscript/number_text.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

namespace platform::vbscript {

namespace {

// Turns date serials into calendar parts, text and new serials for the script's date functions. A
// handler checks and converts its arguments, splits the serial with momentOf into a day number and
// a time of day, and works on those whole numbers. DateAdd goes back to a serial through serialOf,
// which undoes the backward-looking fractions of dates before day 0. Text output runs through
// formatDate, which resolves named formats first and then walks the picture token by token. No
// state is kept between calls, and addDateBuiltins must fill the table before scripts can find
// these names.
const char* const kWeekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

// Division rounding down instead of towards zero, for a positive b. Days before day 0 have
// negative numbers, and plain division would put both sides of zero in one bucket: -1 / 7 is 0,
// while floorDiv(-1, 7) is -1 and floorDiv(-8, 7) is -2.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((b - 1 - a) / b);
}

// A date split into its calendar day's serial and the seconds of its time of day.
struct Moment {
    // The time fields here and the separate day are what seconds() reads; DateAdd replaces day
    // alone, after which the year, month and day in parts no longer describe the moment.
    DateParts parts;
    std::int64_t day = 0;
    // Seconds on a continuous line through day 0, so differences and sums need no care about sign.
    // 18:00 on day -1 is -86400 + 64800 = -21600, six hours before day 0.
    std::int64_t seconds() const {
        return day * 86400 + parts.hour * 3600 + parts.minute * 60 + parts.second;
    }
};

// Splits a serial, raising Overflow when it is no valid date. The day number is rebuilt from the
// calendar parts instead of being cut from the serial, so day and parts describe the same date.
Moment momentOf(double serial) {
    Moment m;
    if (!TrySplitDate(serial, m.parts)) raise(err::Overflow);
    double day = 0;
    TryDateSerial(m.parts.year, m.parts.month, m.parts.day, day);
    m.day = static_cast<std::int64_t>(day);
    return m;
}

// A calendar day and the seconds of its time of day as a serial; "Invalid procedure call" outside
// the valid dates.
double serialOf(std::int64_t totalSeconds) {
    // Rounding down leaves a time of day from 0 to 86399 seconds even for negative totals: -21600
    // gives day -1 and 64800 seconds.
    std::int64_t day = floorDiv(totalSeconds, 86400);
    double t = static_cast<double>(totalSeconds - day * 86400) / 86400.0;
    // Before day 0 the time is subtracted, because the fraction's size counts forwards from
    // midnight while the serial itself is negative. Day -1 at 18:00 becomes -1.75, where adding
    // would give -0.25, another moment.
    double serial = day >= 0 ? static_cast<double>(day) + t : static_cast<double>(day) - t;
    if (!inDateRange(serial)) raise(err::InvalidCall);
    return serial;
}

double dateArg(const Arguments& a, std::size_t i) {
    return toDate(a.at(i), a.decimalSeparator());
}

// First day of the week: 0 (the system's, Sunday) or 1 (Sunday) .. 7 (Saturday).
int firstDayArg(const Arguments& a, std::size_t i) {
    std::int32_t d = longArg(a, i, 1);
    if (d < 0 || d > 7) raise(err::InvalidCall);
    return d == 0 ? 1 : d;
}

// The distance between the first of this month and the first of the next: February 2024 is 45352 -
// 45323 = 29. December asks for month 13, so this depends on TryDateSerial carrying the month into
// the next year.
int daysInMonth(int year, int month) {
    double first = 0, next = 0;
    TryDateSerial(year, month, 1, first);
    TryDateSerial(year, month + 1, 1, next);
    return static_cast<int>(next - first);
}

// Weekday of a day serial relative to a first day of the week (1 .. 7).
int weekdayFrom(std::int64_t day, int firstDay) {
    int w = Weekday(static_cast<double>(day)); // 1 = Sunday
    // Adding 7 before the remainder avoids a negative operand. With Monday (2) as first day,
    // Monday gives 0 + 1 = 1 and Sunday gives (1 - 2 + 7) % 7 + 1 = 7.
    return (w - firstDay + 7) % 7 + 1;
}

// Week of the year: week 1 holds 1 January (rule 1), is the first with four days of the year
// (rule 2) or the first full week (rule 3).
int weekOfYear(const Moment& m, int firstDay, int rule) {
    // Tries the date's own year, then the year before, since under rules 2 and 3 the first days of
    // January can belong to the old year's last week. With Monday first and rule 2, 1 January 2021
    // (a Friday) lies before week 1, which starts on the 4th; counted from 30 December 2019 it is
    // 368 days on, so week 368 / 7 + 1 = 53.
    for (int year = m.parts.year; year >= m.parts.year - 1; --year) {
        double jan1Serial = 0;
        if (!TryDateSerial(year, 1, 1, jan1Serial)) return 1;
        auto jan1 = static_cast<std::int64_t>(jan1Serial);
        // Start of the week that contains 1 January, possibly in the old year. This is week 1 as
        // it stands under rule 1.
        std::int64_t weekStart = jan1 - (weekdayFrom(jan1, firstDay) - 1);
        std::int64_t week1 = weekStart;
        // More than three days of that week before 1 January leave fewer than four in the new
        // year, so week 1 is the next one.
        if (rule == 2 && jan1 - weekStart > 3) week1 += 7;
        // The week is full when 1 January is itself the first day of the week; otherwise week 1
        // starts seven days later.
        if (rule == 3 && jan1 != weekStart) week1 += 7;
        // The second test accepts the previous year without comparing, which ends the search
        // there.
        if (m.day >= week1 || year < m.parts.year) return static_cast<int>(floorDiv(m.day - week1, 7) + 1);
    }
    return 1;
}

// Computes DatePart's answer for a lower-case interval code. Note that "m" is the month and "n"
// the minute. The first day matters for "w" and "ww", the rule for "ww" alone, and an unknown code
// raises InvalidCall.
int intervalPart(const std::string& interval, const Moment& m, int firstDay, int rule) {
    const DateParts& p = m.parts;
    if (interval == "yyyy") return p.year;
    // Whole-number division groups the months in threes: August gives 7 / 3 + 1 = 3.
    if (interval == "q") return (p.month - 1) / 3 + 1;
    if (interval == "m") return p.month;
    if (interval == "y") {
        double jan1 = 0;
        TryDateSerial(p.year, 1, 1, jan1);
        // Day of the year counted from 1, so 1 February is 31 + 1 = 32.
        return static_cast<int>(m.day - static_cast<std::int64_t>(jan1)) + 1;
    }
    if (interval == "d") return p.day;
    if (interval == "w") return weekdayFrom(m.day, firstDay);
    if (interval == "ww") return weekOfYear(m, firstDay, rule);
    if (interval == "h") return p.hour;
    if (interval == "n") return p.minute;
    if (interval == "s") return p.second;
    raise(err::InvalidCall);
}

// Lower-cased here because the interval comparisons are exact; "YYYY" and "yyyy" are thus the same
// interval.
std::string intervalArg(const Arguments& a) {
    return toLowerAscii(textArg(a, 0));
}

std::string twoDigits(int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

// Resolves a whole picture that is a format name, given in lower case. The flag tells the caller
// whether a name matched, so the empty text returned otherwise isn't taken for a result. Several
// names call back into formatDate with a plain picture; that picture must not be a name itself, or
// the two would call each other without end.
std::string namedDateFormat(double serial, const std::string& lower, bool& named) {
    named = true;
    if (lower == "general date" || lower == "c") return DateTimeText(serial);
    if (lower == "short date") return ShortDateText(serial);
    if (lower == "long date") return formatDate(serial, "dd mmmm yyyy");
    if (lower == "medium date") return formatDate(serial, "dd-mmm-yy");
    if (lower == "long time") return LongTimeText(serial);
    if (lower == "medium time") return formatDate(serial, "hh:nn AM/PM");
    if (lower == "short time") return formatDate(serial, "hh:nn");
    named = false;
    return {};
}

} // namespace

// Tells a date picture from a number picture: it needs at least one date letter outside quotes and
// escapes, and a digit placeholder outside them rules it out at once. "dd/mm" is true, "0.00" is
// false, and "\d" is false because the letter is escaped.
bool isDatePicture(const std::string& picture) {
    bool letters = false;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(picture[i])));
        if (c == '"') {
            // Jumps to the closing quote so that letters and placeholders in literal text don't
            // count. An unclosed quote makes the rest literal, and what was found before it
            // decides.
            i = picture.find('"', i + 1);
            if (i == std::string::npos) break;
        } else if (c == '\\') {
            ++i;
        } else if (c == '0' || c == '#') {
            return false;
        } else if (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 'n' || c == 's') {
            letters = true;
        }
    }
    return letters;
}

// Renders a serial by a picture. An empty picture gives the general date text and a format name is
// handled whole; anything else is read left to right as runs of one letter, whose length picks the
// form. Letters match in any case, and a serial that can't be split raises Overflow.
std::string formatDate(double serial, const std::string& picture) {
    if (picture.empty()) return DateTimeText(serial);
    bool named;
    std::string text = namedDateFormat(serial, toLowerAscii(picture), named);
    if (named) return text;
    Moment m = momentOf(serial);
    const DateParts& p = m.parts;
    // A 12-hour clock when the picture has an AM/PM marker.
    std::string lowerPicture = toLowerAscii(picture);
    // The whole picture is searched before output starts, because the marker usually follows the
    // hour it affects.
    bool twelve =
        lowerPicture.find("am/pm") != std::string::npos || lowerPicture.find("a/p") != std::string::npos;
    // Hours 0 and 12 both show as 12 on the 12-hour clock, and 13 shows as 1.
    int hour = twelve ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
    std::string out;
    // Quoted text, escaped characters and AM/PM markers leave this set as well, since they skip
    // the date tokens that clear it.
    bool afterHour = false; // "m" right after an hour token means minutes
    const std::size_t n = picture.size();
    for (std::size_t i = 0; i < n;) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(picture[i])));
        // Length of the run of the same letter, ignoring case, so "Dd" is one two-letter day
        // token.
        std::size_t run = 1;
        while (i + run < n && std::tolower(static_cast<unsigned char>(picture[i + run])) == c)
            ++run;
        if (c == '"') {
            std::size_t end = picture.find('"', i + 1);
            // An unclosed quote takes the rest of the picture as literal text.
            if (end == std::string::npos) end = n;
            out.append(picture, i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == '\\') {
            // The escaped character is copied as it stands; a backslash at the very end adds
            // nothing.
            if (i + 1 < n) out += picture[i + 1];
            i += 2;
            continue;
        }
        // The markers must be tested before the switch, which would otherwise copy the "a" as a
        // separator and read the "m" as a month. Morning copies the picture's own letters;
        // afternoon takes its case from the first one.
        if (lowerPicture.compare(i, 5, "am/pm") == 0) {
            out += p.hour < 12 ? picture.substr(i, 2)
                               : (std::isupper(static_cast<unsigned char>(picture[i])) ? "PM" : "pm");
            i += 5;
            continue;
        }
        if (lowerPicture.compare(i, 3, "a/p") == 0) {
            out +=
                p.hour < 12 ? picture[i] : (std::isupper(static_cast<unsigned char>(picture[i])) ? 'P' : 'p');
            i += 3;
            continue;
        }
        switch (c) {
        case 'd':
            // One or two letters give the day number, three the weekday's first three letters,
            // four or more its full name.
            if (run == 1)
                out += std::to_string(p.day);
            else if (run == 2)
                out += twoDigits(p.day);
            else if (run == 3)
                out += std::string(kWeekdays[Weekday(static_cast<double>(m.day)) - 1], 3);
            else
                out += kWeekdays[Weekday(static_cast<double>(m.day)) - 1];
            afterHour = false;
            break;
        case 'm':
            // Minutes need an hour token before them and at most two letters; "mmm" stays a month
            // name even after an hour. Using up the flag below makes the second "mm" in "hh:mm mm"
            // the month.
            if (afterHour && run <= 2) {
                out += run == 1 ? std::to_string(p.minute) : twoDigits(p.minute);
            } else if (run == 1) {
                out += std::to_string(p.month);
            } else if (run == 2) {
                out += twoDigits(p.month);
            } else if (run == 3) {
                out += std::string(MonthNameText(p.month), 3);
            } else {
                out += MonthNameText(p.month);
            }
            afterHour = false;
            break;
        case 'y':
            if (run <= 2)
                out += twoDigits(p.year % 100);
            else
                out += std::to_string(p.year);
            afterHour = false;
            break;
        case 'h':
            out += run == 1 ? std::to_string(hour) : twoDigits(hour);
            afterHour = true;
            break;
        case 'n':
            out += run == 1 ? std::to_string(p.minute) : twoDigits(p.minute);
            afterHour = false;
            break;
        case 's':
            out += run == 1 ? std::to_string(p.second) : twoDigits(p.second);
            afterHour = false;
            break;
        default:
            // The run is copied from the original picture, not the lowered character, so literal
            // letters keep their case.
            out.append(picture, i, run);
            i += run;
            continue; // separators keep an hour's claim on a following "m" ("hh:mm")
        }
        i += run;
    }
    return out;
}

// Registers the date functions with their argument limits, then the constants. The handlers
// capture nothing, which they must not, because BuiltinFunction is a plain function pointer.
void addDateBuiltins(BuiltinTable& t) {
    addBuiltin(t, "Now", 0, 0, [](Runtime&, Arguments&) { return Variant::date(Now()); });
    addBuiltin(t, "Date", 0, 0, [](Runtime&, Arguments&) { return Variant::date(Today()); });
    addBuiltin(t, "Time", 0, 0, [](Runtime&, Arguments&) { return Variant::date(Now() - Today()); });
    addBuiltin(t, "Timer", 0, 0, [](Runtime&, Arguments&) {
        auto now = std::chrono::system_clock::now();
        std::time_t secs = std::chrono::system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&secs, &local);
        // Taken from the same clock reading as the whole seconds, so the two can't straddle a
        // second's change. Dividing by 10 in whole numbers below cuts to hundredths: 987 ms adds
        // 0.98.
        auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        double seconds =
            local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + static_cast<double>(ms / 10) / 100.0;
        return Variant::single(static_cast<float>(seconds));
    });

    addBuiltin(t, "DateSerial", 3, 3, [](Runtime&, Arguments& a) {
        std::int16_t y = toInteger(a.at(0), a.decimalSeparator()),
                     m = toInteger(a.at(1), a.decimalSeparator()),
                     d = toInteger(a.at(2), a.decimalSeparator());
        double serial = 0;
        if (!TryDateSerial(y, m, d, serial)) raise(err::InvalidCall);
        return Variant::date(serial);
    });
    addBuiltin(t, "TimeSerial", 3, 3, [](Runtime&, Arguments& a) {
        std::int16_t h = toInteger(a.at(0), a.decimalSeparator()),
                     m = toInteger(a.at(1), a.decimalSeparator()),
                     s = toInteger(a.at(2), a.decimalSeparator());
        double serial = TimeSerial(h, m, s);
        if (!inDateRange(serial)) raise(err::InvalidCall);
        return Variant::date(serial);
    });
    addBuiltin(t, "DateValue", 1, 1, [](Runtime&, Arguments& a) {
        const Variant& v = a.at(0);
        if (v.isNull()) return Variant::null();
        double serial = 0;
        // Text goes straight to the date parser, and text it can't read is a type mismatch; other
        // values take the general conversion below.
        if (v.isString() && !TryParseDateText(v.s, serial)) raise(err::TypeMismatch);
        if (!v.isString()) serial = dateArg(a, 0);
        // Cutting towards zero removes the time on both sides of day 0: -1.75 is day -1, where
        // rounding down would give day -2.
        return Variant::date(std::trunc(serial));
    });
    addBuiltin(t, "TimeValue", 1, 1, [](Runtime&, Arguments& a) {
        const Variant& v = a.at(0);
        if (v.isNull()) return Variant::null();
        double serial = 0;
        if (v.isString() && !TryParseDateText(v.s, serial)) raise(err::TypeMismatch);
        if (!v.isString()) serial = dateArg(a, 0);
        // The size of the fraction is the time of day even for a negative serial: -1.75 gives
        // 0.75, which is 18:00.
        return Variant::date(std::fabs(serial - std::trunc(serial)));
    });

    // Parts of a date; Null gives Null.
    addBuiltin(t, "Year", 1, 1, [](Runtime&, Arguments& a) {
        if (a.at(0).isNull()) return Variant::null();
        return Variant::integer(static_cast<std::int16_t>(momentOf(dateArg(a, 0)).parts.year));
    });
    addBuiltin(t, "Month", 1, 1, [](Runtime&, Arguments& a) {
        if (a.at(0).isNull()) return Variant::null();
        return Variant::integer(static_cast<std::int16_t>(momentOf(dateArg(a, 0)).parts.month));
    });
    addBuiltin(t, "Day", 1, 1, [](Runtime&, Arguments& a) {
        if (a.at(0).isNull()) return Variant::null();
        return Variant::integer(static_cast<std::int16_t>(momentOf(dateArg(a, 0)).parts.day));
    });
    addBuiltin(t, "Hour", 1, 1, [](Runtime&, Arguments& a) {
        if (a.at(0).isNull()) return Variant::null();
        return Variant::integer(static_cast<std::int16_t>(momentOf(dateArg(a, 0)).parts.hour));
    });
    addBuiltin(t, "Minute", 1, 1, [](Runtime&, Arguments& a) {
        if (a.at(0).isNull()) return Variant::null();
        return Variant::integer(static_cast<std::int16_t>(momentOf(dateArg(a, 0)).parts.minute));
    });
    addBuiltin(t, "Second", 1, 1, [](Runtime&, Arguments& a) {
        if (a.at(0).isNull()) return Variant::null();
        return Variant::integer(static_cast<std::int16_t>(momentOf(dateArg(a, 0)).parts.second));
    });
    addBuiltin(t, "Weekday", 1, 2, [](Runtime&, Arguments& a) {
        // Checked before the Null test, so a first day outside 0 to 7 is an error even when the
        // date is Null.
        int firstDay = firstDayArg(a, 1);
        if (a.at(0).isNull()) return Variant::null();
        return Variant::integer(
            static_cast<std::int16_t>(weekdayFrom(momentOf(dateArg(a, 0)).day, firstDay)));
    });
    addBuiltin(t, "WeekdayName", 1, 3, [](Runtime&, Arguments& a) {
        std::int32_t w = longArg(a, 0);
        bool abbreviate = a.isMissing(1) ? false : toBool(a.at(1), a.decimalSeparator());
        int firstDay = firstDayArg(a, 2);
        if (w < 1 || w > 7) raise(err::InvalidCall);
        // Shifts the position by the first day and wraps round: with Monday (2) first, 1 gives
        // index 1, Monday, and 7 gives index 7 % 7 = 0, Sunday.
        std::string name = kWeekdays[(w - 1 + firstDay - 1) % 7];
        return Variant::string(abbreviate ? name.substr(0, 3) : name);
    });
    addBuiltin(t, "MonthName", 1, 2, [](Runtime&, Arguments& a) {
        std::int32_t m = longArg(a, 0);
        bool abbreviate = a.isMissing(1) ? false : toBool(a.at(1), a.decimalSeparator());
        if (m < 1 || m > 12) raise(err::InvalidCall);
        std::string name = MonthNameText(m);
        return Variant::string(abbreviate ? name.substr(0, 3) : name);
    });

    // DateAdd(interval, number, date): months and years keep the day, clamped to the month's end.
    addBuiltin(t, "DateAdd", 3, 3, [](Runtime&, Arguments& a) {
        std::string interval = intervalArg(a);
        // Widened to 64 bits so the products below can't overflow, even for the largest Long times
        // seven days of seconds.
        std::int64_t n = longArg(a, 1);
        // Null is returned before the interval is looked at, so an unknown interval with a Null
        // date gives Null, not an error.
        if (a.at(2).isNull()) return Variant::null();
        Moment m = momentOf(dateArg(a, 2));
        // An interval becomes either months, whose lengths vary, or a fixed number of seconds; the
        // other stays 0. "y", "d" and "w" all add single days.
        std::int64_t months = 0, seconds = 0;
        if (interval == "yyyy")
            months = 12 * n;
        else if (interval == "q")
            months = 3 * n;
        else if (interval == "m")
            months = n;
        else if (interval == "y" || interval == "d" || interval == "w")
            seconds = 86400 * n;
        else if (interval == "ww")
            seconds = 7 * 86400 * n;
        else if (interval == "h")
            seconds = 3600 * n;
        else if (interval == "n")
            seconds = 60 * n;
        else if (interval == "s")
            seconds = n;
        else
            raise(err::InvalidCall);
        if (months != 0) {
            // Months counted from year 0, with January as 0. One month after 31 January 2024 is
            // 24288 + 1 = 24289, which splits into year 2024 and month 2, and the day is then cut
            // to 29.
            std::int64_t index = std::int64_t{m.parts.year} * 12 + (m.parts.month - 1) + months;
            // Rounding down keeps the month within 1 to 12 when a large negative number takes the
            // index below zero.
            std::int64_t year = floorDiv(index, 12);
            int month = static_cast<int>(index - year * 12) + 1;
            // Must come before the casts to int below, since a huge number of months can give a
            // year that int can't hold.
            if (year < 100 || year > 9999) raise(err::InvalidCall);
            int day = std::min(m.parts.day, daysInMonth(static_cast<int>(year), month));
            double serial = 0;
            TryDateSerial(static_cast<int>(year), month, day, serial);
            m.day = static_cast<std::int64_t>(serial);
        }
        // The time of day survives a month step, because seconds() combines the new day with the
        // old hour, minute and second. serialOf refuses a result outside the valid dates.
        return Variant::date(serialOf(m.seconds() + seconds));
    });
    // DateDiff(interval, date1, date2[, first day of week[, first week of year]]): the number of
    // interval boundaries between the two dates (date2 later gives a positive count).
    addBuiltin(t, "DateDiff", 3, 5, [](Runtime&, Arguments& a) {
        std::string interval = intervalArg(a);
        int firstDay = firstDayArg(a, 3);
        if (a.at(1).isNull() || a.at(2).isNull()) return Variant::null();
        Moment x = momentOf(dateArg(a, 1)), y = momentOf(dateArg(a, 2));
        // Most intervals number the periods on both sides and subtract, so 10:59 to 11:00 is one
        // hour and 31 December to 1 January one year. "w" differs: it counts whole spans of seven
        // days, so 13 days give 1. "ww" counts starts of weeks: day 1 was a Sunday, so (day -
        // firstDay) reaches a multiple of 7 on the chosen first day, and Saturday 7 to Sunday 8
        // gives 1 - 0 = 1.
        std::int64_t r;
        if (interval == "yyyy")
            r = y.parts.year - x.parts.year;
        else if (interval == "q")
            r = (y.parts.year * 4 + (y.parts.month - 1) / 3) - (x.parts.year * 4 + (x.parts.month - 1) / 3);
        else if (interval == "m")
            r = (y.parts.year * 12 + y.parts.month) - (x.parts.year * 12 + x.parts.month);
        else if (interval == "y" || interval == "d")
            r = y.day - x.day;
        else if (interval == "w")
            r = (y.day - x.day) / 7;
        else if (interval == "ww")
            r = floorDiv(y.day - firstDay, 7) - floorDiv(x.day - firstDay, 7);
        else if (interval == "h")
            r = floorDiv(y.seconds(), 3600) - floorDiv(x.seconds(), 3600);
        else if (interval == "n")
            r = floorDiv(y.seconds(), 60) - floorDiv(x.seconds(), 60);
        else if (interval == "s")
            r = y.seconds() - x.seconds();
        else
            raise(err::InvalidCall);
        // The result is a Long, and seconds outgrow it after about 68 years, so "s" from 1900 to
        // 2024 raises Overflow.
        if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
            raise(err::Overflow);
        return Variant::longValue(static_cast<std::int32_t>(r));
    });
    addBuiltin(t, "DatePart", 2, 4, [](Runtime&, Arguments& a) {
        std::string interval = intervalArg(a);
        int firstDay = firstDayArg(a, 2);
        std::int32_t rule = longArg(a, 3, 1);
        if (rule < 0 || rule > 3) raise(err::InvalidCall);
        // 0 asks for the system's rule, which is taken as the week holding 1 January.
        if (rule == 0) rule = 1;
        if (a.at(1).isNull()) return Variant::null();
        Moment m = momentOf(dateArg(a, 1));
        return Variant::integer(static_cast<std::int16_t>(intervalPart(interval, m, firstDay, rule)));
    });

    // FormatDateTime(date[, form]): 0 general, 1 long date, 2 short date, 3 long time, 4 short time.
    addBuiltin(t, "FormatDateTime", 1, 2, [](Runtime&, Arguments& a) {
        double serial = dateArg(a, 0);
        // The order is the contract: the form number is the index, and vbGeneralDate to
        // vbShortTime below carry the same numbers. The names are resolved by namedDateFormat, so
        // they must stay names it knows.
        static const char* const forms[] = {"General Date", "Long Date", "Short Date", "Long Time",
                                            "Short Time"};
        std::int32_t form = longArg(a, 1, 0);
        if (form < 0 || form > 4) raise(err::InvalidCall);
        return Variant::string(formatDate(serial, forms[form]));
    });

    // The values are what the functions above test for: weekdays follow Sunday = 1 as in
    // weekdayFrom, the two system constants are the 0 that firstDayArg and DatePart turn into 1,
    // and the first-week constants are weekOfYear's rules.
    const std::pair<const char*, std::int32_t> constants[] = {
        {"vbSunday", 1},      {"vbMonday", 2},    {"vbTuesday", 3},       {"vbWednesday", 4},
        {"vbThursday", 5},    {"vbFriday", 6},    {"vbSaturday", 7},      {"vbUseSystemDayOfWeek", 0},
        {"vbUseSystem", 0},   {"vbFirstJan1", 1}, {"vbFirstFourDays", 2}, {"vbFirstFullWeek", 3},
        {"vbGeneralDate", 0}, {"vbLongDate", 1},  {"vbShortDate", 2},     {"vbLongTime", 3},
        {"vbShortTime", 4},
    };
    for (const auto& [name, value] : constants)
        addConstant(t, name, Variant::longValue(value));
}

} // namespace platform::vbscript
