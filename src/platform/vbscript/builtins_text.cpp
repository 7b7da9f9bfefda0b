// Text functions: lengths, cuts, searches and cases count characters of the UTF-8 text. A Null text
// gives Null where VBScript passes Null through, and "Invalid use of Null" where it does not.
#include "platform/text_codec.h"
#include "platform/vb_dates.h"
#include "platform/vb_runtime.h"
#include "platform/vbscript/builtin_support.h"
#include "platform/vbscript/builtins.h"
#include "platform/vbscript/number_text.h"
#include "platform/vbscript/run_limits.h"
#include "platform/vbscript/text_picture.h"
#include "platform/vbscript/utf8_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::vbscript {

namespace {

constexpr std::size_t npos = std::string::npos;

// The length check of a text still growing; the finished text is charged with reserveText.
void checkLength(std::size_t bytes) {
    if (bytes > kMaxStringLength) raise(err::OutOfStringSpace);
}

// Finds a text in another in time linear in both (Knuth-Morris-Pratt: the scan never steps back in
// the text, whatever the two texts repeat), so no pair of texts a script builds makes a search
// quadratic; the run's stop check runs after every slice of the text scanned.
class LinearSearch {
public:
    explicit LinearSearch(std::string_view needle) : needle_(needle) {
        chargeScriptMemory(needle.size() * sizeof(std::uint32_t));
        border_.assign(needle.size(), 0);
        // border_[j]: the length of the longest proper prefix of needle[0..j] that also ends it.
        for (std::size_t j = 1, k = 0; j < needle.size(); ++j) {
            while (k > 0 && needle[j] != needle[k])
                k = border_[k - 1];
            if (needle[j] == needle[k]) ++k;
            border_[j] = static_cast<std::uint32_t>(k);
        }
    }

    // Calls found(p) for every byte p at or after `from` where the needle starts and ends by `end`,
    // in order, until it returns true.
    template <class Found>
    void scan(std::string_view hay, std::size_t from, std::size_t end, Found found) const {
        const std::size_t m = needle_.size();
        end = std::min(end, hay.size());
        if (m == 0) {
            if (from <= end) found(from);
            return;
        }
        std::size_t k = 0; // bytes of the needle matched before position i
        std::size_t nextSlice = from + kWorkSliceBytes;
        for (std::size_t i = from; i < end; ++i) {
            if (i >= nextSlice) {
                workSlice();
                nextSlice = i + kWorkSliceBytes;
            }
            if (k == 0) {
                // Nothing matched: straight to the next place the needle's first byte appears.
                const void* at = std::memchr(hay.data() + i, needle_[0], end - i);
                if (!at) return;
                i = static_cast<std::size_t>(static_cast<const char*>(at) - hay.data());
                k = 1;
            } else {
                while (k > 0 && hay[i] != needle_[k])
                    k = border_[k - 1];
                if (hay[i] == needle_[k]) ++k;
            }
            if (k == m) {
                if (found(i + 1 - m)) return;
                k = border_[m - 1];
            }
        }
    }

private:
    std::string_view needle_;
    std::vector<std::uint32_t> border_;
};

// Searches one text for another by characters, binary or case-blind. The texts are the caller's
// (kept while the searcher lives), folded to lower case for a case-blind search.
class Searcher {
public:
    Searcher(const std::string& haystack, const std::string& needle, bool textCompare)
        : foldedHay_(textCompare ? lowerCase(haystack) : std::string()),
          foldedNeedle_(textCompare ? lowerCase(needle) : std::string()),
          hay_(textCompare ? std::string_view(foldedHay_) : std::string_view(haystack)),
          needle_(textCompare ? std::string_view(foldedNeedle_) : std::string_view(needle)), cursor_(hay_),
          chars_(cursor_.count()), search_(needle_) {}

    std::size_t chars() const { return chars_; }
    std::size_t needleChars() const { return CharCursor(needle_).count(); }

