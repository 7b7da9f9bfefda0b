// Format-style number pictures ("0.000", "###,###,###,##0.#########", "#,0", "0#.#####",
// "0.00E+00", ...). See FormatNumber in vb_runtime.h for the rules.
#include "platform/vb_decimal.h"
#include "platform/vb_runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Turns a Double into text by a number picture. The picture is split into sections, the value's
// sign picks one, and that section is parsed into a flat list of items. The list is then walked to
// count placeholders, commas and percents, and walked again to write the text. Between these
// passes the value is scaled and rounded as a string of decimal digits, so every digit written
// comes from the same 15-digit form. The public functions differ only in the separators they pass
// in, and in whether the text is read back as a number.
enum class Kind { Digit, Point, Comma, Percent, Exponent, Literal };

struct Item {
    explicit Item(Kind k, char c = 0, bool plus = false, std::string t = {})
        : kind(k), ch(c), expPlus(plus), text(std::move(t)) {}
    Kind kind;
    char ch = 0;          // '0' or '#' for a digit; 'E' or 'e' for the exponent
    bool expPlus = false; // exponent written with "+" for positive exponents
    std::string text;     // a literal
};

// Splits the picture into its ";" sections (a ";" inside quotes or after "\" is text).
std::vector<std::string_view> splitSections(std::string_view picture) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        char c = picture[i];
        // Quotes and backslashes are read just as parseSection reads them: inside quotes a
        // backslash is plain text and only the next quote ends the run.
        if (c == '"')
            quoted = !quoted;
        else if (c == '\\' && !quoted)
            ++i;
        else if (c == ';' && !quoted) {
            out.push_back(picture.substr(start, i - start));
            start = i + 1;
        }
    }
    // The rest is pushed even when empty, so there is at least one section and formatNumber can
    // read sections[0] for an empty picture.
    out.push_back(picture.substr(start));
    return out;
}

std::vector<Item> parseSection(std::string_view s) {
    std::vector<Item> items;
    // Neighbouring pieces of text join into one item.
    auto literal = [&](std::string text) {
        if (!items.empty() && items.back().kind == Kind::Literal)
            items.back().text += text;
        else
            items.emplace_back(Kind::Literal, 0, false, std::move(text));
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '0' || c == '#') {
            items.emplace_back(Kind::Digit, c);
        } else if (c == '.') {
            items.emplace_back(Kind::Point);
        } else if (c == ',') {
            items.emplace_back(Kind::Comma);
        } else if (c == '%') {
            items.emplace_back(Kind::Percent);
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            // An E counts as an exponent only with a sign right after it; any other E is plain
            // text. The sign is consumed here too.
            items.emplace_back(Kind::Exponent, c, s[i + 1] == '+');
            ++i;
        } else if (c == '\\') {
            if (i + 1 < s.size()) literal(std::string(1, s[++i]));
        } else if (c == '"') {
            std::size_t end = s.find('"', i + 1);
            // A quote that is never closed runs to the end of the section.
            if (end == std::string_view::npos) end = s.size();
            literal(std::string(s.substr(i + 1, end - i - 1)));
            i = end;
        } else {
            literal(std::string(1, c));
        }
    }
    return items;
}

