#include "model/dbf_field_definition.h"

#include "platform/vb_runtime.h"

namespace model {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isNameCharacter(char c) {
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

std::string nameProblem(const std::string& name) {
    if (name.empty()) return "the field name is empty";
    if (name.size() > 10) return "the field name " + name + " is longer than 10 characters";
    if (!isAsciiLetter(name.front())) return "the field name " + name + " does not begin with a letter";
    for (char c : name)
        if (!isNameCharacter(c))
            return "the field name " + name + " holds a character other than A-Z, 0-9 and _";
    return {};
}

std::string sizeText(int length, int decimals) {
    return "(" + std::to_string(length) + "," + std::to_string(decimals) + ")";
}

} // namespace

std::string DbfFieldDefinitionProblem(const std::string& name, char type, int length, int decimals) {
    if (std::string problem = nameProblem(platform::TrimBlanks(name)); !problem.empty()) return problem;
    const std::string given = std::string(1, type) + sizeText(length, decimals);
    switch (type) {
    case 'C':
        if (length >= 1 && length <= 254 && decimals == 0) return {};
        return "a character field " + given + " needs a length of 1..254 and no decimals";
    case 'N':
    case 'F':
        if (length >= 1 && length <= 20 && (decimals == 0 || (decimals >= 1 && decimals <= length - 2)))
            return {};
        return "a numeric field " + given + " needs a length of 1..20 and decimals 0 or 1..length - 2";
    case 'D':
        if (length == 8 && decimals == 0) return {};
        return "a date field " + given + " needs the length 8 and no decimals";
    case 'L':
        if (length == 1 && decimals == 0) return {};
        return "a logical field " + given + " needs the length 1 and no decimals";
    default:
        return "the field type " + (type == 0 ? std::string("(none)") : std::string(1, type)) +
               " is none of C, N, F, D and L";
    }
}

} // namespace model