    // First match at or after character `from`; npos when none. A match must start a character.
    std::size_t find(std::size_t from) const {
        if (from > chars()) return npos;
        std::size_t k = npos;
        search_.scan(hay_, cursor_.byteOf(from), hay_.size(), [&](std::size_t pos) {
            k = cursor_.charAt(pos);
            return k != npos;
        });
        return k;
    }
    // Last match starting at or before character `from`; npos when none. The text is scanned
    // forward to there: the positions of characters are known only from the text's start.
    std::size_t rfind(std::size_t from) const {
        if (from > chars()) from = chars();
        const std::size_t last = cursor_.byteOf(from);
        std::size_t k = npos;
        search_.scan(hay_, 0, last + needle_.size(), [&](std::size_t pos) {
            if (pos > last) return true;
            if (const std::size_t c = cursor_.charAt(pos); c != npos) k = c;
            return false;
        });
        return k;
    }

private:
    std::string foldedHay_, foldedNeedle_;
    std::string_view hay_, needle_;
    CharCursor cursor_;
    std::size_t chars_;
    LinearSearch search_;
};

// A count argument: Null is "Invalid use of Null", a negative count an invalid call.
std::size_t countArg(const Arguments& a, std::size_t i) {
    std::int32_t n = longArg(a, i);
    requireNonNegative(n);
    return static_cast<std::size_t>(n);
}

// The argument's text, taken from the argument itself when it is one (the arguments are the call's
// own values): a long text is not copied once more to be cut or trimmed.
std::string takeText(Arguments& a, std::size_t i) {
    Variant& v = a.mutableAt(i);
    if (v.isString()) return std::move(v.s);
    return toText(v, a.decimalSeparator());
}

// Byte order of two texts, compared a slice at a time with the run's stop check between slices.
int compareInSlices(std::string_view x, std::string_view y) {
    for (std::size_t at = 0;; at += kWorkSliceBytes) {
        const int c = x.substr(std::min(at, x.size()), kWorkSliceBytes)
                          .compare(y.substr(std::min(at, y.size()), kWorkSliceBytes));
        if (c != 0 || at + kWorkSliceBytes >= std::max(x.size(), y.size())) return c;
        workSlice();
    }
}

// The first character of the first argument's text (Asc, AscW); a text is read where it stands, not
// copied first.
std::uint32_t firstCodePointArg(const Arguments& a) {
    const Variant& v = a.at(0);
    std::string converted;
    const std::string& s = v.isString() ? v.s : (converted = textArg(a, 0));
    if (s.empty()) raise(err::InvalidCall);
    return firstCodePoint(s);
}

// Left and Right: the first or last n characters.
Variant cut(Arguments& a, bool fromRight) {
    const Variant& v = a.at(0);
    std::size_t n = countArg(a, 1);
    if (v.isNull()) return Variant::null();
    std::string s = takeText(a, 0);
    const CharCursor at(s);
    const std::size_t begin = fromRight ? at.byteOf(at.count() > n ? at.count() - n : 0) : 0;
    const std::size_t end = fromRight ? s.size() : at.byteOf(n);
    if (begin == 0 && end == s.size()) return Variant::string(std::move(s));
    // The cut is a text of its own: the long one is not kept behind it.
    reserveText(end - begin);
    return Variant::string(s.substr(begin, end - begin));
}

Variant caseOf(Arguments& a, std::string (*map)(std::string_view)) {
    const Variant& v = a.at(0);
    if (v.isNull()) return Variant::null();
    if (v.isString()) return Variant::string(map(v.s));
    return Variant::string(map(toText(v, a.decimalSeparator())));
}

// The blanks go from the text in place: no second copy of a long text.
Variant trimmed(Arguments& a, bool left, bool right) {
    if (a.at(0).isNull()) return Variant::null();
    std::string s = takeText(a, 0);
    std::size_t b = 0, e = s.size();
    if (left) b = std::min(s.find_first_not_of(' '), e);
    if (right)
        while (e > b && s[e - 1] == ' ')
            --e;
    s.erase(e);
    s.erase(0, b);
    if (s.capacity() > 2 * s.size() + 64) s.shrink_to_fit();
    return Variant::string(std::move(s));
}

// Windows-1252 code of a code point (Asc's ANSI meaning); "?" for characters the code page lacks.
int ansiCode(std::uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int b = 0x80; b < 0xA0; ++b)
        if (windows1252CodePoint(static_cast<unsigned char>(b)) == cp) return b;
    return '?';
}

