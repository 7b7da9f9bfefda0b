#pragma once
// The one UTF-8 decoder, encoder and validator. Well-formed means shortest forms only, no
// surrogates and nothing above U+10FFFF. Decoding replaces each ill-formed part with one U+FFFD: a
// byte that cannot start a sequence, or the longest start of a sequence that is then cut short (the
// replacement practice of the Unicode standard).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One step of decoding at bytes[i] (i < bytes.size()).
struct Utf8Step {
    std::size_t length = 1; // bytes taken: the sequence, or the ill-formed part it replaces
    char32_t codePoint = 0; // the decoded code point; U+FFFD when !wellFormed
    bool wellFormed = false;
};
Utf8Step decodeUtf8At(std::string_view bytes, std::size_t i);

// True when the whole text is well-formed UTF-8. The empty text is.
bool isValidUtf8(std::string_view bytes);
// The code points of UTF-8 bytes, each ill-formed part becoming one U+FFFD.
std::u32string decodeUtf8(std::string_view bytes);

// A code point as UTF-8; surrogates and values above U+10FFFF, which have no UTF-8 form, become
// U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);
std::string encodeUtf8(char32_t codePoint);
std::string encodeUtf8(std::u32string_view text);

// Characters of text for counting and cutting: a well-formed sequence is one character and every
// other byte is a character of its own, so cutting never splits or loses bytes.
// Byte offsets of each character's start, plus the text's size at the end (size() - 1 characters).
std::vector<std::size_t> characterOffsets(std::string_view text);
std::size_t characterCount(std::string_view text);

} // namespace platform
