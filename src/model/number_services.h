#pragma once
// Stateless number, text and colour-code services shared by windows and engines: minimum and
// maximum, sign forcing, tolerance tests, the character filters of numeric and date text boxes,
// the locale-aware number parse, UTF-8 checks and conversions, and the hexadecimal codes of KML,
// HTML and escaped web-map script.
//
// Text representation: a std::string holds bytes (as read from or written to files; a byte is a
// character's ANSI code). UTF-8 text is such bytes. The decoded side of the UTF-8 conversions is a
// std::u32string of Unicode code points, so every character of the code space is one element.
#include <cstdint>
#include <string>
#include <string_view>

namespace model {

double MinVal(double a, double b);
double MaxVal(double a, double b);
// sign -1: never positive; sign 1: never negative; any other sign leaves x as it is.
double ForceSign(double x, int sign);
// min(a, b) - tol <= x <= max(a, b) + tol.
bool IsBetweenTol(double x, double a, double b, double tol);
// The ranges a..b and c..d (either order) overlap once c..d is widened by tol on both sides.
bool IsRangeOverlapTol(double a, double b, double c, double d, double tol);

// text with every character removed that is not A-Z, a-z, 0-9 or "_".
std::string MakeSafeIdentifier(std::string_view text);

// The key filter of numeric text boxes: digits, "-", backspace (8) and the locale's decimal separator.
bool IsNumberKey(int keyCode);
// The characters of text that pass IsNumberKey, in order; "0" when none is left.
std::string KeepNumberChars(std::string_view text);
// The characters that pass IsNumberKey or are "/", in order; may be empty.
std::string KeepDateChars(std::string_view text);

// True when the whole text is well-formed UTF-8 (1- to 4-byte sequences; no overlong forms, no
// surrogates, nothing above U+10FFFF). Plain ASCII is UTF-8.
bool IsUtf8Text(std::string_view bytes);
// The UTF-8 bytes of a text of code points. Surrogates and values above U+10FFFF, which have no
// UTF-8 form, become U+FFFD.
std::string Utf16ToUtf8(std::u32string_view text);
// The code points of UTF-8 bytes. Each ill-formed part becomes one U+FFFD: a byte that cannot
// start a sequence, or the longest start of a sequence that is then cut short (the replacement
// practice of the Unicode standard, as Python's "replace" decoding does).
std::u32string Utf8ToUtf16(std::string_view bytes);

// The six upper-case hexadecimal digits of a colour (a Long holding red in its low byte, then
// green, then blue): "BBGGRR" for KML after its alpha pair, "RRGGBB" for HTML. Only the low 24 bits
// are used.
std::string ColorToKmlHex(std::int32_t colour);
std::string ColorToHtmlHex(std::int32_t colour);
// "0" + text when text has exactly one character, else text.
std::string PadTwoDigits(std::string_view text);
// Each byte of text as "\x" and two lower-case hexadecimal digits; with withHead the result starts
// with eval(unescape(" and with withTail it ends with ")) ; - an empty text gives "".
std::string HexEscapeScript(std::string_view text, bool withHead, bool withTail);

} // namespace model
