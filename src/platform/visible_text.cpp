#include "platform/visible_text.h"

#include "platform/utf8.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace platform {

namespace {

// Characters that show nothing, break the line or turn the order of the text around them, and those
// that draw as a blank without being one (wide and typographic spaces, the Hangul fillers, the
// empty Braille pattern): a name of them would look empty or like another name.
bool invisible(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0xAD || c == 0x061C || c == 0x115F || c == 0x1160 ||
           c == 0x180E || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           (c >= 0x205F && c <= 0x206F) || c == 0x2800 || c == 0x3000 || c == 0x3164 || c == 0xFEFF ||
           c == 0xFFA0 || (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
}

// Combining marks of the blocks that hold only such marks: a character may carry a few of them (a
// Vietnamese letter two, a pointed Hebrew letter three or four); beyond MaxStackedMarks they are
// shown by number, so that a stack of them cannot paint over the lines above and below.
bool combiningMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}
constexpr int MaxStackedMarks = 4;

std::string numbered(char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "<U+%04X>", static_cast<unsigned>(c));
    return buffer;
}

std::string shown(const Utf8Step& step, std::string_view bytes) {
    char buffer[16];
    if (!step.wellFormed) {
        std::string out;
        for (unsigned char b : bytes) {
            std::snprintf(buffer, sizeof buffer, "<x%02X>", b);
            out += buffer;
        }
        return out;
    }
    const char32_t c = step.codePoint;
    if (c < 0x20) return encodeUtf8(0x2400 + c);
    if (c == 0x7F) return encodeUtf8(0x2421);
    if (invisible(c)) return numbered(c);
    return std::string(bytes);
}

} // namespace

std::string visibleText(const std::string& text, std::size_t maxCharacters) {
    std::string out;
    std::size_t characters = 0;
    const std::string ellipsis = encodeUtf8(0x2026);
    int stacked = 0; // combining marks on the character before
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = decodeUtf8At(text, i);
        const bool mark = step.wellFormed && combiningMark(step.codePoint);
        stacked = mark ? stacked + 1 : 0;
        const std::string piece = mark && stacked > MaxStackedMarks
                                      ? numbered(step.codePoint)
                                      : shown(step, std::string_view(text).substr(i, step.length));
        i += step.length;
        // A piece like "<U+202E>" counts by its characters, so the cut lands where it is seen.
        const std::size_t pieceCharacters = characterCount(piece);
        if (maxCharacters > 0 && characters + pieceCharacters > maxCharacters - 1 &&
            (i < text.size() || characters + pieceCharacters > maxCharacters)) {
            // Cut: keep what fits before the ellipsis, whole characters only.
            const auto offsets = characterOffsets(piece);
            const std::size_t room = maxCharacters - 1 > characters ? maxCharacters - 1 - characters : 0;
            out += piece.substr(0, offsets[std::min(room, offsets.size() - 1)]);
            return out + ellipsis;
        }
        out += piece;
        characters += pieceCharacters;
    }
    return out;
}

} // namespace platform
