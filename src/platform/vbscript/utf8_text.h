#pragma once
// Script strings are UTF-8; the text functions count, cut and compare characters, not bytes. A byte
// that does not start a well-formed sequence counts as one character of its own (its Windows-1252
// meaning), so cutting never splits or loses bytes. Counting, character offsets and encoding are
// those of "platform/utf8.h".
#include "platform/utf8.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::vbscript {

// Character positions of a text, found by walking it from the last position asked for: sequential
// use costs one pass over the text and no index of it (a script may cut or search a long text
// often). Runs of ASCII are crossed eight bytes at a time; a long walk looks at the run's stop
// between slices.
class CharCursor {
public:
    explicit CharCursor(std::string_view text) : text_(text) {}
    // The number of characters.
    std::size_t count() const;
    // Byte offset of character k, or the text's size when it has fewer characters.
    std::size_t byteOf(std::size_t k) const;
    // Character index of the character starting at byte; npos inside a character.
    std::size_t charAt(std::size_t byte) const;

private:
    void restart() const;
    // Walks on while fewer than chars characters and bytes have been passed.
    void walk(std::size_t chars, std::size_t bytes) const;
    std::string_view text_;
    mutable std::size_t char_ = 0, byte_ = 0, nextSlice_ = 0;
};

// The number of characters of a text (the run's stop is looked at on a long one).
std::size_t countCharacters(std::string_view text);

// Characters [first, first + count) (0-based, clamped to the text).
std::string characterSlice(std::string_view text, std::size_t first, std::size_t count);

// The code point of the first character (a stray byte gives its Windows-1252 meaning); 0 for "".
std::uint32_t firstCodePoint(std::string_view text);

// Upper and lower case for ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters; other
// characters pass unchanged.
std::string upperCase(std::string_view text);
std::string lowerCase(std::string_view text);
// Every word's first letter upper case, the rest lower case (StrConv's proper case).
std::string properCase(std::string_view text);

} // namespace platform::vbscript