std::string repeatText(const std::string& unit, std::size_t n) {
    if (unit.empty() || n == 0) return {};
    if (n > kMaxStringLength / unit.size()) raise(err::OutOfStringSpace);
    reserveText(unit.size() * n);
    std::string out;
    out.reserve(unit.size() * n);
    // Built a slice at a time, with the stop check between slices (a short text is one slice).
    const std::size_t perSlice = std::min(n, std::max<std::size_t>(1, kWorkSliceBytes / unit.size()));
    std::string slice;
    slice.reserve(perSlice * unit.size());
    for (std::size_t k = 0; k < perSlice; ++k)
        slice += unit;
    std::size_t done = 0;
    for (; done + perSlice <= n; done += perSlice) {
        if (done > 0) workSlice();
        out += slice;
    }
    for (; done < n; ++done)
        out += unit;
    return out;
}

// The pieces Split and Filter return, kept as the elements of the array to be: each growth of the
// list charged to the run before it is made (more than an array may hold refused), each piece as
// it is added, and the stop check run between slices of the pieces.
class TextList {
public:
    std::size_t size() const { return items_.size(); }
    void add(std::string piece) {
        if (items_.size() >= kMaxArrayElements) raise(err::OutOfMemory);
        if (items_.size() == items_.capacity()) {
            const std::size_t grown =
                std::min(kMaxArrayElements, std::max<std::size_t>(16, 2 * items_.capacity()));
            reserveArray(grown);
            items_.reserve(grown);
        }
        chargeScriptMemory(piece.size());
        items_.push_back(Variant::string(std::move(piece)));
        meter_.elements();
    }
    Variant array() {
        auto data = std::make_shared<ArrayData>();
        data->counts.push_back(static_cast<std::int32_t>(items_.size()));
        data->items = std::move(items_);
        return Variant::array(std::move(data));
    }

private:
    std::vector<Variant> items_;
    WorkMeter meter_;
};

// Appends to a text being built: its length checked, each growth of its buffer charged to the run
// before it is made, the stop check run between slices of the work.
void appendText(std::string& out, std::string_view piece, WorkMeter& meter) {
    const std::size_t need = out.size() + piece.size();
    checkLength(need);
    if (need > out.capacity()) {
        const std::size_t grown = std::min(kMaxStringLength, std::max(need, 2 * out.capacity()));
        chargeScriptMemory(grown);
        out.reserve(grown);
    }
    out.append(piece);
    meter.bytes(piece.size());
    meter.elements();
}

// Format without a picture and with VB's named formats; other pictures go to the picture engine.
std::string formatNumberNamed(double value, const std::string& picture, bool& named) {
    named = true;
    std::string p = toLowerAscii(picture);
    if (p == "general number") return GeneralNumberText(value);
    if (p == "currency") return FormatNumber(value, "#,##0.00;(#,##0.00)");
    if (p == "fixed") return FormatNumber(value, "0.00");
    if (p == "standard") return FormatNumber(value, "#,##0.00");
    if (p == "percent") return FormatNumber(value, "0.00%");
    if (p == "scientific") return FormatNumber(value, "0.00E+00");
    if (p == "yes/no") return value != 0 ? "Yes" : "No";
    if (p == "true/false") return value != 0 ? "True" : "False";
    if (p == "on/off") return value != 0 ? "On" : "Off";
    named = false;
    return {};
}

// The system's currency symbol, written before the digits (and after a minus sign), as British
// English regional settings write it; they are also those of the system's date forms.
constexpr const char* kCurrencySymbol = "\xC2\xA3"; // the pound sign in UTF-8

