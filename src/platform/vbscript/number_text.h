#pragma once
// The number and date conversions of the VB runtime that the script engine needs, kept free of the
// engine's own types so that other code can share them: half-to-even rounding, the general text
// form of a Double (15 significant digits), reading a number in the locale's form, and date
// serials (day 0 = 30 December 1899, the fraction is the time of day).
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::vbscript {

// Nearest integer, halves to the even neighbour (CInt, CLng and every implicit integer conversion).
double roundHalfEven(double x);

// The general text form: up to 15 significant digits, exponent form "1E+15" / "1E-05" outside
// 1E-04 .. 1E+15, the given decimal separator, no "-0".
std::string doubleToText(double value, char decimalSeparator);
// The same for a Single (7 significant digits).
std::string singleToText(float value, char decimalSeparator);
// Currency is a count of ten-thousandths; written with up to four decimals.
std::string currencyToText(std::int64_t scaled, char decimalSeparator);

enum class ParseResult { Ok, NotNumeric, Overflow };
// Reads a number written in the locale's form: blanks around it, a sign, digits with the other of
// "." and "," as an optional thousands separator, the decimal separator, an exponent (E or D), or
// the &H / &O prefixes for hexadecimal and octal.
ParseResult textToDouble(std::string_view text, char decimalSeparator, double& out);

// Date serials.
constexpr double kMinDateSerial = -657434.0;     // 1 January 100
constexpr double kMaxDateSerial = 2958465.99999; // 31 December 9999, 23:59:59
bool dateSerialFromParts(int year, int month, int day, double& serial);
void datePartsFromSerial(double serial, int& year, int& month, int& day, int& hour, int& minute, int& second);
// "M/D/YYYY", "h:mm:ss AM" or both, as the runtime writes a Date as text.
std::string dateToText(double serial);
// Reads "M/D/YYYY", "YYYY-MM-DD", a time "h:mm[:ss] [AM|PM]" or a date and a time.
bool textToDate(std::string_view text, double& serial);

} // namespace platform::vbscript
