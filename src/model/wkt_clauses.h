#pragma once
// The clauses of a .prj's well-known text (WKT1), found one way for the reader and the writer:
// keywords in any letter case, blanks between a keyword and its bracket, square or round brackets
// (WKT1 allows both), brackets and keywords inside quoted names ignored. Positions are positions in
// the text itself, so a caller takes names and numbers from the text as it was written.
#include <cstddef>
#include <string>

namespace model {

// The text as the clause search reads it: letters upper case and every round bracket outside a quoted
// name written square, character for character.
std::string WktKeyText(const std::string& text);

// Position of the "[" of the first clause keyword[...] standing directly inside the clause whose "["
// is at open (not inside one of its own clauses); npos when there is none. key is WktKeyText's text
// and keyword upper case. keywordAt, when given, receives where the keyword begins.
std::size_t WktChildClause(const std::string& key, std::size_t open, const std::string& keyword,
                           std::size_t* keywordAt = nullptr);
// The same for the first such clause anywhere in the text.
std::size_t WktAnyClause(const std::string& key, const std::string& keyword,
                         std::size_t* keywordAt = nullptr);
// Position of the "]" that closes the clause whose "[" is at open; npos when it does not close.
std::size_t WktClauseEnd(const std::string& key, std::size_t open);

} // namespace model
