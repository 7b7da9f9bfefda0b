#include "platform/text_codec.h"

#include "platform/code_page_table.h"
#include "platform/iconv_text.h"
#include "platform/latin_composition.h"
#include "platform/utf8.h"

#include <algorithm>
#include <clocale>
#include <vector>
#include <wctype.h>

namespace platform {

namespace {

constexpr char32_t Replacement = U'\uFFFD';

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

char32_t windows1252CodePoint(unsigned char byte) {
    return codePageEntry(CodePage::Windows1252).byteCodePoint[byte];
}

std::string windows1252ToUtf8(const std::string& bytes) {
    return decodeCodePage(CodePage::Windows1252, bytes);
}

std::string textFromFileBytes(const std::string& bytes) {
    return isValidUtf8(bytes) ? bytes : windows1252ToUtf8(bytes);
}

std::string fileBytesFromTypedText(const std::string& text) {
    return text;
}

bool codePageHandled(CodePage page) {
    const PageKind kind = codePageEntry(page).kind;
    return kind != PageKind::Unhandled && kind != PageKind::Stateful && kind != PageKind::Foreign;
}

bool codePageKnown(CodePage page) {
    return codePageEntry(page).kind != PageKind::Unhandled;
}

bool codePageHoldsTables(CodePage page) {
    return codePageEntry(page).kind != PageKind::Foreign;
}

bool codePageMultiByte(CodePage page) {
    const PageKind kind = codePageEntry(page).kind;
    return kind == PageKind::MultiByte || kind == PageKind::Utf8;
}

const char* codePageName(CodePage page) {
    return codePageEntry(page).shownName.c_str();
}

std::string decodeCodePage(CodePage page, std::string_view bytes) {
    const PageEntry& e = codePageEntry(page);
    if (e.kind == PageKind::Utf8) return textFromFileBytes(std::string(bytes));
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    if (e.kind == PageKind::Foreign) {
        // Its bytes are not the text another program meant, whatever they look like in ASCII.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            appendUtf8(out, Replacement);
        return out;
    }
    if (e.kind == PageKind::Unhandled) {
        for (char c : bytes)
            appendUtf8(out, static_cast<unsigned char>(c) < 0x80 ? static_cast<char32_t>(c) : Replacement);
        return out;
    }
    // iconv decodes runs of whole characters; each byte it stops at shows as its fallback (a C1
    // control or U+FFFD) and decoding goes on behind it.
    for (std::size_t i = 0; i < bytes.size();) {
        const IconvRun run = iconvDecode(e.iconvName, bytes.substr(i));
        out += run.out;
        i += run.used;
        if (run.stop == IconvRun::Done) break;
        appendUtf8(out, e.kind == PageKind::SingleByte ? e.byteCodePoint[static_cast<unsigned char>(bytes[i])]
                                                       : Replacement);
        ++i;
    }
    return out;
}

namespace {

bool encodeAsTyped(CodePage page, std::string_view text, std::string& bytes) {
    const PageEntry& e = codePageEntry(page);
    if (e.kind == PageKind::Utf8) {
        bytes = std::string(text);
        return true;
    }
    if (!isValidUtf8(text) || e.kind == PageKind::Foreign) return false;
    if (e.kind == PageKind::Unhandled || e.kind == PageKind::Stateful) {
        if (!isAscii(text)) return false;
        // In a stateful page some ASCII bytes shift (UTF-7 reads "+c" as the start of a coded run).
        if (e.kind == PageKind::Stateful && decodeCodePage(page, text) != text) return false;
        bytes = std::string(text);
        return true;
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const IconvRun run = iconvEncode(e.iconvName, text.substr(i));
        if (run.stop == IconvRun::Irreversible || run.stop == IconvRun::Incomplete) return false;
        out += run.out;
        i += run.used;
        if (run.stop == IconvRun::Done) break;
        // A byte the page leaves undefined is shown as the C1 control of its number; that control
        // is stored as the byte again, so such a value survives being shown and typed back.
        const Utf8Step step = decodeUtf8At(text, i);
        if (e.kind != PageKind::SingleByte || step.codePoint < 0x80 || step.codePoint > 0x9F ||
            e.byteCodePoint[step.codePoint] != step.codePoint)
            return false;
        out += static_cast<char>(step.codePoint);
        i += step.length;
    }
    // What is stored must read back as the text typed: a page may take a character it shows as
    // another (Shift-JIS takes the backslash and shows its byte as the yen sign).
    if (decodeCodePage(page, out) != text) return false;
    bytes = std::move(out);
    return true;
}

} // namespace

bool encodeCodePage(CodePage page, std::string_view text, std::string& bytes) {
    if (encodeAsTyped(page, text, bytes)) return true;
    // Text typed in decomposed form (a letter, then its marks as characters of their own) is the
    // same text as its precomposed letters, which the page may hold where it holds no lone mark.
    if (!isValidUtf8(text)) return false;
    const std::string composed = ComposeLatinLetters(text);
    return composed != text && encodeAsTyped(page, composed, bytes);
}

// A mark belongs to the character before it, and a cut between the two changes that character
// (Windows-1258 writes the dot below of "ệ" as a byte of its own: cut before it, "ê" would be stored).
bool isCombiningMark(char32_t codePoint) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    static const wctype_t combining = utf8 ? wctype_l("combining", utf8) : 0;
    if (combining) return iswctype_l(static_cast<wint_t>(codePoint), combining, utf8) != 0;
    return codePoint >= 0x300 && codePoint <= 0x36F; // the combining diacritical marks
}

namespace {

// The bytes of the character that begins at `at` (at < bytes.size()).
std::size_t characterLength(const PageEntry& e, std::string_view bytes, std::size_t at, bool utf8) {
    if (utf8) return decodeUtf8At(bytes, at).length;
    if (e.kind != PageKind::MultiByte) return 1;
    // A byte that starts no character of the page is a character of its own.
    return std::max<std::size_t>(1, iconvCharacterLength(e.iconvName, bytes.substr(at)));
}

char32_t firstCodePoint(CodePage page, const PageEntry& e, std::string_view character, bool utf8) {
    if (utf8) return decodeUtf8At(character, 0).codePoint;
    if (e.kind == PageKind::SingleByte) return e.byteCodePoint[static_cast<unsigned char>(character[0])];
    const std::string text = decodeCodePage(page, character);
    return text.empty() ? Replacement : decodeUtf8At(text, 0).codePoint;
}

} // namespace

std::string cutInCodePage(CodePage page, std::string_view bytes, std::size_t n) {
    if (bytes.size() <= n) return std::string(bytes);
    const PageEntry& e = codePageEntry(page);
    const bool utf8 = e.kind == PageKind::Utf8 && isValidUtf8(bytes);
    const bool characters = utf8 || e.kind == PageKind::SingleByte || e.kind == PageKind::MultiByte;
    // The starts of the characters kept whole; `end` is where the cut falls.
    std::vector<std::size_t> starts;
    std::size_t end = 0;
    while (end < bytes.size()) {
        const std::size_t length = characters ? characterLength(e, bytes, end, utf8) : 1;
        if (end + length > n) break;
        starts.push_back(end);
        end += length;
    }
    // A mark left out takes its character with it (and the marks before it that belong to it too).
    if (characters)
        while (!starts.empty()) {
            const std::size_t length = characterLength(e, bytes, end, utf8);
            if (!isCombiningMark(firstCodePoint(page, e, bytes.substr(end, length), utf8))) break;
            end = starts.back();
            starts.pop_back();
        }
    return std::string(bytes.substr(0, end));
}

} // namespace platform
