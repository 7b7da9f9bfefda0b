#include "platform/vbscript/number_text.h"

#include "platform/vb_dates.h"
#include "platform/vb_runtime.h"
#include "platform/vbscript/run_limits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace platform::vbscript {

std::string singleToText(float value, char decimalSeparator) {
    if (!std::isfinite(value) || value == 0) return GeneralNumberText(value, decimalSeparator);
    // Seven significant digits first; the shared form then writes them without a tail of noise.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6e", static_cast<double>(value));
    return GeneralNumberText(std::strtod(buffer, nullptr), decimalSeparator);
}

std::string currencyToText(std::int64_t scaled, char decimalSeparator) {
    bool negative = scaled < 0;
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::string text = std::to_string(magnitude / 10000);
    unsigned fraction = static_cast<unsigned>(magnitude % 10000);
    if (fraction != 0) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04u", fraction);
        std::string f = digits;
        while (!f.empty() && f.back() == '0')
            f.pop_back();
        text += decimalSeparator;
        text += f;
    }
    return negative ? "-" + text : text;
}

bool inDateRange(double serial) {
    return serial > kFirstDateSerial - 1 && serial < kLastDateSerial + 1;
}

bool dateLiteralToSerial(std::string_view text, double& serial) {
    std::string t(text);
    int a = 0, b = 0, c = 0, consumed = 0;
    const char* p = t.c_str();
    while (*p == ' ')
        ++p;
    std::string rest = p;
    // The shared reader takes day first; a literal is month first, so swap before handing it over.
    // A first field above 12 is then read day first, as the shared reader does for dates texts.
    if (std::sscanf(p, "%d/%d/%d%n", &a, &b, &c, &consumed) == 3) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%d/%d/%d", b, a, c);
        rest = buffer + std::string(p + consumed);
    }
    return TryParseDateText(rest, serial);
}

NumberParse parseScriptNumber(std::string_view text, char decimalSeparator, double& out) {
    static const std::function<void()> stopCheck = [] { workSlice(); };
    return ParseLocaleNumber(text, decimalSeparator, out, stopCheck, kWorkSliceBytes);
}

} // namespace platform::vbscript
