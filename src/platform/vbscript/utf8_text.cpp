/*
 * Counts, cuts and changes the case of UTF-8 text by character. Counting and slicing rest on
 * CharCursor, which goes on from its last position and starts over only when asked for an earlier
 * one. The case functions share mapCase, which decodes each character, maps its code point and
 * encodes again only what changed. Both loops call workSlice between slices of a long text, and
 * both step over a malformed byte as a single character.
 */
#include "platform/vbscript/utf8_text.h"

#include "platform/text_codec.h"
#include "platform/utf8.h"
#include "platform/vbscript/run_limits.h"

#include <algorithm>
#include <cstring>

namespace platform::vbscript {

namespace {

// Maps one code point to one code point, so U+00DF, whose full upper case is two letters, passes
// unchanged.
std::uint32_t upper(std::uint32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0x80) return c;
    // 0xF7 is the division sign, which sits among the letters.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A: pairs, upper case first; 0x139..0x148 and 0x179..0x17E pair the other way.
        bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // The parity rule would pair some of these with unrelated neighbours: 0x149 would become
        // 0x148.
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        // 0x101 is odd and gives 0x100; in the shifted ranges 0x13A is even and gives 0x139.
        bool lower = shifted ? (c % 2 == 0) : (c % 2 == 1);
        return lower ? c - 1 : c;
    }
    // Has to precede the next range, which would give 0x3A2, where there is no letter.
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
    // Has to precede the pair rule, which would turn this even code point into 0x179.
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
    // A letter is what either mapping changes; 0xDF is changed by neither and so is named.
    return upper(c) != c || lower(c) != c || c == 0xDF;
}

// The run's stop is looked at between slices of a long text.
template <typename Map> std::string mapCase(std::string_view text, Map map) {
    reserveText(text.size());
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
        // map sees the well-formed characters once each and in text order, which lets properCase
        // carry state between calls.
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

std::size_t CharCursor::count() const {
    walk(std::string_view::npos, std::string_view::npos);
    return char_;
}

std::size_t CharCursor::byteOf(std::size_t k) const {
    // Asking again for the current position costs nothing, so byteOf(k), byteOf(k + 1), byteOf(k +
    // 1) is one forward walk.
    if (k < char_) restart();
    walk(k, std::string_view::npos);
    return byte_;
}

std::size_t CharCursor::charAt(std::size_t byte) const {
    if (byte < byte_) restart();
    walk(std::string_view::npos, byte);
    // The walk steps over whole characters: in a text that starts with a two-byte letter,
    // charAt(1) ends at byte 2 and gives npos.
    return byte_ == byte ? char_ : std::string_view::npos;
}

void CharCursor::restart() const {
    // nextSlice_ goes back as well; at its old mark it would let the repeated walk run that far
    // without a stop check.
    char_ = byte_ = nextSlice_ = 0;
}

void CharCursor::walk(std::size_t chars, std::size_t bytes) const {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    const std::size_t end = std::min(bytes, text_.size());
    while (char_ < chars && byte_ < end) {
        if (byte_ >= nextSlice_) {
            if (byte_ > 0) workSlice();
            nextSlice_ = byte_ + kWorkSliceBytes;
        }
        // Eight ASCII bytes are eight characters.
        const std::size_t stop = std::min(end, nextSlice_);
        // Both limits need room for eight, or the jump could pass the character or byte asked for.
        while (byte_ + 8 <= stop && chars - char_ >= 8) {
            std::uint64_t word;
            std::memcpy(&word, text_.data() + byte_, 8);
            if (word & kHighBits) break;
            byte_ += 8;
            char_ += 8;
        }
        // Decodes at most eight characters singly, then lets the outer loop try the fast path
        // again. This also finishes tails shorter than eight bytes.
        for (std::size_t n = 0; n < 8 && char_ < chars && byte_ < end; ++n) {
            const Utf8Step s = decodeUtf8At(text_, byte_);
            byte_ += s.wellFormed ? s.length : 1;
            ++char_;
        }
    }
}

std::size_t countCharacters(std::string_view text) {
    return CharCursor(text).count();
}

std::string characterSlice(std::string_view text, std::size_t first, std::size_t count) {
    const CharCursor at(text);
    const std::size_t begin = at.byteOf(first);
    // A text never has more characters than bytes, so a larger count means the end. Testing it
    // first keeps a count of npos from overflowing the sum.
    const std::size_t end = count > text.size() ? text.size() : at.byteOf(first + count);
    reserveText(end - begin);
    return std::string(text.substr(begin, end - begin));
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
        // Digits and apostrophes continue a word, so "o'neil 2nd" becomes "O'neil 2nd".
        bool letter = isLetter(c) || (c >= '0' && c <= '9') || c == '\'';
        std::uint32_t r = letter ? (wordStart ? upper(c) : lower(c)) : c;
        wordStart = !letter;
        return r;
    });
}

} // namespace platform::vbscript