// Adds one unit at the last digit of a decimal digit string ("199" -> "200", "99" -> "100").
void incrementDigits(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// The first `keep` digits of a digit string, rounded half away from zero on the next digit (the
// result may gain a digit by the carry). keep 0 means the whole string lies below the last kept
// place: "1" when it is half of that place or more, else nothing; keep < 0 is always nothing.
std::string roundDigits(const std::string& digits, int keep) {
    if (keep < 0) return "";
    // With picture "0", 0.5 has keep 0 and first digit 5, so it becomes "1"; 0.05 has keep -1 and
    // becomes nothing.
    if (keep == 0) return digits[0] >= '5' ? "1" : "";
    if (keep >= static_cast<int>(digits.size())) return digits + std::string(keep - digits.size(), '0');
    std::string kept = digits.substr(0, keep);
    if (digits[keep] >= '5') incrementDigits(kept);
    return kept;
}

// A string of zeros becomes empty, which lets "#" write nothing for 0; formatSection pads back
// what "0" placeholders demand.
void stripLeadingZeros(std::string& s) {
    std::size_t k = s.find_first_not_of('0');
    s.erase(0, k == std::string::npos ? s.size() : k);
}

// Writes the digits of one integer run (integer part or exponent) over its placeholders: excess
// digits go to the first placeholder, placeholders without a digit write nothing. With grouping, a
// group separator follows every digit whose place (from the right) is a positive multiple of 3.
class RunWriter {
public:
    // Call writePlaceholder once per placeholder, from left to right, since the count depends on
    // how many came before. A group of 0 means no separators.
    RunWriter(std::string digits, int placeholders, char group)
        : digits_(std::move(digits)), placeholders_(placeholders), group_(group) {}
    void writePlaceholder(std::string& out) {
        int len = static_cast<int>(digits_.size());
        int count;
        // "12345" under three placeholders writes 3, 1 and 1 digits; "5" under three writes 0, 0
        // and 1.
        if (len >= placeholders_)
            count = seen_ == 0 ? len - placeholders_ + 1 : 1;
        else
            count = seen_ >= placeholders_ - len ? 1 : 0;
        for (int k = 0; k < count; ++k)
            writeDigit(out);
        ++seen_;
    }
    // Digits not placed yet (a run without placeholders).
    void writeRest(std::string& out) {
        while (next_ < static_cast<int>(digits_.size()))
            writeDigit(out);
    }

private:
    void writeDigit(std::string& out) {
        out += digits_[next_];
        // The place is the number of digits still to the right: in 1234567 the 1 has place 6 and
        // the 4 has place 3, giving 1,234,567.
        int place = static_cast<int>(digits_.size()) - 1 - next_;
        if (group_ && place > 0 && place % 3 == 0) out += group_;
        ++next_;
    }
    std::string digits_;
    int placeholders_;
    char group_;
    int seen_ = 0;
    int next_ = 0;
};

std::string formatSection(double value, const std::vector<Item>& items, bool writeSign, char point,
                          char group) {
    const std::size_t n = items.size();
    // An index of n means "none". Only the first exponent, and the first point ahead of it, have a
    // meaning; later ones are written as text.
    std::size_t pointAt = n, expAt = n;
    for (std::size_t i = 0; i < n; ++i) {
        if (items[i].kind == Kind::Exponent && expAt == n) expAt = i;
        if (items[i].kind == Kind::Point && pointAt == n && expAt == n) pointAt = i;
    }
    const std::size_t intEnd = std::min(pointAt, expAt);

    // Integer part: placeholders, the minimum digit count, grouping and scaling commas.
    int intPlaceholders = 0, intMin = 0, scale = 0, percent = 0;
    bool grouping = false, seenZero = false;
    for (std::size_t i = 0; i < intEnd; ++i) {
        if (items[i].kind == Kind::Digit) {
            ++intPlaceholders;
            if (items[i].ch == '0') seenZero = true;
            // Each placeholder from the first "0" onwards demands a digit, so "0#" shows 5 as
            // "05".
            if (seenZero) ++intMin;
        }
    }
    {
        // A comma between digit placeholders turns grouping on, and commas after the last one each
        // divide by 1000. The count restarts at every digit, so "#,##0," groups and also divides
        // once. Commas before the first digit do nothing.
        bool digitBefore = false;
        int trailingCommas = 0;
        for (std::size_t i = 0; i < intEnd; ++i) {
            if (items[i].kind == Kind::Digit) {
                if (trailingCommas > 0 && digitBefore) grouping = true;
                digitBefore = true;
                trailingCommas = 0;
            } else if (items[i].kind == Kind::Comma && digitBefore) {
                ++trailingCommas;
            }
        }
        scale = trailingCommas;
    }
    // Fraction part: placeholders and the last "0" among them.
    int fracPlaceholders = 0, fracMin = 0;
    for (std::size_t i = pointAt + 1; i < expAt && pointAt < n; ++i) {
        if (items[i].kind == Kind::Digit) {
            ++fracPlaceholders;
            // The position of the last "0" is kept, so "0.0#0#" shows at least three decimals.
            if (items[i].ch == '0') fracMin = fracPlaceholders;
        }
    }
    int expPlaceholders = 0, expMin = 0;
    for (std::size_t i = expAt + 1; i < n; ++i) {
        if (items[i].kind == Kind::Digit) {
            ++expPlaceholders;
            if (items[i].ch == '0') ++expMin;
        }
    }
    for (const Item& it : items)
        if (it.kind == Kind::Percent) ++percent;

    // The sign is dropped here and put back at the very end from the original value.
    double v = std::fabs(value);
    for (int k = 0; k < percent; ++k)
        v *= 100;
    for (int k = 0; k < scale; ++k)
        v /= 1000;
    // Percent scaling can overflow, as for 1E+307 with "0%". The text then takes its sign from
    // value, because v has lost it.
    if (!std::isfinite(v)) return vbdetail::NonFiniteText(value);

    const vbdetail::Decimal15 d = vbdetail::ToDecimal15(v);
    std::string intDigits, fracDigits;
    int exponent = 0;
    if (expAt == n) {
        // Digits before the point plus decimals are kept: 1234.565 with "0.00" has exponent 3, so
        // 6 digits stay and the 5 after them rounds up to "123457", split as 1234 and 57.
        std::string kept = d.zero ? "" : roundDigits(d.digits, d.exponent + 1 + fracPlaceholders);
        // Small values need zeros in front: 0.05 with "0.00" keeps "5", padded to "05". This also
        // keeps the subtraction in the split below from going under zero.
        if (static_cast<int>(kept.size()) < fracPlaceholders)
            kept.insert(0, fracPlaceholders - kept.size(), '0');
        intDigits = kept.substr(0, kept.size() - fracPlaceholders);
        fracDigits = kept.substr(kept.size() - fracPlaceholders);
    } else {
        // The mantissa fills all integer placeholders: 12345 with "00.0E+00" keeps "123" and
        // lowers the exponent from 4 to 3, giving 12.3E+03.
        const int mantissaDigits = std::max(1, intPlaceholders);
        const int significant = mantissaDigits + fracPlaceholders;
        std::string kept;
        if (!d.zero) {
            kept = roundDigits(d.digits, significant);
            exponent = d.exponent - (mantissaDigits - 1);
            if (static_cast<int>(kept.size()) > significant) { // 9.99 -> 10.0
                // A carry past the first digit happens only when all kept digits were 9, so the
                // digit dropped is a 0.
                kept.pop_back();
                ++exponent;
            }
        } else {
            // Zero has no digits of its own, so zeros are supplied for the split below; its
            // exponent stays 0.
            kept.assign(significant, '0');
        }
        intDigits = kept.substr(0, mantissaDigits);
        fracDigits = kept.substr(mantissaDigits);
    }
    stripLeadingZeros(intDigits);
    if (static_cast<int>(intDigits.size()) < intMin) intDigits.insert(0, intMin - intDigits.size(), '0');
    while (static_cast<int>(fracDigits.size()) > fracMin && fracDigits.back() == '0')
        fracDigits.pop_back();

    std::string expDigits = std::to_string(std::abs(exponent));
    if (static_cast<int>(expDigits.size()) < expMin) expDigits.insert(0, expMin - expDigits.size(), '0');

    std::string out;
    RunWriter intRun(intDigits, intPlaceholders, grouping ? group : 0);
    RunWriter expRun(expDigits, expPlaceholders, 0);
    std::size_t fracNext = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Item& it = items[i];
        const bool inInt = i < intEnd, inExp = expAt < n && i > expAt;
        switch (it.kind) {
        case Kind::Digit:
            if (inInt)
                intRun.writePlaceholder(out);
            else if (inExp)
                expRun.writePlaceholder(out);
            else if (fracNext < fracDigits.size())
                out += fracDigits[fracNext++];
            break;
        case Kind::Point:
            if (i == pointAt) {
                // Without integer placeholders the whole part goes out just before the point: 12.5
                // with ".00" gives 12.50.
                if (intPlaceholders == 0) intRun.writeRest(out);
                // The point is written even when no decimal follows: 5 with "0.##" gives "5.".
                out += point;
            } else {
                out += '.';
            }
            break;
        case Kind::Comma:
            // Commas in the integer part have already acted as grouping or scaling; elsewhere they
            // are text.
            if (!inInt) out += ',';
            break;
        case Kind::Percent:
            out += '%';
            break;
        case Kind::Exponent:
            if (i == expAt) {
                // With neither integer placeholders nor a point, this is the last place where the
                // mantissa can be written.
                if (intPlaceholders == 0 && pointAt == n) intRun.writeRest(out);
                out += it.ch;
                if (exponent < 0)
                    out += '-';
                else if (it.expPlus)
                    out += '+';
                if (expPlaceholders == 0) expRun.writeRest(out);
            } else {
                out += it.ch;
                out += it.expPlus ? '+' : '-';
            }
            break;
        case Kind::Literal:
            out += it.text;
            break;
        }
    }
    // The minus goes before any literal text: -5 with "$0" gives "-$5".
    if (writeSign && value < 0) out.insert(0, 1, '-');
    return out;
}

