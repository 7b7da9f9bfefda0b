#pragma once
// Argument helpers shared by the groups of built-in functions.
#include "platform/vbscript/errors.h"
#include "platform/vbscript/host_object.h"

#include <string>

namespace platform::vbscript {

// The argument as text; Null raises "Invalid use of Null".
inline std::string textArg(const Arguments& a, std::size_t i, const std::string& fallback = {}) {
    if (a.isMissing(i)) return fallback;
    return toText(a.at(i), a.decimalSeparator());
}

// A whole-number argument (half-even rounding into a Long); Null raises "Invalid use of Null".
inline std::int32_t longArg(const Arguments& a, std::size_t i, std::int32_t fallback = 0) {
    if (a.isMissing(i)) return fallback;
    return toLong(a.at(i), a.decimalSeparator());
}

// The compare argument: 0 binary (the default), 1 text; anything else is an invalid call.
inline bool textCompareArg(const Arguments& a, std::size_t i) {
    std::int32_t mode = longArg(a, i, 0);
    if (mode != 0 && mode != 1) raise(err::InvalidCall);
    return mode == 1;
}

inline void requireNonNegative(std::int64_t n) {
    if (n < 0) raise(err::InvalidCall);
}

} // namespace platform::vbscript

namespace platform::vbscript {

// Format of a date value with a date picture ("dd/mm/yyyy", "hh:nn", "mmmm yyyy", ...) or one of
// the named date formats ("Short Date", "Long Time", ...).
std::string formatDate(double serial, const std::string& picture);
// True when a picture is a date picture: it has date or time letters and no digit placeholders.
bool isDatePicture(const std::string& picture);

} // namespace platform::vbscript
