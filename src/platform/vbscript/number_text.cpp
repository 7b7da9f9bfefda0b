#include "platform/vbscript/number_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace platform::vbscript {

double roundHalfEven(double x) {
    if (!std::isfinite(x)) return x;
    double r = std::floor(x);
    double diff = x - r;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    return r;
}

namespace {

std::string generalForm(double value, int digits, char decimalSeparator) {
    if (value == 0.0) return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
    std::string text = buffer;
    if (decimalSeparator != '.')
        for (char& c : text)
            if (c == '.') c = decimalSeparator;
    return text;
}

} // namespace

std::string doubleToText(double value, char decimalSeparator) {
    return generalForm(value, 15, decimalSeparator);
}

std::string singleToText(float value, char decimalSeparator) {
    return generalForm(static_cast<double>(value), 7, decimalSeparator);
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

ParseResult textToDouble(std::string_view text, char decimalSeparator, double& out) {
    out = 0;
    std::size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    std::string_view t = text.substr(begin, end - begin);
    if (t.empty()) return ParseResult::NotNumeric;

    if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h' || t[1] == 'O' || t[1] == 'o')) {
        int base = (t[1] == 'H' || t[1] == 'h') ? 16 : 8;
        std::uint64_t v = 0;
        auto [p, ec] = std::from_chars(t.data() + 2, t.data() + t.size(), v, base);
        if (ec != std::errc() || p != t.data() + t.size()) return ParseResult::NotNumeric;
        if (v > 0xFFFFFFFFull) return ParseResult::Overflow;
        // Up to four hexadecimal digits form an Integer, more a Long: &HFFFF is -1 as is &HFFFFFFFF.
        if (v <= 0xFFFF && t.size() - 2 <= (base == 16 ? 4u : 6u))
            out = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
        else
            out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        return ParseResult::Ok;
    }

    char thousands = decimalSeparator == ',' ? '.' : ',';
    std::string normal;
    normal.reserve(t.size());
    std::size_t i = 0;
    if (t[i] == '+' || t[i] == '-') normal += t[i++];
    bool digits = false;
    while (i < t.size() &&
           (std::isdigit(static_cast<unsigned char>(t[i])) || (t[i] == thousands && digits))) {
        if (t[i] != thousands) normal += t[i];
        digits = true;
        ++i;
    }
    if (i < t.size() && t[i] == decimalSeparator) {
        normal += '.';
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            normal += t[i++];
            digits = true;
        }
    }
    if (!digits) return ParseResult::NotNumeric;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        normal += 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) normal += t[i++];
        bool expDigits = false;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            normal += t[i++];
            expDigits = true;
        }
        if (!expDigits) return ParseResult::NotNumeric;
    }
    if (i != t.size()) return ParseResult::NotNumeric;
    const char* first = normal.data();
    if (*first == '+') ++first;
    auto [p, ec] = std::from_chars(first, normal.data() + normal.size(), out);
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; only a magnitude beyond the Double range is an overflow.
        if (std::strchr(normal.c_str(), 'e') && std::strstr(normal.c_str(), "e-")) {
            out = 0;
            return ParseResult::Ok;
        }
        return ParseResult::Overflow;
    }
    if (ec != std::errc() || p != normal.data() + normal.size()) return ParseResult::NotNumeric;
    if (out == 0) out = 0; // no negative zero
    return ParseResult::Ok;
}

namespace {

// Days since 1 March of year 0 based civil calendar (proleptic Gregorian), shifted so that
// 30 December 1899 is day 0.
long daysFromCivil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

constexpr long kSerialEpoch = -25569; // daysFromCivil(1899, 12, 30) relative to 1970-01-01

void civilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long year = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(year + (m <= 2));
}

bool validDate(int y, int m, int d) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

} // namespace

bool dateSerialFromParts(int year, int month, int day, double& serial) {
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    if (!validDate(year, month, day)) return false;
    serial = static_cast<double>(
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kSerialEpoch);
    return true;
}

void datePartsFromSerial(double serial, int& year, int& month, int& day, int& hour, int& minute,
                         int& second) {
    // A negative serial counts whole days back from day 0 but its fraction is still the time of day
    // forwards: -1.25 is 29 December 1899, 06:00.
    double whole = std::trunc(serial);
    double fraction = std::fabs(serial - whole);
    long seconds = std::lround(fraction * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += serial < 0 ? -1 : 1;
    }
    civilFromDays(static_cast<long>(whole) + kSerialEpoch, year, month, day);
    hour = static_cast<int>(seconds / 3600);
    minute = static_cast<int>(seconds / 60 % 60);
    second = static_cast<int>(seconds % 60);
}

std::string dateToText(double serial) {
    int y, m, d, h, mi, s;
    datePartsFromSerial(serial, y, m, d, h, mi, s);
    char buffer[64];
    std::string text;
    bool hasDate = std::trunc(serial) != 0;
    bool hasTime = h != 0 || mi != 0 || s != 0;
    if (hasDate) {
        std::snprintf(buffer, sizeof buffer, "%d/%d/%d", m, d, y);
        text = buffer;
    }
    if (hasTime || !hasDate) {
        int h12 = h % 12 == 0 ? 12 : h % 12;
        std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d %s", h12, mi, s, h < 12 ? "AM" : "PM");
        if (!text.empty()) text += ' ';
        text += buffer;
    }
    return text;
}

bool textToDate(std::string_view text, double& serial) {
    std::string t(text);
    int a = 0, b = 0, c = 0, consumed = 0;
    double datePart = 0;
    bool haveDate = false;
    const char* p = t.c_str();
    while (*p == ' ')
        ++p;
    if (std::sscanf(p, "%d-%d-%d%n", &a, &b, &c, &consumed) == 3 && a >= 100) {
        if (!dateSerialFromParts(a, b, c, datePart)) return false;
        haveDate = true;
        p += consumed;
    } else if (std::sscanf(p, "%d/%d/%d%n", &a, &b, &c, &consumed) == 3) {
        if (!dateSerialFromParts(c, a, b, datePart)) return false;
        haveDate = true;
        p += consumed;
    }
    while (*p == ' ')
        ++p;
    double timePart = 0;
    bool haveTime = false;
    if (*p) {
        int h = 0, mi = 0, s = 0;
        consumed = 0;
        int n = std::sscanf(p, "%d:%d%n:%d%n", &h, &mi, &consumed, &s, &consumed);
        if (n < 2) return false;
        p += consumed;
        while (*p == ' ')
            ++p;
        if ((p[0] == 'A' || p[0] == 'a' || p[0] == 'P' || p[0] == 'p') && (p[1] == 'M' || p[1] == 'm')) {
            if (h < 1 || h > 12) return false;
            bool pm = p[0] == 'P' || p[0] == 'p';
            h = h % 12 + (pm ? 12 : 0);
            p += 2;
            while (*p == ' ')
                ++p;
        }
        if (*p || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return false;
        timePart = (h * 3600 + mi * 60 + s) / 86400.0;
        haveTime = true;
    }
    if (!haveDate && !haveTime) return false;
    serial = datePart < 0 ? datePart - timePart : datePart + timePart;
    return true;
}

} // namespace platform::vbscript
