#include "platform/vbscript/utf8_text.h"

#include "platform/text_codec.h"

namespace platform::vbscript {

namespace {

// Length of a well-formed sequence starting at text[i], or 0 for a stray byte.
std::size_t sequenceLength(std::string_view text, std::size_t i, std::uint32_t* codePoint = nullptr) {
    auto b = static_cast<unsigned char>(text[i]);
    std::size_t n;
    std::uint32_t cp;
    if (b < 0x80) {
        if (codePoint) *codePoint = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Shortest forms only, no surrogates, nothing beyond U+10FFFF.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    if (codePoint) *codePoint = cp;
    return n;
}

std::uint32_t strayByte(unsigned char b) {
    return static_cast<std::uint32_t>(windows1252CodePoint(b));
}

std::uint32_t upper(std::uint32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0x80) return c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A: pairs, upper case first; 0x139..0x148 and 0x179..0x17E pair the other way.
        bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        bool lower = shifted ? (c % 2 == 0) : (c % 2 == 1);
        return lower ? c - 1 : c;
    }
    if (c == 0x3C2) return 0x3A3; // final sigma
    if (c >= 0x3B1 && c <= 0x3C9) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

std::uint32_t lower(std::uint32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0x80) return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        bool up = shifted ? (c % 2 == 1) : (c % 2 == 0);
        return up ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

bool isLetter(std::uint32_t c) {
    return upper(c) != c || lower(c) != c || c == 0xDF;
}

template <typename Map> std::string mapCase(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp;
        std::size_t n = sequenceLength(text, i, &cp);
        if (n == 0) { // a stray byte stays as it is
            out += text[i++];
            continue;
        }
        std::uint32_t mapped = map(cp);
        if (mapped == cp)
            out.append(text.substr(i, n));
        else
            out += encodeUtf8(mapped);
        i += n;
    }
    return out;
}

} // namespace

std::vector<std::size_t> characterOffsets(std::string_view text) {
    std::vector<std::size_t> offsets;
    offsets.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size();) {
        offsets.push_back(i);
        std::size_t n = sequenceLength(text, i);
        i += n == 0 ? 1 : n;
    }
    offsets.push_back(text.size());
    return offsets;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        std::size_t n = sequenceLength(text, i);
        i += n == 0 ? 1 : n;
    }
    return count;
}

std::string characterSlice(std::string_view text, std::size_t first, std::size_t count) {
    auto offsets = characterOffsets(text);
    std::size_t chars = offsets.size() - 1;
    if (first >= chars) return {};
    std::size_t last = count > chars - first ? chars : first + count;
    return std::string(text.substr(offsets[first], offsets[last] - offsets[first]));
}

std::uint32_t firstCodePoint(std::string_view text) {
    if (text.empty()) return 0;
    std::uint32_t cp;
    if (sequenceLength(text, 0, &cp) == 0) return strayByte(static_cast<unsigned char>(text[0]));
    return cp;
}

std::string encodeUtf8(std::uint32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string upperCase(std::string_view text) {
    return mapCase(text, upper);
}

std::string lowerCase(std::string_view text) {
    return mapCase(text, lower);
}

std::string properCase(std::string_view text) {
    bool wordStart = true;
    return mapCase(text, [&](std::uint32_t c) {
        bool letter = isLetter(c) || (c >= '0' && c <= '9') || c == '\'';
        std::uint32_t r = letter ? (wordStart ? upper(c) : lower(c)) : c;
        wordStart = !letter;
        return r;
    });
}

} // namespace platform::vbscript
