#pragma once
// The engine's built-in functions and constants, looked up by name (any case) after the script's
// own names and the host's objects. Each group of functions registers itself in builtinTable();
// a new group adds one registration call there.
#include "platform/vbscript/host_object.h"
#include "platform/vbscript/variant.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace platform::vbscript {

class ScriptUi;

// What built-ins may use of the engine: the UI and the random-number state. The locale's decimal
// separator is the shared one (platform::DecimalSeparator).
struct Runtime {
    ScriptUi* ui = nullptr;
    bool allowUi = false;
    std::uint32_t rndSeed = 327680; // the runtime's documented start value (&H50000)
    double lastRnd = 0;
    // Eval: evaluates an expression text at global scope (set by the interpreter).
    std::function<Variant(const std::string&)> eval;
};

using BuiltinFunction = Variant (*)(Runtime& rt, Arguments& args);

struct Builtin {
    std::string name;
    int minArgs = 0, maxArgs = 0;
    BuiltinFunction function = nullptr; // null for a constant
    Variant constant;
};

using BuiltinTable = std::unordered_map<std::string, Builtin>; // lower-case name -> built-in

const BuiltinTable& builtinTable();
const Builtin* findBuiltin(const std::string& lowerName);

// Registration helpers for the groups.
void addBuiltin(BuiltinTable& table, std::string name, int minArgs, int maxArgs, BuiltinFunction fn);
void addConstant(BuiltinTable& table, std::string name, Variant value);

// Groups.
void addCoreBuiltins(BuiltinTable& table); // conversions, type tests, arrays, UI, sandbox refusals
void addTextBuiltins(BuiltinTable& table); // text functions, Format, FormatNumber/Currency/Percent, StrConv
void addMathBuiltins(BuiltinTable& table); // math, Round, Hex/Oct, QBColor, RGB, CDec, CVar
void addDateBuiltins(BuiltinTable& table); // dates and times, FormatDateTime, date constants

// Rnd's generator, shared with the Randomize statement.
void randomize(Runtime& rt, const Variant* seed, char decimalSeparator);

} // namespace platform::vbscript
