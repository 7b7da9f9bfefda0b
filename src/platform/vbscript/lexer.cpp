/*
 * Turns script text into a flat token list in one forward pass, for a parser that needs no access
 * to the text afterwards. A single cursor moves through the text, and each turn of the main loop
 * skips blanks or a comment, joins a continued line, or adds one token. Literals are converted to
 * typed values here, while keywords leave as plain identifiers with a lower-case copy to compare.
 * Invalid input throws a compilation error with the current line, and the tokens gathered so far
 * are lost. The run's stop check is called as the cursor advances, so a huge text can't hold up a
 * stop.
 */
#include "platform/vbscript/lexer.h"

#include "platform/vb_dates.h"
#include "platform/vb_runtime.h"
#include "platform/vbscript/errors.h"
#include "platform/vbscript/number_text.h"
#include "platform/vbscript/run_limits.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace platform::vbscript {

namespace {

// Never returns, so callers need no fallback value after it; the switch in tokenize relies on this
// to leave its token kind unset in the default case.
[[noreturn]] void compileError(int number, int line) {
    ScriptError e(number);
    e.compile = true;
    e.line = line;
    e.source = "Microsoft VBScript compilation error";
    throw e;
}

// Letters beyond ASCII (bytes of UTF-8 or Windows-1252 text) count as letters: table fields such as
// FLÄCHE become script variables.
bool isIdentStart(char c) {
    // The cast comes first because isalpha is undefined for the negative values a signed char
    // gives for bytes from 0x80 up.
    auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalpha(u) != 0;
}
// An underscore may continue a name but not start one. Directly after a word it therefore joins
// the word, and a line continuation there needs a blank before it.
bool isIdentChar(char c) {
    return isIdentStart(c) || (c >= '0' && c <= '9') || c == '_';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    // A guess for short texts only: a huge text (Eval of a string of megabytes) grows the list as
    // its tokens come, charged to nobody before they exist.
    tokens.reserve(std::min<std::size_t>(text.size() / 3, 4096) + 8);
    int line = 1;
    std::size_t i = 0, n = text.size();
    // The run's stop check after every slice of the text (nothing outside a run, as at compile time).
    std::size_t nextSlice = kWorkSliceBytes;
    // The next threshold is counted from the cursor, so a jump over several slices, such as a long
    // comment, leads to one call and not to a series of them.
    auto pollSlice = [&] {
        if (i < nextSlice) return;
        workSlice();
        nextSlice = i + kWorkSliceBytes;
    };
    bool space = false;
    // Takes over the pending blank flag and clears it, so a blank counts only for the token right
    // after it. The returned reference is valid until the next push, which may move the list.
    auto push = [&](Tok kind) -> Token& {
        Token& t = tokens.emplace_back();
        t.kind = kind;
        t.line = line;
        t.spaceBefore = space;
        space = false;
        return t;
    };
    auto skipToLineEnd = [&] {
        while (i < n && text[i] != '\r' && text[i] != '\n')
            ++i;
    };
    // The order of the tests matters: numbers are tried before the lone dot, and &H or &O literals
    // before the & operator.
    while (i < n) {
        pollSlice();
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
            ++i;
            space = true;
            continue;
        }
        if (c == '\r' || c == '\n') {
            // A CR, an LF or a CR LF pair ends one line, as the text's lines are counted
            // everywhere else, so error lines name the line a reader of the text sees.
            push(Tok::Newline);
            // Counted after the push, so the Newline token carries the number of the line it ends.
            ++line;
            i += c == '\r' && i + 1 < n && text[i + 1] == '\n' ? 2 : 1;
            continue;
        }
        // Stops in front of the line break, so the next turn still produces the Newline token that
        // ends the statement.
        if (c == '\'') {
            skipToLineEnd();
            continue;
        }
        if (c == '_' && (i + 1 >= n || !isIdentChar(text[i + 1]))) {
            // Continuation: only blanks may follow up to the end of the line.
            std::size_t j = i + 1;
            while (j < n && (text[j] == ' ' || text[j] == '\t'))
                ++j;
            // No Newline token is added, which joins the two lines for the parser, yet the line
            // count still moves on. An underscore at the very end of the text has no line to
            // continue and is an error.
            if (j < n && (text[j] == '\r' || text[j] == '\n')) {
                ++line;
                j += text[j] == '\r' && j + 1 < n && text[j + 1] == '\n' ? 2 : 1;
                i = j;
                space = true;
                continue;
            }
            compileError(err::InvalidCharacter, line);
        }
        if (isIdentStart(c)) {
            std::size_t start = i;
            while (i < n && isIdentChar(text[i]))
                ++i;
            std::string word(text.substr(start, i - start));
            std::string lower = toLowerAscii(word);
            // The whole word is compared, so a name like Remark stays an identifier.
            if (lower == "rem") {
                skipToLineEnd();
                continue;
            }
            Token& t = push(Tok::Ident);
            t.text = std::move(word);
            t.lower = std::move(lower);
            continue;
        }
        // A dot before a digit starts a number, as in .5, unless it directly follows a name or a
        // closing parenthesis: a.5 gives Ident, Dot and Number, while a .5 gives Ident and Number.
        if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(text[i + 1]) &&
                           !(tokens.size() && !space &&
                             (tokens.back().kind == Tok::Ident || tokens.back().kind == Tok::RParen)))) {
            std::size_t start = i;
            bool isFloat = false;
            while (i < n && isDigit(text[i]))
                ++i;
            if (i < n && text[i] == '.') {
                isFloat = true;
                ++i;
                while (i < n && isDigit(text[i]))
                    ++i;
            }
            if (i < n && (text[i] == 'e' || text[i] == 'E')) {
                // Looks ahead without moving the cursor: in 2e+x no digit follows the sign, so the
                // number ends at 2 and e becomes an identifier.
                std::size_t j = i + 1;
                if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
                if (j < n && isDigit(text[j])) {
                    isFloat = true;
                    i = j;
                    while (i < n && isDigit(text[i]))
                        ++i;
                }
            }
            std::string literal(text.substr(start, i - start));
            Token& t = push(Tok::Number);
            double d = 0;
            if (parseScriptNumber(literal, '.', d) != NumberParse::Ok) compileError(err::SyntaxError, line);
            // The smallest fitting type is chosen: 32767 is an Integer, 32768 a Long, 2147483648 a
            // Double. A point or exponent forces Double, so 1.0 is one too. The minus sign is a
            // token of its own, so values here are never negative.
            if (!isFloat && d <= 32767)
                t.value = Variant::integer(static_cast<std::int16_t>(d));
            else if (!isFloat && d <= 2147483647.0)
                t.value = Variant::longValue(static_cast<std::int32_t>(d));
            else
                t.value = Variant::dbl(d);
            continue;
        }
        if (c == '&' && i + 1 < n &&
            (text[i + 1] == 'h' || text[i + 1] == 'H' || text[i + 1] == 'o' || text[i + 1] == 'O')) {
            bool hex = text[i + 1] == 'h' || text[i + 1] == 'H';
            std::size_t start = i + 2, j = start;
            while (j < n && (hex ? std::isxdigit(static_cast<unsigned char>(text[j])) != 0
                                 : (text[j] >= '0' && text[j] <= '7')))
                ++j;
            // Without a digit of the base, the & is left to the operator switch: x&host gives
            // Ident, Amp and the identifier host.
            if (j > start) {
                std::uint64_t v = 0;
                std::from_chars(text.data() + start, text.data() + j, v, hex ? 16 : 8);
                if (v > 0xFFFFFFFFull) compileError(err::SyntaxError, line);
                if (j < n && text[j] == '&') ++j; // Long type suffix
                Token& t = push(Tok::Number);
                // The bits are kept and read as signed, and the length includes the suffix: &HFFFF
                // is the Integer -1, but &HFFFF& has length 5 and becomes the Long 65535.
                if (v <= 0xFFFF && j - start <= (hex ? 4u : 6u))
                    t.value = Variant::integer(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
                else
                    t.value = Variant::longValue(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
                i = j;
                continue;
            }
        }
        if (c == '"') {
            std::string s;
            ++i;
            for (;;) {
                // Polled here as well, because a single literal can be most of a huge text.
                pollSlice();
                if (i >= n || text[i] == '\r' || text[i] == '\n') compileError(err::UnterminatedString, line);
                if (text[i] == '"') {
                    // A doubled quote stands for one quote and doesn't close the literal.
                    if (i + 1 < n && text[i + 1] == '"') {
                        s += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                s += text[i++];
            }
            Token& t = push(Tok::String);
            t.value = Variant::string(std::move(s));
            continue;
        }
        if (c == '#') {
            std::size_t j = i + 1;
            while (j < n && text[j] != '#' && text[j] != '\r' && text[j] != '\n')
                ++j;
            double serial;
            // The tests run left to right, so the text is converted only once the closing # is
            // found on the same line.
            if (j >= n || text[j] != '#' || !dateLiteralToSerial(text.substr(i + 1, j - i - 1), serial))
                compileError(err::SyntaxError, line);
            Token& t = push(Tok::Date);
            t.value = Variant::date(serial);
            i = j + 1;
            continue;
        }
        Tok kind;
        std::size_t len = 1;
        switch (c) {
        case ':':
            kind = Tok::Colon;
            break;
        case '(':
            kind = Tok::LParen;
            break;
        case ')':
            kind = Tok::RParen;
            break;
        case ',':
            kind = Tok::Comma;
            break;
        case '.':
            kind = Tok::Dot;
            break;
        case '+':
            kind = Tok::Plus;
            break;
        case '-':
            kind = Tok::Minus;
            break;
        case '*':
            kind = Tok::Star;
            break;
        case '/':
            kind = Tok::Slash;
            break;
        case '\\':
            kind = Tok::Backslash;
            break;
        case '^':
            kind = Tok::Caret;
            break;
        case '&':
            kind = Tok::Amp;
            break;
        case '=':
            kind = Tok::Eq;
            break;
        case '<':
            // Both characters must be adjacent: < > with a blank between gives Lt and Gt, not Ne.
            if (i + 1 < n && text[i + 1] == '>')
                kind = Tok::Ne, len = 2;
            else if (i + 1 < n && text[i + 1] == '=')
                kind = Tok::Le, len = 2;
            else
                kind = Tok::Lt;
            break;
        case '>':
            if (i + 1 < n && text[i + 1] == '=')
                kind = Tok::Ge, len = 2;
            else
                kind = Tok::Gt;
            break;
        default:
            compileError(err::InvalidCharacter, line);
        }
        push(kind);
        i += len;
    }
    // Added even for an empty text, so the list is never empty and a reader can stop at End
    // without checking bounds.
    push(Tok::End);
    return tokens;
}

} // namespace platform::vbscript