std::string formatNumber(double value, std::string_view picture, char point, char group) {
    // ToDecimal15 needs a finite value, so infinities and NaN leave here, whatever the picture
    // says.
    if (!std::isfinite(value)) return vbdetail::NonFiniteText(value);
    std::vector<std::string_view> sections = splitSections(picture);
    std::string_view section = sections[0];
    bool writeSign = true;
    // The second section stands for the sign itself, so no minus is added: -5 with "0;(0)" gives
    // "(5)". An empty section falls back to the first, with its minus.
    if (value < 0 && sections.size() > 1 && !sections[1].empty()) {
        section = sections[1];
        writeSign = false;
    } else if (value == 0 && sections.size() > 2 && !sections[2].empty()) {
        section = sections[2];
    }
    return formatSection(value, parseSection(section), writeSign, point, group);
}

} // namespace

// The picture itself is written with "." and "," in any locale; only the output uses the system's
// separators.
std::string FormatNumber(double value, std::string_view picture) {
    return formatNumber(value, picture, DecimalSeparator(), ThousandsSeparator());
}

std::string FormatNumberDot(double value, std::string_view picture) {
    return formatNumber(value, picture, '.', ',');
}

double FormatReadBack(double value, std::string_view picture) {
    std::string text = FormatNumberDot(value, picture);
    std::string digits;
    // Val stops at a comma, so group separators must go first: 1234.567 with "#,##0.00" becomes
    // "1,234.57" and reads back as 1234.57, not 1.
    for (char c : text)
        if (c != ',') digits += c;
    return Val(digits);
}

} // namespace platform
