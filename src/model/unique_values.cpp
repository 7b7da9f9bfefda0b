#include "model/unique_values.h"

#include "model/dbf_fields.h"
#include "platform/vb_dates.h"
#include "platform/vb_runtime.h"
#include "platform/vbscript/utf8_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace model {

namespace {

constexpr std::size_t IntegerDigits = 20;
constexpr int Decimals = 15;

// |d| with IntegerDigits integer digits and Decimals decimals, "." between.
std::string fixedMagnitude(double d) {
    char buf[400];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::fixed, Decimals);
    std::string digits =
        ec == std::errc() ? std::string(buf, end) : std::string("0.") + std::string(Decimals, '0');
    const std::size_t point = digits.find('.');
    if (point < IntegerDigits) digits.insert(0, IntegerDigits - point, '0');
    return digits;
}

// The body of a key for |d| >= 1e20, whose integer part does not fit the 20 digits: of the same width
// as fixedMagnitude's, led by ':' (after every digit, so it follows every smaller number), then the
// decimal exponent and the 17 significant digits, so that larger magnitudes sort later.
std::string largeMagnitude(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.16e", std::fabs(d));
    const std::string text(buf);
    const std::size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::snprintf(buf, sizeof buf, ":%03d", exponent);
    std::string body = buf;
    for (std::size_t k = 0; k < e; ++k)
        if (text[k] >= '0' && text[k] <= '9') body += text[k];
    body.resize(IntegerDigits + 1 + Decimals, '0');
    return body;
}

} // namespace

bool ShownDateKey(const std::string& text, std::string& key) {
    double serial = 0;
    platform::DateParts p;
    if (!parseShownDate(text, serial) || !platform::TrySplitDate(serial, p)) return false;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.year, p.month, p.day);
    key = buf;
    return true;
}

std::string UniqueValueStore::keyOf(const std::string& key) const {
    return keys_ == Keys::IgnoreCase ? platform::vbscript::upperCase(key) : key;
}

bool UniqueValueStore::add(const std::string& key, const std::string& item) {
    if (!index_.try_emplace(keyOf(key), items_.size()).second) return false;
    items_.push_back(item);
    return true;
}

bool UniqueValueStore::contains(const std::string& key) const {
    return index_.count(keyOf(key)) != 0;
}

void UniqueValueStore::clear() {
    items_.clear();
    index_.clear();
}

std::string ValueSortKey(std::string_view value) {
    const std::string v(value);
    std::string date;
    if (v.find('/') != std::string::npos && v.find(platform::DecimalSeparator()) == std::string::npos &&
        ShownDateKey(v, date))
        return date;
    double d = 0;
    if (platform::TryParseLocaleNumber(platform::TrimBlanks(value), d) && std::isfinite(d)) {
        std::string digits = fixedMagnitude(d);
        if (digits.find('.') > IntegerDigits) digits = largeMagnitude(d);
        // A negative number too small for the decimals keeps the key of 0.
        if (!(d < 0) || digits.find_first_not_of("0.") == std::string::npos) return "-" + digits;
        // The nines' complement reverses the order of magnitudes; the large-number lead ':' becomes
        // '/', which sorts before every digit, so the most negative numbers come first.
        for (char& c : digits)
            if (c >= '0' && c <= '9')
                c = static_cast<char>('9' - (c - '0'));
            else if (c == ':')
                c = '/';
        return "+" + digits;
    }
    return v;
}

} // namespace model
