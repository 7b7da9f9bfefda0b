/*
 * Turns error numbers into the exceptions that carry a script failure up the C++ stack. Code that
 * detects a failure calls raise with a number, errorText supplies the wording, and the resulting
 * ScriptError holds number, description and source together. For example, raise(13) throws an
 * error described as "Type mismatch". A caller with its own wording builds the ScriptError
 * directly, as Err.Raise does.
 */
#include "platform/vbscript/errors.h"

namespace platform::vbscript {

std::string errorText(int number) {
    switch (number) {
    case 5:
        return "Invalid procedure call or argument";
    case 6:
        return "Overflow";
    case 7:
        return "Out of memory";
    case 9:
        return "Subscript out of range";
    case 10:
        return "This array is fixed or temporarily locked";
    case 11:
        return "Division by zero";
    case 13:
        return "Type mismatch";
    case 14:
        return "Out of string space";
    case 18:
        return "User interrupt occurred";
    case 28:
        return "Out of stack space";
    case 35:
        return "Sub or Function not defined";
    case 51:
        return "Internal error";
    case 70:
        return "Permission denied";
    case 91:
        return "Object variable not set";
    case 92:
        return "For loop not initialized";
    case 94:
        return "Invalid use of Null";
    case 424:
        return "Object required";
    case 429:
        return "ActiveX component can't create object";
    case 438:
        return "Object doesn't support this property or method";
    case 450:
        return "Wrong number of arguments or invalid property assignment";
    case 451:
        return "Object not a collection";
    case 500:
        return "Variable is undefined";
    case 501:
        return "Illegal assignment";
    // Same wording as 7, so a description alone does not identify its number.
    case 1001:
        return "Out of memory";
    case 1002:
        return "Syntax error";
    case 1005:
        return "Expected '('";
    case 1006:
        return "Expected ')'";
    case 1010:
        return "Expected identifier";
    case 1011:
        return "Expected '='";
    case 1012:
        return "Expected 'If'";
    case 1013:
        return "Expected 'To'";
    case 1014:
        return "Expected 'End'";
    case 1015:
        return "Expected 'Function'";
    case 1016:
        return "Expected 'Sub'";
    case 1017:
        return "Expected 'Then'";
    case 1018:
        return "Expected 'Wend'";
    case 1019:
        return "Expected 'Loop'";
    case 1020:
        return "Expected 'Next'";
    case 1021:
        return "Expected 'Case'";
    case 1022:
        return "Expected 'Select'";
    case 1023:
        return "Expected expression";
    case 1024:
        return "Expected statement";
    case 1025:
        return "Expected end of statement";
    case 1026:
        return "Expected integer constant";
    case 1027:
        return "Expected 'While', 'Until' or end of statement";
    case 1029:
        return "Expected 'With'";
    case 1032:
        return "Invalid character";
    case 1033:
        return "Unterminated string constant";
    case 1039:
        return "Invalid 'exit' statement";
    case 1040:
        return "Invalid 'for' loop control variable";
    case 1041:
        return "Name redefined";
    case 1044:
        return "Cannot use parentheses when calling a Sub";
    case 1045:
        return "Expected literal constant";
    case 1046:
        return "Expected 'In'";
    // Numbers not listed still get a text, so a script may raise a number of its own: Err.Raise
    // 1000 without a description ends up here.
    default:
        return "Unknown runtime error";
    }
}

ScriptError::ScriptError(int number) : ScriptError(number, errorText(number)) {}

// The source starts out the same for every number, the 1002 syntax error included; a thrower that
// wants another sets it before the throw, as Err.Raise does.
ScriptError::ScriptError(int number, std::string description)
    : number(number), description(std::move(description)), source("Microsoft VBScript runtime error") {}

// Control does not come back from here, and callers rely on that: argument checks go straight on
// to use the value they tested, and StrConv's default case has no return after the call.
void raise(int number) {
    throw ScriptError(number);
}

} // namespace platform::vbscript
