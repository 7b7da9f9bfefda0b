#pragma once
// Number texts with every digit they have: what a table field stores and shows of a number whose
// digits a Double (15 significant digits in its text) would lose. Parsing follows
// TryParseLocaleNumber (vb_runtime.h).
#include <string>
#include <string_view>

namespace platform {

// A number text in the locale (as TryParseLocaleNumber reads it, "&H"/"&O" aside) rounded half
// away from zero to `decimals` places and written out in full with the locale's decimal separator:
// every digit of the text, never a Double's 15, never exponent form ("9007199254740993" stays as it
// is, "1e16" is "10000000000000000"). fixed writes every one of the places (as the picture "0.00"
// does), otherwise trailing zeros after the separator are dropped. False for any other text.
bool ExactNumberText(std::string_view text, int decimals, bool fixed, std::string& out);

// True when the number text (whose value is value) has digits that a Double's 15-digit text would
// lose: more than 15 significant digits, or a size of 1E+15 and more (written in exponent form).
bool DoubleLosesDigits(std::string_view text, double value);

} // namespace platform
