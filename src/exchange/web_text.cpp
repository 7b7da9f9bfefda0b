/*
 * Turns names, labels and field values into text that can stand in XML, HTML, script strings and
 * addresses. The XML and HTML forms decode the bytes to UTF-8 and share one markup escaper, while
 * ScriptText and UrlPathPiece work on the bytes as given. A value shown as HTML from a script goes
 * through HtmlContent first and ScriptText second, since the first leaves the quotes that the
 * second replaces.
 */
#include "exchange/web_text.h"

#include "platform/text_codec.h"
#include "platform/utf8.h"

namespace exchange {

namespace {

// Code points XML 1.0 allows (the Char production).
bool isXmlChar(char32_t c) {
    if (c == 0x9 || c == 0xA || c == 0xD) return true;
    if (c < 0x20) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// text (UTF-8) with the markup characters written as entities; quotes too when asked.
std::string escapeMarkup(const std::string& text, bool quotes) {
    std::string out;
    out.reserve(text.size());
    // Going byte by byte is enough: the bytes of a multi-byte UTF-8 character are all 0x80 or
    // above, so none equals a markup character.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += quotes ? "&quot;" : "\"";
            break;
        case '\'':
            out += quotes ? "&#39;" : "'";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string escaped(std::string_view bytes, bool quotes) {
    return escapeMarkup(platform::textFromFileBytes(std::string(bytes)), quotes);
}

} // namespace

std::string XmlText(std::string_view bytes) {
    const std::string text = platform::textFromFileBytes(std::string(bytes));
    std::u32string kept;
    for (char32_t c : platform::decodeUtf8(text))
        if (isXmlChar(c)) kept += c;
    return escapeMarkup(platform::encodeUtf8(kept), false);
}

std::string HtmlText(std::string_view bytes) {
    return escaped(bytes, true);
}

std::string HtmlContent(std::string_view bytes) {
    return escaped(bytes, false);
}

std::string ScriptText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '\'':
            // Closes the string, joins the character and opens a new string, so the result is
            // valid only between apostrophes.
            out += "' + String.fromCharCode(39) + '";
            break;
        case '"':
            out += "' + String.fromCharCode(34) + '";
            break;
        case '\n':
        case '\r':
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
    const std::size_t a = out.find_first_not_of(' ');
    // Text of blanks alone ends here, because substr would throw for npos.
    if (a == std::string::npos) return std::string();
    return out.substr(a, out.find_last_not_of(' ') - a + 1);
}

std::string UrlPathPiece(std::string_view bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            // High four bits first: byte 0xC3 gives "%C3". The unsigned copy keeps bytes from 0x80
            // up from becoming negative indexes.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace exchange
