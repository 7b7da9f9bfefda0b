#pragma once
// Internal to the VB runtime files: a Double as the decimal digits that VB's number-to-text
// conversions work from (15 significant digits, correctly rounded from the binary value).
#include <string>

namespace platform::vbdetail {

struct Decimal15 {
    bool negative = false; // sign of the value (also for -0)
    bool zero = true;      // value is 0: digits empty
    std::string digits;    // 15 digits, the first one not 0, trailing zeros kept
    int exponent = 0;      // value = d.dddd... x 10^exponent
};

// Requires a finite value.
Decimal15 ToDecimal15(double value);

// "1.#INF", "-1.#INF" or "-1.#IND" for values that have no digits.
std::string NonFiniteText(double value);

} // namespace platform::vbdetail
