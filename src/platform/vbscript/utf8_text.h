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
