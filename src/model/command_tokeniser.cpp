#include "model/command_tokeniser.h"

#include "model/path_services.h"

namespace model {

namespace {

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

} // namespace

void ParseArgStr(const std::string& line) {
    // Only the blank is trimmed.
    auto first = line.find_first_not_of(' ');
    std::string s = first == std::string::npos ? std::string()
                                               : line.substr(first, line.find_last_not_of(' ') - first + 1);

    ArgList.assign(1, std::string());
    ArgQuotedValue.assign(1, false);
    // The quote that opened the quoted part we are in; '\0' outside quotes. Only the same kind of
    // quote closes it, so "O'Brien Street" is one word and 'a "b" c' keeps its double quotes. A
    // quote opens a quoted part only where a word or a value begins (at the start of a word or
    // after its "="): inside a word it is a letter like any other, so NAME=O'Brien is one word.
    char open = '\0';
    // Where the word being read began, and whether the quoted part just closed there.
    bool quotedWord = false;
    for (std::size_t p = 0; p < s.size(); ++p) {
        const char c = s[p];
        std::string& word = ArgList.back();
        if (c == ' ' && open == '\0') {
            // Consecutive blanks never make empty words.
            if (!word.empty() || quotedWord) {
                ArgList.emplace_back();
                ArgQuotedValue.push_back(false);
            }
            quotedWord = false;
            continue;
        }
        if (!isQuote(c) || (open != '\0' && c != open)) {
            word += c;
            continue;
        }
        if (open == '\0') {
            if (!word.empty() && word.back() != '=') {
                word += c;
                continue;
            }
            open = c;
            quotedWord = true;
            ArgQuotedValue.back() = true;
            continue;
        }
        // Inside a quoted part a doubled quote is one literal quote; a single one closes it.
        if (p + 1 < s.size() && s[p + 1] == c) {
            word += c;
            ++p;
            continue;
        }
        open = '\0';
    }
    // A quoted empty word at the end ('' or "") is a word too.
    if (ArgList.size() > 1 && ArgList.back().empty() && !quotedWord) {
        ArgList.pop_back();
        ArgQuotedValue.pop_back();
    }
    // An unterminated quote leaves the rest of the line in the last word; the interpreter refuses
    // such a line rather than guess where the value was meant to end.
    ArgQuoteOpen = open != '\0';
}

void SplitToList(const std::string& selection) {
    SplitList.assign(1, std::string());
    std::string folder;
    bool haveFolder = false;
    std::string cur;
    for (char c : selection) {
        if (c != '\0') {
            cur += c;
            continue;
        }
        if (!haveFolder) {
            folder = cur;
            haveFolder = true;
        } else {
            SplitList.push_back(joinPath(folder, cur));
        }
        cur.clear();
    }
    if (selection.empty()) return;
    if (!haveFolder)
        SplitList.push_back(cur); // one full path
    else if (!cur.empty())
        SplitList.push_back(joinPath(folder, cur)); // a trailing NUL names no further file
}

void ClearCommandTokeniser() {
    ArgList.clear();
    ArgQuotedValue.clear();
    ArgQuoteOpen = false;
    SplitList.clear();
}

} // namespace model
