#pragma once
// The codec's table of code pages: what a CodePage handle stands for. Each page is looked at once,
// when it is first named: whether iconv knows it, whether its characters take one byte or more, and
// what each byte alone decodes to.
#include "platform/text_codec.h"

#include <array>
#include <string>

namespace platform {

enum class PageKind {
    Utf8,
    SingleByte, // every byte alone is a character or undefined
    MultiByte,  // some bytes 80..FF start a character of several bytes
    Stateful,   // ASCII bytes shift between character sets (ISO-2022): decoded, but takes only ASCII,
                // since a field cut to its width would lose the shift back
    Foreign,    // iconv knows the page but writes ASCII as other bytes (UTF-16, UTF-32, EBCDIC): the
                // blanks, digits and letters of a dBASE table are not what the page reads there
    Unhandled,  // iconv does not know the page
};

struct PageEntry {
    std::string iconvName; // as iconv_open takes it
    std::string shownName; // codePageName
    PageKind kind = PageKind::Unhandled;
    // Single-byte pages: each byte's character; a byte the page leaves undefined has its fallback,
    // the C1 control of its number at 80..9F (as Windows decodes them), else U+FFFD.
    std::array<char32_t, 256> byteCodePoint{};
};

// The entry of a page; it stays in place for the whole run.
const PageEntry& codePageEntry(CodePage page);

} // namespace platform
