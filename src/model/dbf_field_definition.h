#pragma once
// The field descriptions a dBASE table may carry, checked before a field is added to a table: what
// other dBASE readers refuse (an unknown type byte, a numeric field of length 0, an empty name) is
// never written.
#include <string>

namespace model {

// Why the field cannot be written as given, or "" when it can. The name (trimmed) has 1..10
// characters, letters, digits and "_", and begins with a letter; the type is C (length 1..254),
// N or F (length 1..20, decimals 0 or 1..length - 2, so that the point and a digit fit), D (length
// 8) or L (length 1); only N and F carry decimals.
std::string DbfFieldDefinitionProblem(const std::string& name, char type, int length, int decimals);

} // namespace model
