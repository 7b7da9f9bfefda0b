#pragma once
// Errors of the script engine. A run-time error travels as a ScriptError exception from the point
// where it is raised to the statement that catches it (On Error Resume Next) or out of the engine;
// compilation errors use the same type with `compile` set. Numbers and texts are VBScript's own.
#include <exception>
#include <string>

namespace platform::vbscript {

namespace err {
constexpr int InvalidCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int ArrayFixed = 10;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int OutOfStringSpace = 14;
constexpr int UserInterrupt = 18;
constexpr int OutOfStack = 28;
constexpr int InternalError = 51;
constexpr int PermissionDenied = 70;
constexpr int ObjectNotSet = 91;
constexpr int InvalidUseOfNull = 94;
constexpr int ObjectRequired = 424;
constexpr int CannotCreateObject = 429;
constexpr int NoSuchMember = 438;
constexpr int WrongArgumentCount = 450;
constexpr int NotACollection = 451;
constexpr int VariableUndefined = 500;
constexpr int IllegalAssignment = 501;

// Compilation errors.
constexpr int SyntaxError = 1002;
constexpr int ExpectedLParen = 1005;
constexpr int ExpectedRParen = 1006;
constexpr int ExpectedIdentifier = 1010;
constexpr int ExpectedEquals = 1011;
constexpr int ExpectedIf = 1012;
constexpr int ExpectedTo = 1013;
constexpr int ExpectedEnd = 1014;
constexpr int ExpectedFunction = 1015;
constexpr int ExpectedSub = 1016;
constexpr int ExpectedThen = 1017;
constexpr int ExpectedWend = 1018;
constexpr int ExpectedLoop = 1019;
constexpr int ExpectedNext = 1020;
constexpr int ExpectedCase = 1021;
constexpr int ExpectedSelect = 1022;
constexpr int ExpectedExpression = 1023;
constexpr int ExpectedStatement = 1024;
constexpr int ExpectedEndOfStatement = 1025;
constexpr int ExpectedInteger = 1026;
constexpr int ExpectedWhileOrUntil = 1027;
constexpr int ExpectedWith = 1029;
constexpr int InvalidCharacter = 1032;
constexpr int UnterminatedString = 1033;
constexpr int InvalidExit = 1039;
constexpr int InvalidForVariable = 1040;
constexpr int NameRedefined = 1041;
constexpr int ParenthesesOnSubCall = 1044;
constexpr int ExpectedLiteral = 1045;
constexpr int ExpectedIn = 1046;
} // namespace err

// The engine's own text of an error number; "Unknown runtime error" for a number it does not know.
std::string errorText(int number);

class ScriptError : public std::exception {
public:
    explicit ScriptError(int number);
    ScriptError(int number, std::string description);
    const char* what() const noexcept override { return description.c_str(); }

    int number = 0;
    std::string description;
    std::string source;
    int line = 0;          // 1-based line of the statement that failed; 0 until a statement claims it
    bool compile = false;  // a compilation (syntax) error rather than a run-time error
    bool trappable = true; // false for the abort check: On Error Resume Next cannot swallow it
};

[[noreturn]] void raise(int number);

} // namespace platform::vbscript