// FormatNumber, FormatCurrency and FormatPercent: value[, decimals[, leading digit[, parentheses[,
// group digits]]]]; -1 and -2 (vbUseDefault) take the defaults: two decimals, a leading zero, a
// minus sign in front, digit groups. The symbol goes before the digits; a percentage is the value
// times 100 followed by "%".
std::string formatWithOptions(Arguments& a, const std::string& symbol, bool percent) {
    const Variant& v = a.at(0);
    if (v.isNull()) raise(err::InvalidUseOfNull);
    const double number = toDouble(v, a.decimalSeparator());
    std::int32_t decimals = longArg(a, 1, -1);
    if (decimals < -1 || decimals > 255) raise(err::InvalidCall);
    if (decimals == -1) decimals = 2;
    auto tristate = [&](std::size_t i, bool fallback) {
        std::int32_t value = longArg(a, i, -2);
        return value == -2 ? fallback : value != 0;
    };
    const bool leading = tristate(2, true), parens = tristate(3, false), groups = tristate(4, true);
    // The texts are built by appending in place: g++ 12 warns (-Wrestrict, wrongly) on a literal
    // concatenated with or inserted into these strings.
    std::string picture = groups ? "#,##" : "#";
    picture.push_back(leading ? '0' : '#');
    if (decimals > 0) picture.append(1, '.').append(static_cast<std::size_t>(decimals), '0');
    if (percent) picture.push_back('%'); // the picture engine multiplies by 100
    std::string digits = FormatNumber(std::fabs(number), picture);
    // Without a leading digit, a value that rounds to a whole 0 still writes its 0.
    if (digits.empty() || digits == "%") digits.insert(digits.begin(), '0');
    std::string text = symbol;
    text.append(digits);
    if (!(number < 0)) return text;
    std::string signedText(1, parens ? '(' : '-');
    signedText.append(text);
    if (parens) signedText.push_back(')');
    return signedText;
}

} // namespace

