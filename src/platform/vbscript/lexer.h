#pragma once
// Splits a script text into tokens. Lines are counted as every line counter of the system counts
// them: a CR, an LF or a CR LF pair ends one line (so the line of an error is the line the record
// script runner shows). " _" at the end of a line continues the statement on the next line; "'"
// and "Rem" start comments.
#include "platform/vbscript/variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::vbscript {

enum class Tok {
    End,     // end of the text
    Newline, // CR, LF or CR LF
    Colon,
    Ident,  // identifier or keyword (text keeps its case; `lower` is lower case)
    Number, // value holds an Integer, Long or Double
    String,
    Date,
    LParen,
    RParen,
    Comma,
    Dot,
    Plus,
    Minus,
    Star,
    Slash,
    Backslash,
    Caret,
    Amp,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
};

struct Token {
    Tok kind = Tok::End;
    std::string text;  // identifier as written
    std::string lower; // identifier in lower case
    Variant value;     // Number, String, Date
    int line = 1;
    bool spaceBefore = false; // a blank separated it from the previous token
};

// Tokenises the whole text; raises a compilation ScriptError (with its line) on an invalid
// character or an unterminated string.
std::vector<Token> tokenize(std::string_view text);

} // namespace platform::vbscript
