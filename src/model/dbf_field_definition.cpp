#include "model/dbf_field_definition.h"

#include "platform/text_codec.h"
#include "platform/utf8.h"
#include "platform/vb_runtime.h"

#include <cwctype>
#include <locale.h>

namespace model {

namespace {

// The C.UTF-8 locale of the C library, which classes and cases the characters of every script;
// none when the library lacks it (then only A-Z and a-z are letters).
locale_t utf8Locale() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return utf8;
}

bool isLetter(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return utf8Locale() != locale_t(0) && iswalpha_l(static_cast<wint_t>(c), utf8Locale()) != 0;
}

bool isNameCharacter(char32_t c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

std::string characterProblem(const std::string& name) {
    const std::u32string characters = platform::decodeUtf8(name);
    if (characters.empty() || !isLetter(characters.front()))
        return "the field name " + name + " does not begin with a letter";
    // A combining mark after the first character belongs to a letter: Thai and Lao write their vowel
    // and tone marks so, and a name typed in decomposed form carries its accents so.
    for (char32_t c : characters)
        if (!isNameCharacter(c) && !platform::isCombiningMark(c))
            return "the field name " + name + " holds a character other than letters, digits and _";
    return {};
}

std::string nameProblem(const std::string& name, platform::CodePage page) {
    if (name.empty()) return "the field name is empty";
    if (std::string problem = characterProblem(name); !problem.empty()) return problem;
    const std::u32string characters = platform::decodeUtf8(name);
    // The descriptor holds 10 bytes of the table's code page.
    std::string bytes;
    if (!platform::encodeCodePage(page, name, bytes))
        return "the field name " + name + " cannot be written in the code page " +
               platform::codePageName(page);
    if (bytes.size() > 10) {
        // In a page of one byte per character a byte is a character.
        return bytes.size() == characters.size()
                   ? "the field name " + name + " is longer than 10 characters"
                   : "the field name " + name + " takes " + std::to_string(bytes.size()) +
                         " bytes in the code page " + platform::codePageName(page) + ", more than 10";
    }
    return {};
}

} // namespace

std::string FieldNameCharacterProblem(const std::string& name) {
    return characterProblem(name);
}

std::string UpperFieldName(const std::string& name) {
    // Letters of other scripts stay as typed: GDAL, and the command language, match field names by
    // ASCII letter case alone, so "улица" made "УЛИЦА" would not be found by the name it was given.
    return platform::upperAscii(platform::TrimBlanks(name));
}

namespace {

std::string sizeText(int length, int decimals) {
    return "(" + std::to_string(length) + "," + std::to_string(decimals) + ")";
}

} // namespace

std::string DbfFieldDefinitionProblem(const std::string& name, char type, int length, int decimals,
                                      platform::CodePage page) {
    if (std::string problem = nameProblem(platform::TrimBlanks(name), page); !problem.empty()) return problem;
    const std::string given = std::string(1, type) + sizeText(length, decimals);
    switch (type) {
    case 'C':
        if (length >= 1 && length <= 254 && decimals == 0) return {};
        return "a character field " + given + " needs a length of 1..254 and no decimals";
    case 'N':
    case 'F':
        if (length >= 1 && length <= 20 && (decimals == 0 || (decimals >= 1 && decimals <= length - 2)))
            return {};
        return "a numeric field " + given + " needs a length of 1..20 and decimals 0 or 1..length - 2";
    case 'D':
        if (length == 8 && decimals == 0) return {};
        return "a date field " + given + " needs the length 8 and no decimals";
    case 'L':
        if (length == 1 && decimals == 0) return {};
        return "a logical field " + given + " needs the length 1 and no decimals";
    default:
        return "the field type " + (type == 0 ? std::string("(none)") : std::string(1, type)) +
               " is none of C, N, F, D and L";
    }
}

} // namespace model
