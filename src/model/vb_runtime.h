#pragma once
// VB runtime behaviour that many parts of the system rely on: the locale's decimal separator,
// rounding half to even (every "nearest" and every Integer/Long conversion), Format-style pictures
// with rounding half away from zero, the general Double-to-text form, a Val-like parse and date
// serials (day 0 = 30 Dec 1899).
#include <cstdint>
#include <string>

namespace model {

// The locale's decimal separator: the second character of the text form of 5.5 ("." or ",").
// A provider, so tests can run the number suites under both.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// Rounds to the nearest integer, halves to the even neighbour (VB's CInt/CLng and "\" operands).
double RoundHalfEven(double x);
// CLng: half-even rounding into a 32-bit Long; false from the checked form when out of range.
std::int32_t ToLong(double x);
bool TryToLong(double x, std::int32_t& out);
// CInt: half-even rounding into a 16-bit Integer.
std::int16_t ToInteger(double x);
bool TryToInteger(double x, std::int16_t& out);

} // namespace model
