#pragma once
// VB date serials: a date and time is a Double counting days from day 0 = 30 Dec 1899, the time of
// day in the fraction. A negative serial counts whole days back from day 0 and its fraction is still
// the time of day *forwards* from that day's midnight: -1.25 is 29 Dec 1899 06:00, and -0.5 is
// 30 Dec 1899 12:00 like 0.5. Valid dates run from 1 Jan 100 (-657434) to 31 Dec 9999 (2958465).
#include <string>
#include <string_view>

namespace platform {

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

constexpr double kFirstDateSerial = -657434; // 1 Jan 100
constexpr double kLastDateSerial = 2958465;  // 31 Dec 9999

// DateSerial: the day's serial. Months and days outside their range carry over (month 13 is January
// of the next year, day 0 the last day of the previous month); years 0..29 mean 2000..2029 and
// 30..99 mean 1930..1999, as VB reads them. False (out = 0) outside the valid dates.
bool TryDateSerial(int year, int month, int day, double& out);
// The time of day as a fraction of a day; hours, minutes and seconds carry over (25:00 is 1 day and
// 1 hour). Negative totals go back from day 0 by the negative-serial rule above.
double TimeSerial(int hour, int minute, int second);
// Date and time together (the serial of that day plus its time of day, by the rule above).
bool TryMakeDate(const DateParts& parts, double& out);

// Splits a serial into its parts; the time is rounded to the nearest second (23:59:59.6 is the next
// day's 00:00:00). False (parts left at day 0) outside the valid dates or for NaN.
bool TrySplitDate(double serial, DateParts& parts);
// Weekday of a serial: 1 = Sunday .. 7 = Saturday (VB's default first day of the week).
int Weekday(double serial);

// Now: the local date and time as a serial (whole seconds). Today: the local date (VB's Date).
double Now();
double Today();

// A valid date in the system's text form (CDate/IsDate of a date text): day, month and year
// separated by "/", "-" or "." (the same one twice), or year first when the first field has 3 or 4
// digits ("2020-03-15"); day and month only means this year; a month above 12 with a day of 12 or
// less is read month first, as VB does. The month may be written as its English name or the name's
// first three letters, any case, with the day and year around it and blanks, commas, "-", "/" or
// "." between ("5 March 2024", "March 5, 2024", "05-Mar-24"); a number of three or more digits or
// above 31 is then the year, and a month with a year alone is its first day. Two-digit years as in
// TryDateSerial. An optional time "h:mm" or "h:mm:ss", with an optional "AM"/"PM", may follow after
// a blank; a time alone is that time on day 0. Blanks around the text are ignored. The date must
// exist (31/04/2020 is no date).
bool TryParseDateText(std::string_view text, double& out);
bool IsDateText(std::string_view text);
// The English name of month 1..12 ("" for another number), and the month of a name or of its
// first three letters in any case (0 for another word).
const char* MonthNameText(int month);
int MonthOfName(std::string_view word);
// The system's short date form of a serial: "dd/mm/yyyy"; "" outside the valid dates.
std::string ShortDateText(double serial);
// The system's long time form: "hh:mm:ss" (24 hours); "" outside the valid dates.
std::string LongTimeText(double serial);
// A date value as text (CStr of a date): the short date, then the long time when the time of day is
// not midnight; on day 0 the time alone ("00:00:00" for 0 itself).
std::string DateTimeText(double serial);

} // namespace platform
