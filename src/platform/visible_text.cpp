#include "platform/visible_text.h"

#include "platform/utf8.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace platform {

namespace {

// Characters that show nothing, break the line or turn the order of the text around them.
bool invisible(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0xAD || c == 0x061C || c == 0x180E ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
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
    if (invisible(c)) {
        std::snprintf(buffer, sizeof buffer, "<U+%04X>", static_cast<unsigned>(c));
        return buffer;
    }
    return std::string(bytes);
}

} // namespace

std::string visibleText(const std::string& text, std::size_t maxCharacters) {
    std::string out;
    std::size_t characters = 0;
    const std::string ellipsis = encodeUtf8(0x2026);
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = decodeUtf8At(text, i);
        const std::string piece = shown(step, std::string_view(text).substr(i, step.length));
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
