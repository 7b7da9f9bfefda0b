#include "platform/text_codec.h"

#include "platform/utf8.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace platform {

namespace {

// Code points of the bytes 80..9F; the rest of Windows-1252 equals Latin-1.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

// Code points of the bytes 80..FF of the two OEM pages.
constexpr char32_t kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80..87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88..8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90..97
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 98..9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0..A7
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8..AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // B0..B7
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // B8..BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // C0..C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8..CF
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // D0..D7
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // D8..DF
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // E0..E7
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // E8..EF
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // F0..F7
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // F8..FF
};
constexpr char32_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80..87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88..8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90..97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 98..9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0..A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8..AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0..B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8..BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0..C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8..CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0..D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8..DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0..E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // E8..EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0..F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // F8..FF
};

char32_t codePointOf(CodePage page, unsigned char byte) {
    if (byte < 0x80) return byte;
    switch (page) {
    case CodePage::Latin1:
        return byte;
    case CodePage::Cp850:
        return kCp850High[byte - 0x80];
    case CodePage::Cp437:
        return kCp437High[byte - 0x80];
    default:
        return windows1252CodePoint(byte);
    }
}

// Code point -> byte of a single-byte page, built once per page.
const std::map<char32_t, char>& bytesOf(CodePage page) {
    static std::map<CodePage, std::map<char32_t, char>> tables;
    auto [it, made] = tables.try_emplace(page);
    if (made)
        for (int b = 0; b < 256; ++b)
            it->second.emplace(codePointOf(page, static_cast<unsigned char>(b)), static_cast<char>(b));
    return it->second;
}

// Upper case without blanks, "-" or "_", so "ANSI 1252", "cp-1252" and "Windows_1252" compare alike.
std::string cpgKey(std::string_view text) {
    std::string key;
    for (char c : text)
        if (c != ' ' && c != '-' && c != '_' && c != '\t' && c != '\r' && c != '\n')
            key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

} // namespace

char32_t windows1252CodePoint(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : static_cast<char32_t>(byte);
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

bool codePageOfCpg(std::string_view text, CodePage& page) {
    static const std::map<std::string, CodePage> names = {
        {"UTF8", CodePage::Utf8},          {"65001", CodePage::Utf8},
        {"1252", CodePage::Windows1252},   {"ANSI1252", CodePage::Windows1252},
        {"CP1252", CodePage::Windows1252}, {"WINDOWS1252", CodePage::Windows1252},
        {"850", CodePage::Cp850},          {"OEM850", CodePage::Cp850},
        {"CP850", CodePage::Cp850},        {"IBM850", CodePage::Cp850},
        {"437", CodePage::Cp437},          {"OEM437", CodePage::Cp437},
        {"CP437", CodePage::Cp437},        {"IBM437", CodePage::Cp437},
        {"88591", CodePage::Latin1},       {"ISO88591", CodePage::Latin1},
        {"LATIN1", CodePage::Latin1},
    };
    const auto it = names.find(cpgKey(text));
    if (it == names.end()) return false;
    page = it->second;
    return true;
}

bool codePageOfLanguageDriver(unsigned char driver, CodePage& page) {
    switch (driver) {
    case 0x01:
    case 0x09:
    case 0x0B:
    case 0x0D:
    case 0x0E:
    case 0x0F:
    case 0x11:
    case 0x15:
    case 0x18:
    case 0x19:
    case 0x1B:
        page = CodePage::Cp437;
        return true;
    case 0x02:
    case 0x10:
    case 0x12:
    case 0x14:
    case 0x16:
    case 0x17:
    case 0x1A:
    case 0x1D:
    case 0x25:
    case 0x37:
        page = CodePage::Cp850;
        return true;
    case 0x03:
    case 0x57:
    case 0x58:
    case 0x59:
        page = CodePage::Windows1252;
        return true;
    default:
        return false;
    }
}

const char* codePageName(CodePage page) {
    switch (page) {
    case CodePage::Latin1:
        return "ISO-8859-1";
    case CodePage::Cp850:
        return "CP850";
    case CodePage::Cp437:
        return "CP437";
    case CodePage::Utf8:
        return "UTF-8";
    default:
        return "Windows-1252";
    }
}

std::string decodeCodePage(CodePage page, std::string_view bytes) {
    if (page == CodePage::Utf8) return textFromFileBytes(std::string(bytes));
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char c : bytes)
        appendUtf8(out, codePointOf(page, static_cast<unsigned char>(c)));
    return out;
}

bool encodeCodePage(CodePage page, std::string_view text, std::string& bytes) {
    if (page == CodePage::Utf8) {
        bytes = std::string(text);
        return true;
    }
    const auto& table = bytesOf(page);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = decodeUtf8At(text, i);
        if (!step.wellFormed) return false;
        const auto it = table.find(step.codePoint);
        if (it == table.end()) return false;
        out += it->second;
        i += step.length;
    }
    bytes = std::move(out);
    return true;
}

} // namespace platform
