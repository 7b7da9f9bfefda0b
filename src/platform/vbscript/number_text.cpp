#include "platform/vbscript/number_text.h"

#include "platform/vb_dates.h"
#include "platform/vb_runtime.h"
#include "platform/vbscript/run_limits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

namespace {

// The significant digits a Double's correct rounding can depend on (767), with room to spare; the
// digits after them count only as zero or not.
constexpr std::size_t kKeptDigits = 800;

// Reads a long text (trimmed of blanks, as ParseLocaleNumber trims it) slice by slice, with the run's
// stop check after each, into a short text of the same value and the same verdict: the "&H"/"&O"
// form with its leading zeros dropped, or the decimal form as "[-]0.<digits>e<exponent>" with its
// first significant digits and a last 1 standing for any digit not zero after them. False when the
// text is no number in either form.
class LongNumberReader {
public:
    LongNumberReader(std::string_view text, char point) : t_(text), point_(point) {}

    bool read(std::string& shortText) {
        while (begin_ < t_.size() && blank(t_[begin_])) {
            ++begin_;
            tick();
        }
        end_ = t_.size();
        while (end_ > begin_ && blank(t_[end_ - 1])) {
            --end_;
            tick();
        }
        i_ = begin_;
        if (end_ - begin_ >= 2 && t_[i_] == '&') return radixForm(shortText);
        return decimalForm(shortText);
    }

private:
    static bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // One byte read: the stop check after every slice of them.
    void tick() {
        if (++work_ >= kWorkSliceBytes) {
            work_ = 0;
            workSlice();
        }
    }
    bool more() const { return i_ < end_; }
    char at() const { return t_[i_]; }
    void next() {
        ++i_;
        tick();
    }

    bool radixForm(std::string& shortText) {
        const char letter = t_[i_ + 1];
        const int radix = (letter == 'H' || letter == 'h') ? 16 : (letter == 'O' || letter == 'o') ? 8 : 0;
        if (radix == 0) return false;
        shortText = t_.substr(i_, 2);
        i_ += 2;
        std::size_t digits = 0;
        for (; more(); next()) {
            const char c = at();
            const int value = digit(c)                 ? c - '0'
                              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : 99;
            if (value >= radix) return false;
            if (value == 0 && digits == 0) continue;
            // Sixteen digits are beyond FFFFFFFF in either radix: the rest only keep it beyond.
            if (++digits <= 16) shortText += c;
        }
        if (digits == 0) shortText += '0';
        return end_ - begin_ > 2;
    }

    void keep(char c) {
        if (c != '0' || !kept_.empty()) {
            if (kept_.size() < kKeptDigits)
                kept_ += c;
            else if (c != '0')
                sticky_ = true;
        }
    }

    bool decimalForm(std::string& shortText) {
        const char group = point_ == ',' ? '.' : ',';
        bool negative = false;
        if (more() && (at() == '-' || at() == '+')) {
            negative = at() == '-';
            next();
        }
        // Where the decimal point stands against the first significant digit.
        long long pointAt = 0;
        bool intDigit = false, fracDigit = false;
        for (; more(); next()) {
            if (digit(at())) {
                intDigit = true;
                keep(at());
                if (!kept_.empty()) ++pointAt;
            } else if (at() == group && intDigit && i_ + 1 < end_ && digit(t_[i_ + 1])) {
                continue;
            } else {
                break;
            }
        }
        if (more() && at() == point_) {
            for (next(); more() && digit(at()); next()) {
                fracDigit = true;
                if (kept_.empty() && at() == '0') --pointAt;
                keep(at());
            }
        }
        if (!intDigit && !fracDigit) return false;
        long long exponent = 0;
        if (more() && (at() == 'e' || at() == 'E' || at() == 'd' || at() == 'D')) {
            next();
            bool negativeExponent = false;
            if (more() && (at() == '-' || at() == '+')) {
                negativeExponent = at() == '-';
                next();
            }
            bool expDigit = false;
            for (; more() && digit(at()); next()) {
                expDigit = true;
                exponent = std::min<long long>(exponent * 10 + (at() - '0'), kExponentCap);
            }
            if (!expDigit) return false;
            if (negativeExponent) exponent = -exponent;
        }
        if (more()) return false;
        if (kept_.empty()) {
            shortText = "0";
            return true;
        }
        const long long scale = std::clamp(pointAt + exponent, -kExponentCap, kExponentCap);
        shortText =
            std::string(negative ? "-0." : "0.") + kept_ + (sticky_ ? "1" : "") + "e" + std::to_string(scale);
        return true;
    }

    // Far beyond the Double range either way, and far from overflowing a long long.
    static constexpr long long kExponentCap = 1'000'000'000;

    std::string_view t_;
    char point_;
    std::size_t begin_ = 0, end_ = 0, i_ = 0, work_ = 0;
    std::string kept_;
    bool sticky_ = false;
};

} // namespace

NumberParse parseScriptNumber(std::string_view text, char decimalSeparator, double& out) {
    if (text.size() <= kWorkSliceBytes) return ParseLocaleNumber(text, decimalSeparator, out);
    // The bytes of every form ParseLocaleNumber takes: blanks, signs, both separators, digits, the
    // exponent letters and the "&H" and "&O" forms with their hexadecimal digits.
    static const std::array<bool, 256> numberByte = [] {
        std::array<bool, 256> bytes{};
        for (const unsigned char c : std::string_view(" \t\r\n+-.,&0123456789abcdefABCDEFhHoO"))
            bytes[c] = true;
        return bytes;
    }();
    for (std::size_t at = 0; at < text.size(); at += kWorkSliceBytes) {
        const std::size_t end = std::min(text.size(), at + kWorkSliceBytes);
        for (std::size_t k = at; k < end; ++k)
            if (!numberByte[static_cast<unsigned char>(text[k])]) {
                out = 0;
                return NumberParse::NotNumeric;
            }
        workSlice();
    }
    std::string shortText;
    if (!LongNumberReader(text, decimalSeparator).read(shortText)) {
        out = 0;
        return NumberParse::NotNumeric;
    }
    return ParseLocaleNumber(shortText, '.', out);
}

} // namespace platform::vbscript
