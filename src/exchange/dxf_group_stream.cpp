#include "exchange/dxf_group_stream.h"

#include "model/number_services.h"
#include "platform/vb_runtime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace exchange {

namespace {

constexpr std::size_t BufferBytes = 1 << 20;

// Blanks and tabs cut at both ends: DXF writers pad group codes and values with either.
std::string_view trimBlanksAndTabs(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A plain decimal: optional "-", digits with at most one ".", optional exponent; at least one digit
// before the exponent. Such a text means the same number under ParseLocaleNumberLenient in any locale.
bool isPlainDecimal(std::string_view s) {
    std::size_t i = 0, digits = 0;
    if (i < s.size() && s[i] == '-') ++i;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == s.size();
}

} // namespace

bool DxfLineInput::open(const std::string& path) {
    close();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return false;
    size_ = std::filesystem::file_size(path, ec);
    if (ec) size_ = 0;
    buffer_.resize(BufferBytes);
    begin_ = end_ = 0;
    consumed_ = 0;
    lines_ = 0;
    return true;
}

void DxfLineInput::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    buffer_.clear();
    buffer_.shrink_to_fit();
    begin_ = end_ = 0;
}

bool DxfLineInput::fill() {
    if (!file_) return false;
    if (begin_ < end_) return true;
    begin_ = 0;
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    return end_ > 0;
}

bool DxfLineInput::atEnd() {
    return !fill();
}

bool DxfLineInput::readLine(std::string& line) {
    line.clear();
    if (!fill()) return false;
    ++lines_;
    for (;;) {
        const char* start = buffer_.data() + begin_;
        std::size_t n = end_ - begin_, k = 0;
        while (k < n && start[k] != '\n' && start[k] != '\r')
            ++k;
        line.append(start, k);
        begin_ += k;
        consumed_ += k;
        if (k < n) {
            const char ending = buffer_[begin_];
            ++begin_;
            ++consumed_;
            // CR LF is one line end, also when the buffer ends between the two.
            if (ending == '\r' && fill() && buffer_[begin_] == '\n') {
                ++begin_;
                ++consumed_;
            }
            return true;
        }
        if (!fill()) return true; // the last line of a file without a final line end
    }
}

int ParseDxfGroupCode(std::string_view line) {
    const std::string_view t = trimBlanksAndTabs(line);
    int code = 0;
    if (!t.empty() && t.size() <= 5) {
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), code);
        if (ec == std::errc() && end == t.data() + t.size() && code <= 32767) return code;
    }
    // Any other form goes through the number reading of the system, rounded half to even.
    const double v = std::nearbyint(platform::ParseLocaleNumberLenient(line));
    if (!(v >= -32768.0 && v <= 32767.0)) throw DxfInputError("group code out of range");
    return static_cast<int>(v);
}

double ParseDxfNumber(std::string_view value) {
    const std::string_view t = trimBlanksAndTabs(value);
    std::string commaAsPoint;
    std::string_view plain = t;
    // DXF numbers have a point; a single comma where the point belongs stands for it.
    if (std::count(t.begin(), t.end(), ',') == 1 && t.find('.') == std::string_view::npos) {
        commaAsPoint.assign(t);
        commaAsPoint[commaAsPoint.find(',')] = '.';
        plain = commaAsPoint;
    }
    double v = 0;
    if (isPlainDecimal(plain)) {
        const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
        if (ec == std::errc() && end == plain.data() + plain.size()) return v;
        if (ec == std::errc::result_out_of_range) {
            // Too small for a double is zero; too large has no value.
            if (plain.find("e-") != std::string_view::npos || plain.find("E-") != std::string_view::npos)
                return 0.0;
            throw DxfInputError("number out of range");
        }
    }
    // "inf", "-Infinity" and "nan" are no numbers of a drawing, though the lenient reading would
    // take them as 0.
    std::string_view word = t;
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) word.remove_prefix(1);
    const std::string head = platform::upperAscii(word.substr(0, 3));
    if (head == "INF") throw DxfInputError("number out of range");
    if (head == "NAN") throw DxfInputError("not a number");
    v = platform::ParseLocaleNumberLenient(value);
    if (!std::isfinite(v)) throw DxfInputError("number out of range");
    return v;
}

long ParseDxfInteger(std::string_view value) {
    const double v = std::nearbyint(ParseDxfNumber(value));
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) throw DxfInputError("integer value out of range");
    return static_cast<long>(v);
}

// Both are built by appending: g++ 12 misreads " " + std::string&& as an overlapping copy (-Wrestrict).
std::string DxfCodeLine(int code) {
    std::string s(" ");
    s += std::to_string(code);
    s += ' ';
    return s;
}

std::string DxfRealLine(double value) {
    std::string s(" ");
    s += platform::GeneralNumberTextDot(value);
    return s;
}

} // namespace exchange
