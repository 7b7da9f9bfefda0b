#pragma once
// The engine's own number and date texts, beside the shared VB runtime ("platform/vb_runtime.h",
// "platform/vb_dates.h"): the Single and Currency text forms and the date literal #...#.
#include "platform/vb_runtime.h" // NumberParse

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::vbscript {

// The text form of a Single: up to 7 significant digits, otherwise as the Double form.
std::string singleToText(float value, char decimalSeparator);
// Currency is a count of ten-thousandths; written with up to four decimals.
std::string currencyToText(std::int64_t scaled, char decimalSeparator);

// A script's text read as a number, as ParseLocaleNumber reads it, with the run's stop check after
// every slice of a long text: a script busy converting a huge text stops promptly.
NumberParse parseScriptNumber(std::string_view text, char decimalSeparator, double& out);

// A date literal's text (between the "#"): month first whatever the locale ("M/D/YYYY"; a first
// field above 12 is taken as the day), or
// "YYYY-MM-DD", a time "h:mm[:ss] [AM|PM]", or a date and a time. False for a day that does not
// exist.
bool dateLiteralToSerial(std::string_view text, double& serial);

// A Date value's range: 1 January 100 00:00:00 to 31 December 9999 23:59:59 (a negative serial's
// fraction counts forwards, so the first day's times lie between -657434 and -657435).
bool inDateRange(double serial);

} // namespace platform::vbscript
