/*
 * Finds clauses in WKT text by scanning it character by character, with no parse tree. A caller
 * first passes the text through WktKeyText, then hands the key to the searches; the "[" position
 * that one search returns serves as open for WktChildClause or WktClauseEnd. Each scan flips a
 * flag at every double quote, so a doubled quote inside a name leaves the state unchanged.
 */
#include "model/wkt_clauses.h"

namespace model {

namespace {

constexpr auto npos = std::string::npos;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The "[" of keyword's clause when keyword stands at i (a whole word, outside quotes, blanks allowed
// before its bracket); npos otherwise.
std::size_t clauseOpenAt(const std::string& key, std::size_t i, const std::string& keyword) {
    // Rejects a match in the tail of a longer word: CS is not found within GEOGCS[.
    if (i > 0 && isWordChar(key[i - 1])) return npos;
    if (key.compare(i, keyword.size(), keyword) != 0) return npos;
    std::size_t j = i + keyword.size();
    while (j < key.size() && isBlank(key[j]))
        ++j;
    return j < key.size() && key[j] == '[' ? j : npos;
}

} // namespace

std::string WktKeyText(const std::string& text) {
    // Each replacement is one character for one, which keeps key positions valid in the original
    // text.
    std::string key = text;
    bool quoted = false;
    for (char& c : key) {
        if (c == '"')
            quoted = !quoted;
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!quoted && c == '(')
            c = '[';
        else if (!quoted && c == ')')
            c = ']';
    }
    return key;
}

std::size_t WktChildClause(const std::string& key, std::size_t open, const std::string& keyword,
                           std::size_t* keywordAt) {
    if (open == npos || open >= key.size()) return npos;
    // The bracket at open is itself counted, so depth 1 means directly inside the clause. In
    // GEOGCS["A",DATUM["B"]] with open 6, DATUM gives 16 and keywordAt 11.
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = open; i < key.size(); ++i) {
        const char c = key[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            // The clause has closed here; going on would find its later siblings.
            if (--depth == 0) return npos;
        } else if (depth == 1) {
            if (const std::size_t at = clauseOpenAt(key, i, keyword); at != npos) {
                if (keywordAt) *keywordAt = i;
                return at;
            }
        }
    }
    return npos;
}

std::size_t WktAnyClause(const std::string& key, const std::string& keyword, std::size_t* keywordAt) {
    bool quoted = false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (const std::size_t at = clauseOpenAt(key, i, keyword); at != npos) {
                if (keywordAt) *keywordAt = i;
                return at;
            }
        }
    }
    return npos;
}

std::size_t WktClauseEnd(const std::string& key, std::size_t open) {
    if (open == npos || open >= key.size()) return npos;
    // Starts at open, which must lie outside quotes; an unclosed quote hides the remaining
    // brackets and ends in npos.
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = open; i < key.size(); ++i) {
        const char c = key[i];
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '[')
            ++depth;
        else if (c == ']' && --depth == 0)
            return i;
    }
    return npos;
}

} // namespace model
