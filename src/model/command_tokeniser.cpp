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
    // The quote that opened the quoted part we are in; '\0' outside quotes. Only the same kind of
    // quote closes it, so "O'Brien Street" is one word and 'a "b" c' keeps its double quotes.
    char open = '\0';
    for (std::size_t p = 0; p < s.size(); ++p) {
        const char c = s[p];
        if (c == ' ' && open == '\0') {
            // Consecutive blanks never make empty words.
            if (!ArgList.back().empty()) ArgList.emplace_back();
            continue;
        }
        if (!isQuote(c) || (open != '\0' && c != open)) {
            ArgList.back() += c;
            continue;
        }
        // A doubled quote is one literal quote and leaves the state as it was before it.
        if (p + 1 < s.size() && s[p + 1] == c) {
            ArgList.back() += c;
            ++p;
            continue;
        }
        open = open == '\0' ? c : '\0';
    }
    // An unterminated quote needs no close: the rest of the line is in the last word.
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
    SplitList.clear();
}

} // namespace model
