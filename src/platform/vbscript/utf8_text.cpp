#include "platform/vbscript/utf8_text.h"

#include "platform/text_codec.h"
#include "platform/utf8.h"
#include "platform/vbscript/run_limits.h"

namespace platform::vbscript {

namespace {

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

// The run's stop is looked at between slices of a long text.
template <typename Map> std::string mapCase(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0, nextSlice = kWorkSliceBytes; i < text.size();) {
        if (i >= nextSlice) {
            workSlice();
            nextSlice = i + kWorkSliceBytes;
        }
        Utf8Step step = decodeUtf8At(text, i);
        if (!step.wellFormed) { // a stray byte stays as it is
            out += text[i++];
            continue;
        }
        const std::uint32_t cp = step.codePoint;
        const std::size_t n = step.length;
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

std::string characterSlice(std::string_view text, std::size_t first, std::size_t count) {
    auto offsets = characterOffsets(text);
    std::size_t chars = offsets.size() - 1;
    if (first >= chars) return {};
    std::size_t last = count > chars - first ? chars : first + count;
    return std::string(text.substr(offsets[first], offsets[last] - offsets[first]));
}

std::uint32_t firstCodePoint(std::string_view text) {
    if (text.empty()) return 0;
    Utf8Step step = decodeUtf8At(text, 0);
    if (!step.wellFormed) return windows1252CodePoint(static_cast<unsigned char>(text[0]));
    return step.codePoint;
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
