#pragma once
// The one place where bytes from files meet a person. Strings in the program hold the bytes read
// from files and are written back byte for byte; where such text is shown, it is decoded here.
// Text of a known code page (an attribute table's) is decoded and encoded in that page; other text
// (names, paths, log lines) is UTF-8 when its bytes are valid UTF-8, else Windows-1252 (the code
// page of files written by older programs), and text typed for it is stored as UTF-8 unchanged.
#include "platform/utf8.h" // isValidUtf8, the check textFromFileBytes makes

#include <string>
#include <string_view>

namespace platform {

// Windows-1252 bytes as UTF-8. The five bytes the code page leaves undefined (81, 8D, 8F, 90, 9D)
// become the C1 control characters of the same number, as Windows itself decodes them.
std::string windows1252ToUtf8(const std::string& bytes);

// The Unicode code point of one Windows-1252 byte.
char32_t windows1252CodePoint(unsigned char byte);

// Bytes from a file as text for a person (UTF-8): unchanged when valid UTF-8, else decoded as
// Windows-1252.
std::string textFromFileBytes(const std::string& bytes);

// Text typed by a person (UTF-8) as the bytes to store: UTF-8, unchanged.
std::string fileBytesFromTypedText(const std::string& text);

// ---- Code pages of attribute tables -----------------------------------------------------------
enum class CodePage { Windows1252, Latin1, Cp850, Cp437, Utf8 };

// The page a ".cpg" file names ("UTF-8", "65001", "1252", "ANSI 1252", "850", "OEM 850", "437",
// "ISO-8859-1", "88591", letter case and blanks ignored); false for any other text.
bool codePageOfCpg(std::string_view text, CodePage& page);
// The page of a dBASE language-driver byte (1 and 0x7D+ OEM 437, 2 OEM 850, 3 and 0x57..0x59
// Windows ANSI); false for 0 and the drivers of other pages.
bool codePageOfLanguageDriver(unsigned char driver, CodePage& page);
// "Windows-1252", "ISO-8859-1", "CP850", "CP437", "UTF-8".
const char* codePageName(CodePage page);

// Bytes of the page as UTF-8. A UTF-8 page decodes as textFromFileBytes does.
std::string decodeCodePage(CodePage page, std::string_view bytes);
// UTF-8 text as bytes of the page; false (bytes untouched) when a character has no byte there.
// The UTF-8 page takes the text as it stands.
bool encodeCodePage(CodePage page, std::string_view text, std::string& bytes);

} // namespace platform
