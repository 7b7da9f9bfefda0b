#pragma once
// VB runtime behaviour that many parts of the system rely on: the locale's decimal separator,
// rounding half to even (every "nearest" and every Integer/Long conversion), Format-style pictures
// with rounding half away from zero, the general Double-to-text form, a Val-like parse and the
// locale-aware number conversion. Date serials are in "platform/vb_dates.h".
//
// Every number text is computed from the value rounded to 15 significant digits first, the
// precision of VB's number-to-text conversions: 0.1 + 0.2 reads "0.3", and 2.675 (binary
// 2.67499999...) formats as "2.68" under "0.00" as it does in VB.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The locale's decimal separator: the second character of the text form of 5.5 ("." or ",").
// A provider, so tests can run the number suites under both.
char DecimalSeparator();
void SetDecimalSeparator(char separator);
// The digit-group separator that goes with it: "." beside a decimal comma, else ",".
char ThousandsSeparator();

// Rounds to the nearest integer, halves to the even neighbour (VB's CInt/CLng and "\" operands).
double RoundHalfEven(double x);
// CLng: half-even rounding into a 32-bit Long; false from the checked form when out of range.
std::int32_t ToLong(double x);
bool TryToLong(double x, std::int32_t& out);
// CInt: half-even rounding into a 16-bit Integer.
std::int16_t ToInteger(double x);
bool TryToInteger(double x, std::int16_t& out);

// ---- Format pictures -------------------------------------------------------------------------
// Format(value, picture) for number pictures. Rounds half away from zero at the last digit the
// picture shows (0.125 under "0.00" is "0.13").
//   "0"  a digit always written (leading/trailing zeros pad); "#" a digit written only when
//        significant. In the integer part the digit count is at least the number of placeholders
//        from the first "0" on ("0#" writes "05"); digits beyond the placeholders go to the first one.
//        A value that rounds to zero under an integer part of "#" only writes no digit ("#,#" of 0
//        is empty).
//   "."  the decimal separator, written whenever the picture has one ("0#.#####" of 45 is "45.").
//   ","  between digit placeholders of the integer part: group the integer digits by thousands;
//        directly left of the decimal point (or ending the integer part): divide by 1000 each.
//   "%"  multiplies by 100 and is written.
//   "E+" / "E-" (or "e+"/"e-") followed by digit placeholders: scientific form; "+" writes the
//        exponent's sign always, "-" only when negative ("0.00E+00" of 12345 is "1.23E+04").
//   "\c" writes c; "text" in double quotes is written as it stands; any other character is written.
//   ";" separates sections: positive;negative;zero. A negative section writes no minus sign of
//        its own; an empty section falls back to the first.
// A negative value writes "-" in front (also when it rounds to zero, as VB does: "-0.00").
// Infinity and NaN come out in the general form (GeneralNumberText).
std::string FormatNumber(double value, std::string_view picture);    // locale's separators
std::string FormatNumberDot(double value, std::string_view picture); // "." and "," always (exchange files)
// A value formatted with a picture and read back as a number: the value rounded as the picture
// shows it ("###,###,###,##0.#########" rounds to nine decimals, "0#.#####" to five). Digit groups
// are dropped and the locale plays no part; a text without digits (0 under "#,#") reads as 0.
double FormatReadBack(double value, std::string_view picture);

// ---- General Double-to-text ------------------------------------------------------------------
// CStr of a Double, `GeneralNumberText`: at most 15 significant digits, no trailing zeros, no digit
// groups; exponent form from 1E+15 up and below 0.0001 ("1E+20", "1.5E-05", at least two exponent
// digits); the locale's decimal separator. 0.1 + 0.2 gives "0.3".
std::string GeneralNumberText(double value);
// The same with "." whatever the locale (Str without its leading blank; exchange files).
std::string GeneralNumberTextDot(double value);
// The same with the given decimal separator.
std::string GeneralNumberText(double value, char decimalPoint);

// ---- Parsing ---------------------------------------------------------------------------------
// Val: the leading number of text. Blanks, tabs and line feeds are skipped wherever they occur
// ("1 2 3" is 123); an optional sign, digits, "." as the only decimal separator and an exponent
// E/e/D/d with optional sign; reading stops at the first character that cannot continue the number.
// "&H" (hex) and "&O" (octal) prefixes read an integer that, as in VB, is a 16-bit Integer up to
// FFFF and a 32-bit Long up to FFFFFFFF ("&HFFFF" is -1). No digit, a number beyond the Double
// range or an "&H" integer beyond FFFFFFFF gives 0 (VB stops with an overflow there).
double Val(std::string_view text);
// The same with another decimal point character (the locale's, where text uses it).
double Val(std::string_view text, char decimalPoint);

// CDbl of a text in the locale: the whole text (blanks, tabs, CR, LF trimmed at both ends) must be
// an optional sign, digits with optional digit-group separators after the first digit, an optional
// decimal separator (the locale's) with digits, and an optional exponent; or an "&H"/"&O" integer.
// At least one digit. False (out = 0) for anything else or beyond the Double range.
bool TryParseLocaleNumber(std::string_view text, double& out);
// The same with the given decimal separator (the digit-group separator is the other of "." and
// ","), telling a text that is no number from a number beyond the Double range (or an "&H"/"&O"
// integer beyond FFFFFFFF), which VB's conversions report as an overflow.
enum class NumberParse { Ok, NotNumeric, Overflow };
NumberParse ParseLocaleNumber(std::string_view text, char decimalPoint, double& out);
// The same for a text of any length: everySlice is called after every sliceBytes bytes read (a
// caller's stop check), and the text is never copied whole.
NumberParse ParseLocaleNumber(std::string_view text, char decimalPoint, double& out,
                              const std::function<void()>& everySlice, std::size_t sliceBytes);
// IsNumeric of a text: TryParseLocaleNumber succeeds.
bool IsNumericText(std::string_view text);

// A number typed in the user's locale, or written by the system with ".": every "." becomes the
// locale's decimal separator; a text that is then a number in the locale is converted whole,
// otherwise its leading number is read (blanks, tabs and line feeds skipped anywhere; 0 when there
// is no digit). The leading number takes the locale's decimal separator as its decimal point, so a
// "." that was replaced still counts as one ("298.257223563,AUTHORITY[...]" is 298.257223563 under
// either separator).
double ParseLocaleNumberLenient(std::string_view text);

// ---- Text ------------------------------------------------------------------------------------
// Trim (both ends), LTrim (left) and RTrim (right): spaces are cut; tabs and every other character
// stay.
std::string TrimBlanks(std::string_view text, bool left = true, bool right = true);
// The text with its ASCII letters a..z in upper case and every other byte as it stands, whatever
// the locale: keywords, type words, paths and names compared without case. UTF-8 text keeps its
// multi-byte characters intact (the script engine's UCase folds those too).
std::string upperAscii(std::string_view text);

} // namespace platform
