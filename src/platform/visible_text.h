#pragma once
// Texts from files and tables shown inside a question of ours. A layer name, a path or a script
// line can hold line breaks, bidirectional overrides or invisible characters that would let the
// text fake or push away the lines of the question around it; shown through visibleText it stays
// on one line and shows every such character.
#include <cstddef>
#include <string>

namespace platform {

// text (UTF-8) on one line: C0 controls and DEL as their control pictures (U+2400..U+2421, so a
// line break shows as "␊"), other invisible or reordering characters (C1 controls, line and
// paragraph separators, bidirectional marks and overrides, zero-width characters, the byte-order
// mark) and characters that draw as a blank other than the space (U+2000..U+200A, U+3000, the
// Hangul fillers, U+2800) as "<U+XXXX>", combining marks beyond the fourth on one character as
// "<U+XXXX>" too, a byte that is no UTF-8 as "<xNN>". With maxCharacters > 0 a longer result
// is cut to that many characters, the last of them "…".
std::string visibleText(const std::string& text, std::size_t maxCharacters = 0);

} // namespace platform
