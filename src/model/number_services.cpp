/*
 * Filters, compares and formats small values without keeping any state between calls. The two
 * text-box filters share IsNumberKey, so they follow the same decimal separator, and both colour
 * codes start from hex6. Text is walked byte by byte, except in the UTF-8 functions, which hand
 * over to the platform layer.
 */
#include "model/number_services.h"

#include "platform/utf8.h"
#include "platform/vb_runtime.h"

#include <algorithm>

namespace model {

// Comparisons with NaN are false, so a NaN in either argument yields b here and a in MaxVal.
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

// Ranges that only touch count: 0..1 and 3..2 with tol 1 overlap, since 2 - 1 <= 1.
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
           keyCode == static_cast<unsigned char>(platform::DecimalSeparator());
}

// Filters characters, not syntax: "1-2" comes back unchanged, so the result need not be a number.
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

// ---- UTF-8 -----------------------------------------------------------------------------------

bool IsUtf8Text(std::string_view bytes) {
    return platform::isValidUtf8(bytes);
}

std::string Utf16ToUtf8(std::u32string_view text) {
    return platform::encodeUtf8(text);
}

std::u32string Utf8ToUtf16(std::string_view bytes) {
    return platform::decodeUtf8(bytes);
}

// ---- Hexadecimal codes -----------------------------------------------------------------------

namespace {

// Going unsigned drops the high byte, and digits fill from the right: 255 gives "0000FF".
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

// Swaps the outer pairs of BBGGRR, so pure red, 255, turns from "0000FF" into "FF0000".
std::string ColorToHtmlHex(std::int32_t colour) {
    std::string h = hex6(colour);
    return h.substr(4, 2) + h.substr(2, 2) + h.substr(0, 2);
}

std::string PadTwoDigits(std::string_view text) {
    // Appended rather than "0" + text: g++ 12 warns (-Wrestrict, wrongly) on the concatenation.
    return text.size() == 1 ? std::string(1, '0').append(text) : std::string(text);
}

std::string HexEscapeScript(std::string_view text, bool withHead, bool withTail) {
    // Empty text drops the head and tail too, even when they are asked for.
    if (text.empty()) return "";
    static const char digits[] = "0123456789abcdef";
    std::string out = withHead ? "eval(unescape(\"" : "";
    for (char c : text) {
        // Unsigned, so that bytes from 0x80 up give a digit index of 0 to 15 rather than a
        // negative one.
        auto b = static_cast<unsigned char>(c);
        out += "\\x";
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    if (withTail) out += "\")) ;";
    return out;
}

} // namespace model
