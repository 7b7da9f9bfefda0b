#pragma once
// The one place where bytes from files meet a person. Strings in the program hold the bytes read
// from files and are written back byte for byte; where such text is shown, it is decoded here.
// Text of a known code page (an attribute table's) is decoded and encoded in that page; other text
// (names, paths, log lines) is UTF-8 when its bytes are valid UTF-8, else Windows-1252 (the code
// page of files written by older programs), and text typed for it is stored as UTF-8 unchanged.
#include "platform/utf8.h" // isValidUtf8, the check textFromFileBytes makes

#include <cstddef>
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
// Every page a ".cpg" or a dBASE language-driver byte can name, converted by glibc's iconv as GDAL
// converts it. A page is a small handle into a table kept for the whole run, so it copies and
// compares cheaply; the five below exist from the start, others are added as files name them.
class CodePage {
public:
    static const CodePage Windows1252, Latin1, Cp850, Cp437, Utf8;
    constexpr CodePage() = default;
    friend constexpr bool operator==(CodePage, CodePage) = default;
    // The page's place in the codec's table of pages, and the page at a place (the codec's own use).
    constexpr int id() const { return id_; }
    static constexpr CodePage withId(int id) { return CodePage(id); }

private:
    constexpr explicit CodePage(int id) : id_(id) {}
    int id_ = 0;
};
inline constexpr CodePage CodePage::Windows1252{0};
inline constexpr CodePage CodePage::Latin1{1};
inline constexpr CodePage CodePage::Cp850{2};
inline constexpr CodePage CodePage::Cp437{3};
inline constexpr CodePage CodePage::Utf8{4};

// The page of an iconv name ("CP1251", "windows-1251", "GBK", "ISO-8859-2"); one iconv does not know
// (or that does not keep ASCII as it is) is a page that cannot be handled, kept under that name.
CodePage codePageNamed(std::string_view name);
// False for a page that cannot be handled: it shows only ASCII and takes only ASCII text.
bool codePageHandled(CodePage page);
// True for a page iconv knows (whether or not its tables can be edited here).
bool codePageKnown(CodePage page);
// False for a page that writes the blanks, digits and letters of a dBASE table as other bytes
// (UTF-16, UTF-32, EBCDIC): no value can be written in it, and its values show as undecodable.
bool codePageHoldsTables(CodePage page);
// True for a page of characters of one or more bytes (the East Asian pages, UTF-8).
bool codePageMultiByte(CodePage page);

// The page a ".cpg" file names, read as GDAL reads it: its first line; "UTF-8", "UTF8", "65001";
// a number 437..950 or 1250..1258 as that Windows or OEM page ("1251", also "ANSI 1252", "OEM 850");
// "8859-n", "88592" as ISO-8859-n; any other text as an iconv name ("CP1251", "cp866", "GBK",
// "SHIFT_JIS", "Big5"), a page that cannot be handled when iconv does not know it. Letter case and
// blanks are ignored. False only for an empty text, which names no page.
bool codePageOfCpg(std::string_view text, CodePage& page);
// The page of a dBASE language-driver byte (header byte 29) as GDAL maps it (1 CP437, 2 CP850,
// 3 Windows-1252, 0x57 ISO-8859-1, 0x26 CP866, 0x64 CP852, 0x7A CP936, 0xC8..0xCC Windows-1250,
// -1251, -1254, -1253, -1257, ...); false for 0 and the bytes GDAL names no page for.
bool codePageOfLanguageDriver(unsigned char driver, CodePage& page);
// The page's name for a person: "Windows-1252", "ISO-8859-1", "CP850", "CP437", "UTF-8",
// "Windows-1251", "GBK", or the name a file gave a page that cannot be handled.
const char* codePageName(CodePage page);

// Bytes of the page as UTF-8. A UTF-8 page decodes as textFromFileBytes does. A byte the page does
// not define shows as U+FFFD, or, at 80..9F of a single-byte page, as the C1 control of its number
// (as Windows decodes them); a page that cannot be handled shows its ASCII and U+FFFD for the rest,
// one that cannot hold a table shows U+FFFD for every byte.
std::string decodeCodePage(CodePage page, std::string_view bytes);
// True for a combining mark (the character class "combining" of glibc's C.UTF-8 locale): a tone
// mark or accent written as a character of its own, after the letter it belongs to.
bool isCombiningMark(char32_t codePoint);
// UTF-8 text as bytes of the page; false (bytes untouched) when a character has no byte there (text
// typed in decomposed form is taken as its precomposed letters where only those fit). The
// UTF-8 page takes the text as it stands; a page that cannot be handled takes only ASCII, and then
// only text that reads back as it stands; a page that cannot hold a table takes nothing.
bool encodeCodePage(CodePage page, std::string_view text, std::string& bytes);
// The first bytes of bytes in the page, at most n of them and never part of a character: a
// character of several bytes that does not fit whole is left out with what follows it, and so is a
// character whose combining mark (a tone mark written as a character of its own) does not fit.
std::string cutInCodePage(CodePage page, std::string_view bytes, std::size_t n);

} // namespace platform
