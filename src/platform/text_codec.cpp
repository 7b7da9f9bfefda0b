#include "platform/text_codec.h"

#include "platform/code_page_table.h"
#include "platform/iconv_text.h"
#include "platform/utf8.h"

#include <algorithm>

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

bool encodeCodePage(CodePage page, std::string_view text, std::string& bytes) {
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

std::string cutInCodePage(CodePage page, std::string_view bytes, std::size_t n) {
    if (bytes.size() <= n) return std::string(bytes);
    const PageEntry& e = codePageEntry(page);
    if (e.kind == PageKind::Utf8) {
        if (isValidUtf8(bytes))
            while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
                --n;
        return std::string(bytes.substr(0, n));
    }
    if (e.kind != PageKind::MultiByte) return std::string(bytes.substr(0, n));
    std::size_t end = 0;
    while (end < n) {
        // A byte that starts no character of the page is a character of its own.
        const std::size_t length =
            std::max<std::size_t>(1, iconvCharacterLength(e.iconvName, bytes.substr(end)));
        if (end + length > n) break;
        end += length;
    }
    return std::string(bytes.substr(0, end));
}

} // namespace platform
