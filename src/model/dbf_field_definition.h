#pragma once
// The field descriptions a dBASE table may carry, checked before a field is added to a table: what
// other dBASE readers refuse (an unknown type byte, a numeric field of length 0, an empty name) is
// never written.
#include "platform/text_codec.h" // CodePage

#include <string>

namespace model {

// Why the field cannot be written as given, or "" when it can. The name (UTF-8 text, trimmed) is
// made of letters (of any script), digits and "_", begins with a letter, and takes 1..10 bytes in
// page, which must hold every character of it; the type is C (length 1..254), N or F (length 1..20,
// decimals 0 or 1..length - 2, so that the point and a digit fit), D (length 8) or L (length 1);
// only N and F carry decimals.
// A typed field name (UTF-8) trimmed, its ASCII letters in upper case (as dBASE names are written);
// letters of other scripts stay as typed.
std::string UpperFieldName(const std::string& name);

// Why a non-empty field name (UTF-8, trimmed) cannot be a dBASE field name by its characters: it
// must begin with a letter and hold only letters, digits and "_" (its length in a code page is the
// caller's). "" when it can.
std::string FieldNameCharacterProblem(const std::string& name);

std::string DbfFieldDefinitionProblem(const std::string& name, char type, int length, int decimals,
                                      platform::CodePage page = platform::CodePage::Windows1252);

} // namespace model
