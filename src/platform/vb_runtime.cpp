/*
 * Rounds and narrows Doubles as VB does, and holds the decimal separator that the lenient parse
 * works with. The Long and Integer conversions go through RoundHalfEven, each with a checked form
 * that reports failure and an unchecked one that clamps. The text helpers work byte by byte,
 * whatever the locale.
 */
#include "platform/vb_runtime.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {
char decimalSeparator = '.';
}

char DecimalSeparator() {
    return decimalSeparator;
}
void SetDecimalSeparator(char separator) {
    // Anything but a comma is stored as a point, so the group separator derived from it is never
    // the same character.
    decimalSeparator = separator == ',' ? ',' : '.';
}
char ThousandsSeparator() {
    return decimalSeparator == ',' ? '.' : ',';
}

double RoundHalfEven(double x) {
    if (!std::isfinite(x)) return x;
    double r = std::round(x); // halves away from zero
    // An exact half is halved, rounded and doubled, which lands on an even number: 2.5 gives
    // round(1.25) * 2 = 2, and 3.5 gives round(1.75) * 2 = 4.
    if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);
    return r;
}

bool TryToLong(double x, std::int32_t& out) {
    double r = RoundHalfEven(x);
    // The negated test also rejects NaN, which fails both comparisons. The range applies after
    // rounding: 2147483647.5 becomes 2147483648 and fails.
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())) {
        out = 0;
        return false;
    }
    out = static_cast<std::int32_t>(r);
    return true;
}

std::int32_t ToLong(double x) {
    std::int32_t v;
    if (!TryToLong(x, v)) {
        double r = RoundHalfEven(x);
        v = r > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
        // NaN is not greater than 0, so the line above gave it the minimum; it becomes 0 here.
        if (std::isnan(x)) v = 0;
    }
    return v;
}

bool TryToInteger(double x, std::int16_t& out) {
    double r = RoundHalfEven(x);
    if (!(r >= std::numeric_limits<std::int16_t>::min() && r <= std::numeric_limits<std::int16_t>::max())) {
        out = 0;
        return false;
    }
    out = static_cast<std::int16_t>(r);
    return true;
}

std::int16_t ToInteger(double x) {
    std::int16_t v;
    if (!TryToInteger(x, v)) {
        double r = RoundHalfEven(x);
        v = r > 0 ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int16_t>::min();
        if (std::isnan(x)) v = 0;
    }
    return v;
}

double ParseLocaleNumberLenient(std::string_view text) {
    const char point = DecimalSeparator();
    std::string s(text);
    std::replace(s.begin(), s.end(), '.', point);
    double v = 0;
    if (TryParseLocaleNumber(s, v)) return v;
    return Val(s, point);
}

std::string TrimBlanks(std::string_view text, bool left, bool right) {
    std::size_t b = 0, e = text.size();
    if (left)
        while (b < e && text[b] == ' ')
            ++b;
    // The scan stops at b, so a text of spaces only gives an empty string.
    if (right)
        while (e > b && text[e - 1] == ' ')
            --e;
    return std::string(text.substr(b, e - b));
}

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace platform
