#pragma once
// The tokeniser of the command language: one line becomes the words in ArgList. Used for the
// program's command line, each line of a command file, and the undo and redo lines.
//
// Words are separated by blanks outside quotes; a double or a single quote opens a quoted part,
// which runs to the next quote of the same kind (the other kind inside it is an ordinary
// character: "O'Brien Street" is one word); the quotes disappear, blanks inside quotes stay, a
// doubled quote stands for one quote character, and text touching a quoted part joins its word.
// Only the blank separates: a tab is an ordinary character.
//
// SplitToList turns the file name of a multiple-selection open dialog (one full path, or a folder
// followed by file names, separated by NUL characters) into full paths in SplitList.
#include <string>
#include <vector>

namespace model {

// The words of the last line given to ParseArgStr: ArgList[0] is the verb. Never empty after a
// call (an empty line gives one empty word).
inline std::vector<std::string> ArgList;
// Beside ArgList, from the last ParseArgStr: whether word k's value (the text after its "=", or the
// whole word without one) was opened by a quote, so that NAME="" (an empty value written on purpose)
// differs from NAME= (no value); and whether the line ended inside a quoted part, which leaves the
// last word unfinished. Lines put into ArgList another way have neither.
inline std::vector<bool> ArgQuotedValue;
inline bool ArgQuoteOpen = false;
// Full paths from SplitToList at 1..size-1; entry 0 is the empty string.
inline std::vector<std::string> SplitList;

void ParseArgStr(const std::string& line);
void SplitToList(const std::string& selection);

// Empties ArgList and SplitList.
void ClearCommandTokeniser();

} // namespace model
