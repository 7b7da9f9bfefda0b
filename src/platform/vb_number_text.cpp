// The general Double-to-text conversion, Val and the locale-aware number conversion.
#include "platform/number_digits.h"
#include "platform/vb_decimal.h"
#include "platform/vb_runtime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <system_error>

namespace platform {

namespace vbdetail {

Decimal15 ToDecimal15(double value) {
    Decimal15 d;
    d.negative = std::signbit(value);
    if (value == 0) return d;
    // 15 significant digits, correctly rounded from the binary value: "d.dddddddddddddde+XX".
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    d.zero = false;
    d.digits.reserve(15);
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'e'; ++i)
        if (text[i] != '.') d.digits += text[i];
    d.exponent = std::atoi(std::string(text.substr(i + 1)).c_str());
    return d;
}

std::string NonFiniteText(double value) {
    if (std::isnan(value)) return "-1.#IND";
    return value < 0 ? "-1.#INF" : "1.#INF";
}

} // namespace vbdetail

namespace {

std::string generalText(double value, char decimalPoint) {
    if (!std::isfinite(value)) return vbdetail::NonFiniteText(value);
    vbdetail::Decimal15 d = vbdetail::ToDecimal15(value);
    if (d.zero) return "0";
    std::string digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int n = static_cast<int>(digits.size());
    const int e = d.exponent;
    std::string out = d.negative ? "-" : "";
    if (e >= 15 || e < -4) {
        // Exponent form: one digit before the point, at least two exponent digits.
        out += digits[0];
        if (n > 1) {
            out += decimalPoint;
            out.append(digits, 1);
        }
        out += e < 0 ? "E-" : "E+";
        int a = std::abs(e);
        if (a < 10) out += '0';
        out += std::to_string(a);
    } else if (e >= 0) {
        if (n <= e + 1) {
            out += digits;
            out.append(static_cast<std::size_t>(e + 1 - n), '0');
        } else {
            out.append(digits, 0, static_cast<std::size_t>(e + 1));
            out += decimalPoint;
            out.append(digits, static_cast<std::size_t>(e + 1));
        }
    } else {
        out += '0';
        out += decimalPoint;
        out.append(static_cast<std::size_t>(-e - 1), '0');
        out += digits;
    }
    return out;
}

bool isValBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// Value of an "&H"/"&O" integer: up to FFFF a 16-bit Integer, up to FFFFFFFF a 32-bit Long.
bool radixValue(std::uint64_t v, bool overflow, double& out) {
    if (overflow || v > 0xFFFFFFFFull) return false;
    if (v <= 0xFFFF)
        out = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    else
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return true;
}

// Whether a number in C form beyond the Double's range lies below it (towards zero) rather than
// above it: by the place of its first significant digit, counted from the decimal point and moved by
// the exponent (out of range, that place is far from 0 either way).
bool belowRange(const std::string& number) {
    const std::size_t e = number.find('e');
    long long place = 0, exponent = 0;
    bool significant = false, afterPoint = false;
    for (std::size_t k = 0; k < std::min(e, number.size()); ++k) {
        const char c = number[k];
        if (c == '.') {
            afterPoint = true;
        } else if (c >= '0' && c <= '9') {
            if (c != '0') significant = true;
            if (!significant && afterPoint) --place;
            if (significant && !afterPoint) ++place;
        }
    }
    if (e != std::string::npos) {
        for (std::size_t k = e + 1; k < number.size(); ++k)
            if (number[k] >= '0' && number[k] <= '9')
                exponent = std::min<long long>(exponent * 10 + (number[k] - '0'), 1'000'000'000'000LL);
        if (e + 1 < number.size() && number[e + 1] == '-') exponent = -exponent;
    }
    return place + exponent < 0;
}

// Converts the collected characters ([-]digits[.digits][e[-]digits]); false beyond the Double range.
bool convert(const std::string& number, double& out) {
    double v = 0;
    auto res = std::from_chars(number.data(), number.data() + number.size(), v, std::chars_format::general);
    if (res.ec != std::errc()) {
        // Underflow towards zero is 0; overflow is no number at all.
        if (res.ec == std::errc::result_out_of_range && belowRange(number)) {
            out = 0;
            return true;
        }
        return false;
    }
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

} // namespace

std::string GeneralNumberText(double value) {
    return generalText(value, DecimalSeparator());
}
std::string GeneralNumberTextDot(double value) {
    return generalText(value, '.');
}
std::string GeneralNumberText(double value, char decimalPoint) {
    return generalText(value, decimalPoint);
}

double Val(std::string_view text) {
    return Val(text, '.');
}

double Val(std::string_view t, char decimalPoint) {
    std::size_t i = 0;
    const std::size_t n = t.size();
    auto skip = [&] {
        while (i < n && isValBlank(t[i]))
            ++i;
    };
    skip();
    if (i < n && t[i] == '&') {
        ++i;
        skip();
        int radix = 0;
        if (i < n && (t[i] == 'H' || t[i] == 'h')) radix = 16;
        if (i < n && (t[i] == 'O' || t[i] == 'o')) radix = 8;
        if (radix == 0) return 0;
        ++i;
        std::uint64_t v = 0;
        bool overflow = false;
        for (skip(); i < n && digitValue(t[i]) < radix; ++i, skip()) {
            v = v * radix + digitValue(t[i]);
            if (v > 0xFFFFFFFFull) overflow = true;
        }
        double out = 0;
        return radixValue(v, overflow, out) ? out : 0;
    }
    std::string number;
    if (i < n && (t[i] == '-' || t[i] == '+')) {
        if (t[i] == '-') number += '-';
        ++i;
        skip();
    }
    bool anyDigit = false, point = false;
    for (; i < n; ++i, skip()) {
        char c = t[i];
        if (c >= '0' && c <= '9') {
            number += c;
            anyDigit = true;
        } else if (c == decimalPoint && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return 0;
    if (i < n && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        std::size_t j = i + 1;
        while (j < n && isValBlank(t[j]))
            ++j;
        std::string exponent = "e";
        if (j < n && (t[j] == '-' || t[j] == '+')) {
            if (t[j] == '-') exponent += '-';
            ++j;
            while (j < n && isValBlank(t[j]))
                ++j;
        }
        bool expDigit = false;
        for (; j < n; ++j) {
            if (isValBlank(t[j])) continue;
            if (t[j] < '0' || t[j] > '9') break;
            exponent += t[j];
            expDigit = true;
        }
        if (expDigit) number += exponent;
    }
    double v = 0;
    return convert(number, v) ? v : 0;
}

bool TryParseLocaleNumber(std::string_view text, double& out) {
    return ParseLocaleNumber(text, DecimalSeparator(), out) == NumberParse::Ok;
}

namespace {

// The significant digits a Double's correct rounding can depend on (767), with room to spare; the
// digits after them count only as zero or not.
constexpr std::size_t kKeptDigits = 800;
// An exponent far beyond the Double range either way, and far from overflowing a long long.
constexpr long long kExponentCap = 1'000'000'000;

// Reads a number text as ParseLocaleNumber takes it. AsWritten gathers a decimal number in C form
// as it stands ("-1234.5e+3"), every digit; the other form reads a text of any length byte by byte,
// telling the caller after every slice of bytes, and gathers it as "[-]0.<digits>e<exponent>": its
// first significant digits, with a last 1 standing for any digit not zero after them, which keeps
// the correctly rounded Double of the whole text without copying it. The two forms share one
// grammar; a text of a usual length takes the first, which does no more than its grammar needs.
template <bool AsWritten> class NumberReader {
public:
    NumberReader(std::string_view text, char point, const std::function<void()>* everySlice = nullptr,
                 std::size_t sliceBytes = 0)
        : t_(text), point_(point), everySlice_(everySlice), sliceBytes_(sliceBytes) {}

    NumberParse read(double& out) {
        out = 0;
        trim();
        if (end_ - begin_ >= 2 && t_[i_] == '&') return radixForm(out);
        std::string number;
        if (!decimalForm(number)) return NumberParse::NotNumeric;
        if (!convert(number, out)) return NumberParse::Overflow;
        if (out == 0) out = 0; // no negative zero
        return NumberParse::Ok;
    }

    // The decimal number that makes up all of the (trimmed) text.
    bool readDecimal(std::string& number) {
        trim();
        return decimalForm(number);
    }

private:
    void trim() {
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
    }

    static bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    void tick() {
        if constexpr (!AsWritten) {
            if (everySlice_ && *everySlice_ && ++done_ >= sliceBytes_) {
                done_ = 0;
                (*everySlice_)();
            }
        }
    }
    bool more() const { return i_ < end_; }
    char at() const { return t_[i_]; }
    void next() {
        ++i_;
        tick();
    }

    NumberParse radixForm(double& out) {
        const char letter = t_[i_ + 1];
        const int radix = (letter == 'H' || letter == 'h') ? 16 : (letter == 'O' || letter == 'o') ? 8 : 0;
        if (radix == 0 || end_ - begin_ == 2) return NumberParse::NotNumeric;
        std::uint64_t v = 0;
        bool overflow = false;
        for (i_ += 2; more(); next()) {
            if (digitValue(at()) >= radix) return NumberParse::NotNumeric;
            v = v * radix + digitValue(at());
            if (v > 0xFFFFFFFFull) overflow = true;
        }
        return radixValue(v, overflow, out) ? NumberParse::Ok : NumberParse::Overflow;
    }

    // A digit of the mantissa; pointAt counts where the decimal point stands against the first
    // significant one.
    void keep(char c, bool integral, std::string& number) {
        if constexpr (AsWritten) {
            number += c;
        } else {
            if (c == '0' && kept_.empty()) {
                if (!integral) --pointAt_;
                return;
            }
            if (integral) ++pointAt_;
            if (kept_.size() < kKeptDigits)
                kept_ += c;
            else if (c != '0')
                sticky_ = true;
        }
    }

    // An optional sign, digits with optional digit-group separators after the first digit, the
    // decimal point with digits, an optional exponent, at least one digit: all of the text.
    bool decimalForm(std::string& number) {
        number.clear();
        // A character of the C form (as written only).
        auto write = [&number](char c) {
            if constexpr (AsWritten) number += c;
        };
        const char group = point_ == ',' ? '.' : ',';
        // The index in a local, which the compiler keeps in a register while the number grows.
        std::size_t i = i_;
        const std::size_t end = end_;
        const char* t = t_.data();
        auto next = [&] {
            ++i;
            tick();
        };
        bool negative = false;
        if (i < end && (t[i] == '-' || t[i] == '+')) {
            negative = t[i] == '-';
            if (negative) write('-');
            next();
        }
        bool intDigit = false, fracDigit = false;
        for (; i < end; next()) {
            if (digit(t[i])) {
                intDigit = true;
                keep(t[i], true, number);
            } else if (!(t[i] == group && intDigit && i + 1 < end && digit(t[i + 1]))) {
                break; // digit groups, as VB's conversion accepts them, are skipped
            }
        }
        if (i < end && t[i] == point_) {
            write('.');
            for (next(); i < end && digit(t[i]); next()) {
                fracDigit = true;
                keep(t[i], false, number);
            }
        }
        if (!intDigit && !fracDigit) return false;
        long long exponent = 0;
        if (i < end && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
            next();
            write('e');
            bool negativeExponent = false;
            if (i < end && (t[i] == '-' || t[i] == '+')) {
                negativeExponent = t[i] == '-';
                write(t[i]);
                next();
            }
            bool expDigit = false;
            for (; i < end && digit(t[i]); next()) {
                write(t[i]);
                expDigit = true;
                exponent = std::min(exponent * 10 + (t[i] - '0'), kExponentCap);
            }
            if (!expDigit) return false;
            if (negativeExponent) exponent = -exponent;
        }
        if (i < end) return false;
        if constexpr (!AsWritten) {
            const long long scale = std::clamp(pointAt_ + exponent, -kExponentCap, kExponentCap);
            number = kept_.empty() ? std::string("0")
                                   : std::string(negative ? "-0." : "0.") + kept_ + (sticky_ ? "1" : "") +
                                         "e" + std::to_string(scale);
        }
        return true;
    }

    std::string_view t_;
    char point_;
    const std::function<void()>* everySlice_;
    std::size_t sliceBytes_;
    std::size_t begin_ = 0, end_ = 0, i_ = 0, done_ = 0;
    std::string kept_; // the first significant digits
    long long pointAt_ = 0;
    bool sticky_ = false;
};

// The decimal number that makes up all of t (trimmed): an optional sign, digits with optional
// digit-group separators after the first digit, the decimal point with digits, an optional
// exponent, at least one digit. number receives it in C form ("-1234.5e+3").
bool scanDecimalNumber(std::string_view t, char point, std::string& number) {
    return NumberReader<true>(t, point).readDecimal(number);
}

} // namespace

NumberParse ParseLocaleNumber(std::string_view text, char point, double& out) {
    return ParseLocaleNumber(text, point, out, {}, 0);
}

NumberParse ParseLocaleNumber(std::string_view text, char point, double& out,
                              const std::function<void()>& everySlice, std::size_t sliceBytes) {
    // A text of a usual length is converted as written, at once; only a longer one is read slice by
    // slice and cut down to the digits its Double depends on.
    if (text.size() <= kKeptDigits) return NumberReader<true>(text, point).read(out);
    return NumberReader<false>(text, point, &everySlice, std::max<std::size_t>(sliceBytes, 1)).read(out);
}

bool DoubleLosesDigits(std::string_view text, double value) {
    if (std::fabs(value) >= 1e15) return true;
    std::size_t first = std::string_view::npos, last = 0;
    for (std::size_t c = 0; c < text.size(); ++c) {
        const char ch = text[c];
        if (ch == 'e' || ch == 'E' || ch == 'd' || ch == 'D') break;
        if (ch < '1' || ch > '9') continue;
        if (first == std::string_view::npos) first = c;
        last = c;
    }
    if (first == std::string_view::npos) return false;
    long significant = 0;
    for (std::size_t c = first; c <= last; ++c)
        if (text[c] >= '0' && text[c] <= '9') ++significant;
    return significant > 15;
}

bool ExactNumberText(std::string_view t, int decimals, bool fixed, std::string& out) {
    out.clear();
    auto trimmable = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!t.empty() && trimmable(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && trimmable(t.back()))
        t.remove_suffix(1);
    std::string number;
    if (decimals < 0 || decimals > 255 || !scanDecimalNumber(t, DecimalSeparator(), number)) return false;
    const bool negative = !number.empty() && number[0] == '-';
    // digits holds every mantissa digit; the decimal point stands after the first `point` of them.
    std::string digits;
    long point = 0;
    std::size_t i = negative ? 1 : 0;
    for (; i < number.size() && number[i] != '.' && number[i] != 'e'; ++i, ++point)
        digits += number[i];
    if (i < number.size() && number[i] == '.')
        for (++i; i < number.size() && number[i] != 'e'; ++i)
            digits += number[i];
    if (i < number.size() && number[i] == 'e') {
        long exponent = 0;
        std::size_t e = i + 1;
        const bool down = e < number.size() && number[e] == '-';
        if (e < number.size() && (number[e] == '-' || number[e] == '+')) ++e;
        for (; e < number.size(); ++e) {
            exponent = exponent * 10 + (number[e] - '0');
            // Beyond the Double range: no number a table field could hold.
            if (exponent > 400) return false;
        }
        point += down ? -exponent : exponent;
    }
    // Every digit of the whole part written out: 0 <= point <= digits.size().
    if (point < 0) {
        digits.insert(0, static_cast<std::size_t>(-point), '0');
        point = 0;
    }
    if (static_cast<std::size_t>(point) > digits.size()) digits.resize(static_cast<std::size_t>(point), '0');
    // Rounded half away from zero to `decimals` places.
    const std::size_t keep = static_cast<std::size_t>(point) + static_cast<std::size_t>(decimals);
    if (digits.size() > keep) {
        bool up = digits[keep] >= '5';
        digits.resize(keep);
        for (std::size_t k = keep; up && k > 0; --k) {
            char& c = digits[k - 1];
            up = c == '9';
            c = up ? '0' : static_cast<char>(c + 1);
        }
        if (up) {
            digits.insert(digits.begin(), '1');
            ++point;
        }
    }
    digits.resize(static_cast<std::size_t>(point) + static_cast<std::size_t>(decimals), '0');
    std::string whole = digits.substr(0, static_cast<std::size_t>(point));
    std::string fraction = digits.substr(static_cast<std::size_t>(point), static_cast<std::size_t>(decimals));
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.empty()) whole = "0";
    if (!fixed)
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
    const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    out = (negative && !zero ? "-" : "") + whole;
    if (!fraction.empty()) out += DecimalSeparator() + fraction;
    return true;
}

bool IsNumericText(std::string_view text) {
    double v;
    return TryParseLocaleNumber(text, v);
}

} // namespace platform