void addTextBuiltins(BuiltinTable& t) {
    addBuiltin(t, "Len", 1, 1, [](Runtime&, Arguments& a) {
        const Variant& v = a.at(0);
        if (v.isNull()) return Variant::null();
        if (v.isString()) return Variant::longValue(static_cast<std::int32_t>(countCharacters(v.s)));
        return Variant::longValue(
            static_cast<std::int32_t>(countCharacters(toText(v, a.decimalSeparator()))));
    });
    addBuiltin(t, "Left", 2, 2, [](Runtime&, Arguments& a) { return cut(a, false); });
    addBuiltin(t, "Right", 2, 2, [](Runtime&, Arguments& a) { return cut(a, true); });
    addBuiltin(t, "Mid", 2, 3, [](Runtime&, Arguments& a) {
        const Variant& v = a.at(0);
        std::int32_t start = longArg(a, 1);
        if (start < 1) raise(err::InvalidCall);
        std::size_t length = a.isMissing(2) ? npos : countArg(a, 2);
        if (v.isNull()) return Variant::null();
        if (v.isString())
            return Variant::string(characterSlice(v.s, static_cast<std::size_t>(start - 1), length));
        return Variant::string(
            characterSlice(toText(v, a.decimalSeparator()), static_cast<std::size_t>(start - 1), length));
    });
    addBuiltin(t, "LCase", 1, 1, [](Runtime&, Arguments& a) { return caseOf(a, lowerCase); });
    addBuiltin(t, "UCase", 1, 1, [](Runtime&, Arguments& a) { return caseOf(a, upperCase); });
    addBuiltin(t, "LTrim", 1, 1, [](Runtime&, Arguments& a) { return trimmed(a, true, false); });
    addBuiltin(t, "RTrim", 1, 1, [](Runtime&, Arguments& a) { return trimmed(a, false, true); });
    addBuiltin(t, "Trim", 1, 1, [](Runtime&, Arguments& a) { return trimmed(a, true, true); });
    addBuiltin(t, "Space", 1, 1,
               [](Runtime&, Arguments& a) { return Variant::string(repeatText(" ", countArg(a, 0))); });
    addBuiltin(t, "String", 2, 2, [](Runtime&, Arguments& a) {
        std::size_t n = countArg(a, 0);
        const Variant& c = a.at(1);
        if (c.isNull()) return Variant::null();
        std::string unit;
        if (c.isString()) {
            if (c.s.empty()) raise(err::InvalidCall);
            unit = characterSlice(c.s, 0, 1);
        } else {
            std::int32_t code = toLong(c, a.decimalSeparator()) % 256;
            if (code < 0) code += 256;
            unit = windows1252ToUtf8(std::string(1, static_cast<char>(code)));
        }
        return Variant::string(repeatText(unit, n));
    });

    // Character codes: Asc/Chr in the Windows-1252 code page, AscW/ChrW in Unicode.
    addBuiltin(t, "Asc", 1, 1, [](Runtime&, Arguments& a) {
        return Variant::integer(static_cast<std::int16_t>(ansiCode(firstCodePointArg(a))));
    });
    addBuiltin(t, "AscW", 1, 1, [](Runtime&, Arguments& a) {
        std::uint32_t cp = firstCodePointArg(a);
        if (cp > 0xFFFF) cp = 0xFFFD; // beyond one 16-bit unit
        return Variant::integer(static_cast<std::int16_t>(static_cast<std::uint16_t>(cp)));
    });
    addBuiltin(t, "Chr", 1, 1, [](Runtime&, Arguments& a) {
        std::int32_t code = longArg(a, 0);
        if (code < 0 || code > 255) raise(err::InvalidCall);
        return Variant::string(windows1252ToUtf8(std::string(1, static_cast<char>(code))));
    });
    addBuiltin(t, "ChrW", 1, 1, [](Runtime&, Arguments& a) {
        std::int32_t code = longArg(a, 0);
        if (code < -32768 || code > 65535) raise(err::InvalidCall);
        if (code < 0) code += 65536;
        return Variant::string(encodeUtf8(static_cast<std::uint32_t>(code)));
    });

    // Searching. InStr([start,] text, find[, compare]); positions count characters from 1.
    addBuiltin(t, "InStr", 2, 4, [](Runtime&, Arguments& a) {
        std::size_t base = 0;
        std::int32_t start = 1;
        if (a.count() >= 3) {
            if (a.at(0).isNull()) raise(err::InvalidUseOfNull);
            start = longArg(a, 0);
            if (start < 1) raise(err::InvalidCall);
            base = 1;
        }
        bool text = base == 1 && textCompareArg(a, 3);
        const Variant& hay = a.at(base);
        const Variant& find = a.at(base + 1);
        if (hay.isNull() || find.isNull()) return Variant::null();
        std::string hayText, findText;
        const std::string& h = hay.isString() ? hay.s : (hayText = toText(hay, a.decimalSeparator()));
        const std::string& f = find.isString() ? find.s : (findText = toText(find, a.decimalSeparator()));
        Searcher s(h, f, text);
        if (static_cast<std::size_t>(start) > s.chars()) return Variant::longValue(0);
        if (f.empty()) return Variant::longValue(start);
        std::size_t k = s.find(static_cast<std::size_t>(start - 1));
        return Variant::longValue(k == npos ? 0 : static_cast<std::int32_t>(k + 1));
    });
    // InStrRev(text, find[, start[, compare]]): start -1 is the end.
    addBuiltin(t, "InStrRev", 2, 4, [](Runtime&, Arguments& a) {
        std::int32_t start = longArg(a, 2, -1);
        if (start == 0 || start < -1) raise(err::InvalidCall);
        bool text = textCompareArg(a, 3);
        const Variant& hay = a.at(0);
        const Variant& find = a.at(1);
        if (hay.isNull() || find.isNull()) return Variant::null();
        std::string hayText, findText;
        const std::string& h = hay.isString() ? hay.s : (hayText = toText(hay, a.decimalSeparator()));
        const std::string& f = find.isString() ? find.s : (findText = toText(find, a.decimalSeparator()));
        Searcher s(h, f, text);
        std::size_t chars = s.chars();
        if (start == -1) start = static_cast<std::int32_t>(chars);
        if (static_cast<std::size_t>(start) > chars) return Variant::longValue(0);
        if (f.empty()) return Variant::longValue(start);
        std::size_t need = s.needleChars();
        if (need > static_cast<std::size_t>(start)) return Variant::longValue(0);
        std::size_t k = s.rfind(static_cast<std::size_t>(start) - need);
        return Variant::longValue(k == npos ? 0 : static_cast<std::int32_t>(k + 1));
    });
    addBuiltin(t, "StrComp", 2, 3, [](Runtime&, Arguments& a) {
        bool text = textCompareArg(a, 2);
        if (a.at(0).isNull() || a.at(1).isNull()) return Variant::null();
        // Texts are compared where they stand; lowerCase walks them slice by slice.
        std::string x = takeText(a, 0), y = takeText(a, 1);
        if (text) {
            x = lowerCase(x);
            y = lowerCase(y);
        }
        int c = compareInSlices(x, y); // UTF-8 bytes order as code points do
        return Variant::integer(static_cast<std::int16_t>(c < 0 ? -1 : c > 0 ? 1 : 0));
    });
    addBuiltin(t, "StrReverse", 1, 1, [](Runtime&, Arguments& a) {
        std::string s = takeText(a, 0);
        reserveText(s.size());
        // Each character is copied to the mirror place of the result, bytes kept in order.
        std::string out(s.size(), '\0');
        WorkMeter meter;
        for (std::size_t i = 0, end = s.size(); i < s.size();) {
            const Utf8Step c = decodeUtf8At(s, i);
            const std::size_t n = c.wellFormed ? c.length : 1;
            end -= n;
            out.replace(end, n, s, i, n);
            i += n;
            meter.bytes(n);
        }
        return Variant::string(std::move(out));
    });
    // Replace(text, find, with[, start[, count[, compare]]]): the result begins at `start`.
    addBuiltin(t, "Replace", 3, 6, [](Runtime&, Arguments& a) {
        std::string s = takeText(a, 0), find = textArg(a, 1), with = textArg(a, 2);
        std::int32_t start = longArg(a, 3, 1), count = longArg(a, 4, -1);
        if (start < 1 || count < -1) raise(err::InvalidCall);
        bool text = textCompareArg(a, 5);
        Searcher searcher(s, find, text);
        const CharCursor at(s);
        if (static_cast<std::size_t>(start) > searcher.chars()) return Variant::string("");
        std::size_t from = static_cast<std::size_t>(start - 1);
        std::string out;
        WorkMeter meter;
        const std::string_view whole(s);
        if (!find.empty()) {
            std::size_t need = searcher.needleChars();
            for (std::int32_t done = 0; count < 0 || done < count; ++done) {
                std::size_t k = searcher.find(from);
                if (k == npos) break;
                const std::size_t first = at.byteOf(from);
                appendText(out, whole.substr(first, at.byteOf(k) - first), meter);
                appendText(out, with, meter);
                from = k + need;
            }
        }
        appendText(out, whole.substr(at.byteOf(from)), meter);
        return Variant::string(std::move(out));
    });
    // Split(text[, delimiter[, count[, compare]]]).
    addBuiltin(t, "Split", 1, 4, [](Runtime&, Arguments& a) {
        std::string s = takeText(a, 0), delimiter = textArg(a, 1, " ");
        std::int32_t count = longArg(a, 2, -1);
        if (count < -1) raise(err::InvalidCall);
        bool text = textCompareArg(a, 3);
        TextList items;
        if (s.empty() || count == 0) return items.array();
        if (delimiter.empty()) {
            items.add(std::move(s));
            return items.array();
        }
        Searcher searcher(s, delimiter, text);
        const CharCursor at(s);
        std::size_t need = searcher.needleChars(), from = 0;
        while (count < 0 || static_cast<std::int32_t>(items.size()) < count - 1) {
            std::size_t k = searcher.find(from);
            if (k == npos) break;
            const std::size_t first = at.byteOf(from), length = at.byteOf(k) - first;
            if (length >= kWorkSliceBytes) reserveText(length);
            items.add(s.substr(first, length));
            from = k + need;
        }
        const std::size_t rest = at.byteOf(from);
        if (s.size() - rest >= kWorkSliceBytes) reserveText(s.size() - rest);
        items.add(s.substr(rest));
        return items.array();
    });
    addBuiltin(t, "Join", 1, 2, [](Runtime&, Arguments& a) {
        const Variant& list = a.at(0);
        if (!list.isArray() || list.arr->dims() != 1) raise(err::TypeMismatch);
        std::string delimiter = textArg(a, 1, " ");
        std::string out;
        WorkMeter meter;
        bool first = true;
        for (const Variant& item : list.arr->items) {
            if (!first) appendText(out, delimiter, meter);
            first = false;
            if (item.isString())
                appendText(out, item.s, meter);
            else if (!item.isNull())
                appendText(out, toText(item, a.decimalSeparator()), meter);
        }
        return Variant::string(std::move(out));
    });
    // Filter(list, value[, include[, compare]]): the items that hold (or lack) value.
    addBuiltin(t, "Filter", 2, 4, [](Runtime&, Arguments& a) {
        const Variant& list = a.at(0);
        if (list.isNull()) raise(err::InvalidUseOfNull);
        if (!list.isArray() || list.arr->dims() != 1) raise(err::TypeMismatch);
        std::string value = textArg(a, 1);
        bool include = a.isMissing(2) ? true : toBool(a.at(2), a.decimalSeparator());
        bool text = textCompareArg(a, 3);
        TextList out;
        WorkMeter meter;
        for (const Variant& item : list.arr->items) {
            std::string s = item.isNull() ? std::string() : toText(item, a.decimalSeparator());
            meter.bytes(s.size());
            meter.elements();
            bool holds = Searcher(s, value, text).find(0) != npos;
            if (holds == include) out.add(std::move(s));
        }
        return out.array();
    });

    // StrConv(text, conversion): upper (1), lower (2) and proper case (3).
    addBuiltin(t, "StrConv", 2, 3, [](Runtime&, Arguments& a) {
        std::int32_t mode = longArg(a, 1);
        if (a.at(0).isNull()) return Variant::null();
        std::string s = textArg(a, 0);
        switch (mode) {
        case 1:
            return Variant::string(upperCase(s));
        case 2:
            return Variant::string(lowerCase(s));
        case 3:
            return Variant::string(properCase(s));
        default:
            raise(err::InvalidCall);
        }
    });

    // Format(value[, picture]): any value as text under a text picture ("@", "&", "<", ">", "!"),
    // numbers through the picture engine (and VB's named formats), dates through the date picture,
    // other text unchanged.
    addBuiltin(t, "Format", 1, 2, [](Runtime&, Arguments& a) {
        const Variant& v = a.at(0);
        if (v.isNull()) {
            // Only a text picture's second section has a text for Null.
            if (a.isMissing(1) || a.at(1).isNull()) return Variant::null();
            const std::string picture = textArg(a, 1);
            if (!isTextPicture(picture)) return Variant::null();
            std::optional<std::string> text = formatTextPicture(std::nullopt, picture);
            return text ? Variant::string(std::move(*text)) : Variant::null();
        }
        std::string picture = textArg(a, 1);
        char sep = a.decimalSeparator();
        if (isTextPicture(picture))
            return Variant::string(
                *formatTextPicture(v.type == VType::Date ? formatDate(v.d, "") : toText(v, sep), picture));
        if (v.type == VType::Date) return Variant::string(formatDate(v.d, picture));
        double number = 0;
        bool numeric = v.isEmpty() || v.isNumeric() ||
                       (v.isString() && parseScriptNumber(v.s, sep, number) == NumberParse::Ok);
        if (!numeric) {
            double serial;
            if (v.isString() && !picture.empty() && TryParseDateText(v.s, serial))
                return Variant::string(formatDate(serial, picture));
            return Variant::string(toText(v, sep));
        }
        if (!v.isString()) number = toDouble(v, sep);
        if (picture.empty())
            return Variant::string(v.isString() ? GeneralNumberText(number) : toText(v, sep));
        bool named;
        std::string text = formatNumberNamed(number, picture, named);
        if (named) return Variant::string(std::move(text));
        if (isDatePicture(picture)) return Variant::string(formatDate(number, picture));
        return Variant::string(FormatNumber(number, picture));
    });
    addBuiltin(t, "FormatNumber", 1, 5,
               [](Runtime&, Arguments& a) { return Variant::string(formatWithOptions(a, "", false)); });
    addBuiltin(t, "FormatCurrency", 1, 5, [](Runtime&, Arguments& a) {
        return Variant::string(formatWithOptions(a, kCurrencySymbol, false));
    });
    addBuiltin(t, "FormatPercent", 1, 5,
               [](Runtime&, Arguments& a) { return Variant::string(formatWithOptions(a, "", true)); });
}

} // namespace platform::vbscript
