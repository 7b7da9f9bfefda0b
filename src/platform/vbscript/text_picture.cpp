/*
 * Formats a text through a picture of placeholders, marks and literals. formatTextPicture cuts the
 * picture into sections, picks one, parses it into elements and has formatSection walk them once,
 * giving each placeholder its character. The cutting step leaves quotes and backslashes in place,
 * because parseSection still needs them to tell literals from marks. isTextPicture scans the raw
 * picture separately, and formatTextPicture does not repeat that test.
 */
#include "platform/vbscript/text_picture.h"

#include "platform/utf8.h"
#include "platform/vbscript/builtin_support.h"
#include "platform/vbscript/run_limits.h"
#include "platform/vbscript/utf8_text.h"

#include <algorithm>
#include <vector>

namespace platform::vbscript {

namespace {

// The picture's sections: split at ";" outside quoted text and escapes.
std::vector<std::string> sections(const std::string& picture) {
    // Starting with one empty section means parts[0] exists even for an empty picture.
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const char c = picture[i];
        if (c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
        // The escaped character is copied along with its backslash, so "\;" does not split and an
        // escaped quote opens nothing.
        if (c == '\\' && i + 1 < picture.size()) {
            out.back() += picture[++i];
        } else if (c == '"') {
            const std::size_t end = picture.find('"', i + 1);
            // An unclosed quote runs to the end. In @"a;b";x the closing quote is at 5, so stop is
            // 6 and i becomes 5, which the loop then steps past.
            const std::size_t stop = end == std::string::npos ? picture.size() : end + 1;
            out.back().append(picture, i + 1, stop - i - 1);
            i = stop - 1;
        }
    }
    return out;
}

// One element of a section: a placeholder ("@" or "&") or text written as it stands.
struct Element {
    // 0 marks a literal element; a placeholder element leaves literal empty.
    char placeholder = 0;
    std::string literal;
};

struct Section {
    std::vector<Element> elements;
    // Equals the number of placeholder elements; formatSection relies on it to align the text and
    // to find the last one.
    int placeholders = 0;
    int letterCase = 0; // -1 lower, 1 upper, 0 as it stands
    bool fromLeft = false;
};

Section parseSection(const std::string& section) {
    Section s;
    auto literal = [&](std::string_view text) {
        // Neighbouring literal pieces join into one element; a new one starts only at the front or
        // after a placeholder.
        if (s.elements.empty() || s.elements.back().placeholder) s.elements.emplace_back();
        s.elements.back().literal += text;
    };
    for (std::size_t i = 0; i < section.size();) {
        const char c = section[i];
        if (c == '"') {
            const std::size_t end = section.find('"', i + 1);
            const std::size_t stop = end == std::string::npos ? section.size() : end;
            literal(std::string_view(section).substr(i + 1, stop - i - 1));
            i = stop + 1;
        } else if (c == '\\' || (c != '@' && c != '&' && c != '<' && c != '>' && c != '!')) {
            // One whole character, never part of a UTF-8 sequence.
            if (c == '\\') ++i;
            // A backslash that ends the section has nothing to escape and writes nothing.
            if (i >= section.size()) break;
            const std::size_t length = decodeUtf8At(section, i).length;
            literal(std::string_view(section).substr(i, length));
            i += length;
        } else {
            if (c == '@' || c == '&') {
                s.elements.push_back({c, {}});
                ++s.placeholders;
            } else if (c == '!') {
                s.fromLeft = true;
            } else {
                // The last "<" or ">" wins and governs the whole section, wherever it stands.
                s.letterCase = c == '<' ? -1 : 1;
            }
            ++i;
        }
    }
    return s;
}

std::string formatSection(const Section& s, std::string text) {
    // The cursor below views text, so text must have its final case before the cursor is built.
    if (s.letterCase < 0) text = lowerCase(text);
    if (s.letterCase > 0) text = upperCase(text);
    reserveText(text.size());
    // The picture asks for characters in order: a cursor finds them without an index of the text.
    const CharCursor cursor(text);
    auto at = [&](long k) { return cursor.byteOf(static_cast<std::size_t>(k)); };
    const auto count = static_cast<long>(cursor.count());
    auto character = [&](long k) {
        const std::size_t begin = at(k);
        return text.substr(begin, at(k + 1) - begin);
    };
    std::string out;
    if (s.placeholders == 0) {
        for (const Element& e : s.elements)
            out += e.literal;
        return out + text;
    }
    // Placeholder p (0-based) takes character first + p; the characters outside the placeholders
    // go with the first (filling from the right) or the last (from the left) placeholder.
    const long extra = std::max(0L, count - s.placeholders);
    // With "@@@", "abcde" gives extra 2 and first 2: "ab" goes out ahead and the placeholders take
    // c, d, e. "ab" gives first -1, so the first placeholder has no character.
    const long first = s.fromLeft ? 0 : count - s.placeholders;
    long p = 0;
    for (const Element& e : s.elements) {
        if (!e.placeholder) {
            out += e.literal;
            continue;
        }
        // The surplus follows any literals before the first placeholder: "x@-@" turns "abcd" into
        // "xabc-d", and with "!" into "xa-bcd".
        if (p == 0 && !s.fromLeft && extra > 0) out += text.substr(0, at(extra));
        // k is negative only when filling from the right, and reaches count only when filling from
        // the left.
        const long k = first + p;
        if (k >= 0 && k < count)
            out += character(k);
        else if (e.placeholder == '@')
            out += ' ';
        if (p == s.placeholders - 1 && s.fromLeft && extra > 0) out += text.substr(at(s.placeholders));
        ++p;
    }
    return out;
}

} // namespace

bool isTextPicture(const std::string& picture) {
    bool placeholder = false, modifier = false, digits = false;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const char c = picture[i];
        if (c == '"') {
            i = picture.find('"', i + 1);
            if (i == std::string::npos) break;
        } else if (c == '\\') {
            ++i;
        } else if (c == '@' || c == '&') {
            placeholder = true;
        } else if (c == '<' || c == '>' || c == '!') {
            modifier = true;
        } else if (c == '0' || c == '#') {
            digits = true;
        }
    }
    // A placeholder settles it even beside digits: ">@0" is a text picture, ">0" is not.
    return placeholder || (modifier && !digits && !isDatePicture(picture));
}

std::optional<std::string> formatTextPicture(const std::optional<std::string>& text,
                                             const std::string& picture) {
    const std::vector<std::string> parts = sections(picture);
    const bool empty = !text || text->empty();
    // Only Null gives up here. An empty text still uses the single section, so "@@" gives it two
    // blanks.
    if (!text && parts.size() < 2) return std::nullopt;
    const std::string& section = empty && parts.size() >= 2 ? parts[1] : parts[0];
    return formatSection(parseSection(section), text ? *text : std::string());
}

} // namespace platform::vbscript
