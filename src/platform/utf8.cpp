/*
 * Converts between bytes and code points, with decodeUtf8At as the one step behind validation,
 * decoding and counting. Each loop advances by the length found, which is at least 1, so
 * ill-formed input cannot stall it. Ill-formed parts are measured in two ways: for E2 82 41
 * decodeUtf8 gives U+FFFD and "A", whereas characterCount gives 3, since it takes E2 and 82
 * singly.
 */
#include "platform/utf8.h"

namespace platform {

namespace {

// Bytes taken by the character at text[i]: a well-formed sequence, or one stray byte.
std::size_t characterLength(std::string_view text, std::size_t i) {
    Utf8Step step = decodeUtf8At(text, i);
    return step.wellFormed ? step.length : 1;
}

} // namespace

Utf8Step decodeUtf8At(std::string_view bytes, std::size_t i) {
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned b = at(i);
    Utf8Step step;
    if (b < 0x80) {
        step.codePoint = b;
        step.wellFormed = true;
        return step;
    }
    step.codePoint = U'\uFFFD';
    std::size_t need;
    char32_t cp;
    // Only the second byte has a narrowed range, and that is enough to exclude overlong forms,
    // surrogates and values above U+10FFFF; later bytes take the full 80..BF.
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
        return step; // a continuation byte, C0/C1 or F5..FF cannot start a sequence
    }
    for (std::size_t k = 1; k <= need; ++k) {
        // Set before the checks, so that on failure the length covers the lead byte and the
        // continuation bytes accepted so far, but not the offending byte, which is decoded afresh
        // in the next step.
        step.length = k;
        if (i + k >= bytes.size()) return step;
        const unsigned c = at(i + k);
        if (c < (k == 1 ? lo : 0x80u) || c > (k == 1 ? hi : 0xBFu)) return step;
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 130 to 8364, which is
        // U+20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    step.length = need + 1;
    step.codePoint = cp;
    step.wellFormed = true;
    return step;
}

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        Utf8Step step = decodeUtf8At(bytes, i);
        if (!step.wellFormed) return false;
        i += step.length;
    }
    return true;
}

std::u32string decodeUtf8(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        Utf8Step step = decodeUtf8At(bytes, i);
        out += step.codePoint;
        i += step.length;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t u) {
    if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) u = 0xFFFD;
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        // The lead byte takes the bits above the lowest six: U+00E9 gives C3, then A9.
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

std::string encodeUtf8(char32_t codePoint) {
    std::string out;
    appendUtf8(out, codePoint);
    return out;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t u : text)
        appendUtf8(out, u);
    return out;
}

std::vector<std::size_t> characterOffsets(std::string_view text) {
    std::vector<std::size_t> offsets;
    offsets.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); i += characterLength(text, i))
        offsets.push_back(i);
    // The closing offset lets character k be cut as offsets[k] to offsets[k + 1] without a special
    // case for the last. Empty text yields just 0.
    offsets.push_back(text.size());
    return offsets;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += characterLength(text, i))
        ++count;
    return count;
}

} // namespace platform
