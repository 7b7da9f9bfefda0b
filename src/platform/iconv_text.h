#pragma once
// glibc's iconv for the text codec: one converter per page and direction, opened once per thread
// (an iconv descriptor keeps state and must not be shared between threads). Pages are named as
// iconv_open takes them ("CP1251", "GBK", "ISO-8859-2"); UTF-8 is the other side of every
// conversion.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// True when iconv converts between the page and UTF-8 in both directions.
bool iconvKnows(const std::string& page);

// The outcome of one conversion: what was converted, and where it stopped.
struct IconvRun {
    std::string out;      // the converted bytes up to the stop (UTF-8 when decoding)
    std::size_t used = 0; // input bytes taken
    // Irreversible: iconv wrote some character as another one (reported only when encoding).
    enum Stop { Done, Invalid, Incomplete, Irreversible } stop = Done;
};

// Bytes of the page as UTF-8, from the start of bytes: stops at a byte sequence the page does not
// hold (Invalid) or one cut short by the end (Incomplete). The converter starts in its initial
// shift state and, when the input is all taken, writes what a stateful page still holds back.
IconvRun iconvDecode(const std::string& page, std::string_view bytes);
// UTF-8 text as bytes of the page; stops at a character the page cannot hold (Invalid), and gives
// nothing (Irreversible) when iconv wrote a character as another. When the text is all taken, the
// bytes that return a stateful page to its initial state are added.
IconvRun iconvEncode(const std::string& page, std::string_view text);

// The bytes of the first character of bytes in the page: 0 when the start is no character of the
// page, bytes.size() + 1 when the bytes end inside it.
std::size_t iconvCharacterLength(const std::string& page, std::string_view bytes);

} // namespace platform
