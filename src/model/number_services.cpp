#include "model/number_services.h"

#include "model/vb_runtime.h"

#include <algorithm>

namespace model {

double MinVal(double a, double b) {
    return a < b ? a : b;
}
double MaxVal(double a, double b) {
    return a <= b ? b : a;
}

double ForceSign(double x, int sign) {
    if (sign == -1) return x > 0 ? -x : x;
    if (sign == 1) return x < 0 ? -x : x;
    return x;
}

bool IsBetweenTol(double x, double a, double b, double tol) {
    return std::min(a, b) - tol <= x && x <= std::max(a, b) + tol;
}

bool IsRangeOverlapTol(double a, double b, double c, double d, double tol) {
    return std::min(a, b) <= std::max(c, d) + tol && std::min(c, d) - tol <= std::max(a, b);
}

std::string MakeSafeIdentifier(std::string_view text) {
    std::string out;
    for (char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') out += c;
    return out;
}

bool IsNumberKey(int keyCode) {
    return (keyCode >= '0' && keyCode <= '9') || keyCode == '-' || keyCode == 8 ||
           keyCode == static_cast<unsigned char>(DecimalSeparator());
}

std::string KeepNumberChars(std::string_view text) {
    std::string out;
    for (char c : text)
        if (IsNumberKey(static_cast<unsigned char>(c))) out += c;
    return out.empty() ? "0" : out;
}

std::string KeepDateChars(std::string_view text) {
    std::string out;
    for (char c : text)
        if (IsNumberKey(static_cast<unsigned char>(c)) || c == '/') out += c;
    return out;
}

double ParseLocalNumber(std::string_view text) {
    const char point = DecimalSeparator();
    std::string s(text);
    std::replace(s.begin(), s.end(), '.', point);
    double v = 0;
    if (TryParseLocaleNumber(s, v)) return v;
    return Val(s, point);
}

// ---- UTF-8 -----------------------------------------------------------------------------------

namespace {

// Length of the well-formed UTF-8 sequence at bytes[i] and its code point; when ill-formed, the
// length of its maximal start (at least 1) and ok = false.
std::size_t decodeOne(std::string_view bytes, std::size_t i, char32_t& cp, bool& ok) {
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned b = at(i);
    ok = false;
    if (b < 0x80) {
        cp = b;
        ok = true;
        return 1;
    }
    std::size_t need;
    unsigned lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        cp = b & 0x0F;
        if (b == 0xE0) lo = 0xA0; // no overlong forms
        if (b == 0xED) hi = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        cp = b & 0x07;
        if (b == 0xF0) lo = 0x90; // no overlong forms
        if (b == 0xF4) hi = 0x8F; // nothing above U+10FFFF
    } else {
        return 1; // a continuation byte, C0/C1 or F5..FF cannot start a sequence
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (i + k >= bytes.size()) return k;
        const unsigned c = at(i + k);
        if (c < (k == 1 ? lo : 0x80u) || c > (k == 1 ? hi : 0xBFu)) return k;
        cp = (cp << 6) | (c & 0x3F);
    }
    ok = true;
    return need + 1;
}

void appendUtf8(std::string& out, char32_t u) {
    if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) u = 0xFFFD;
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

} // namespace

bool IsUtf8Text(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp;
        bool ok;
        i += decodeOne(bytes, i, cp, ok);
        if (!ok) return false;
    }
    return true;
}

std::string Utf16ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t u : text)
        appendUtf8(out, u);
    return out;
}

std::u32string Utf8ToUtf16(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        bool ok;
        i += decodeOne(bytes, i, cp, ok);
        out += ok ? cp : U'\uFFFD';
    }
    return out;
}

// ---- Hexadecimal codes -----------------------------------------------------------------------

namespace {

std::string hex6(std::int32_t colour) {
    static const char digits[] = "0123456789ABCDEF";
    auto v = static_cast<std::uint32_t>(colour) & 0xFFFFFFu;
    std::string out(6, '0');
    for (int k = 5; k >= 0; --k, v >>= 4)
        out[k] = digits[v & 0xF];
    return out;
}

} // namespace

std::string ColorToKmlHex(std::int32_t colour) {
    return hex6(colour);
}

std::string ColorToHtmlHex(std::int32_t colour) {
    std::string h = hex6(colour);
    return h.substr(4, 2) + h.substr(2, 2) + h.substr(0, 2);
}

std::string PadTwoDigits(std::string_view text) {
    return text.size() == 1 ? "0" + std::string(text) : std::string(text);
}

std::string HexEscapeScript(std::string_view text, bool withHead, bool withTail) {
    if (text.empty()) return "";
    static const char digits[] = "0123456789abcdef";
    std::string out = withHead ? "eval(unescape(\"" : "";
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        out += "\\x";
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    if (withTail) out += "\")) ;";
    return out;
}

} // namespace model
