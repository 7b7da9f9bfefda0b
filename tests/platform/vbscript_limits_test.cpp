// A hostile or runaway script fails with a run-time or compilation error; it never exhausts the
// stack or the memory of the program.
#include "platform/vbscript/run_limits.h"
#include "platform/vbscript/script_control.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace vbs = platform::vbscript;

namespace {

std::string repeat(const std::string& chunk, int n) {
    std::string s;
    for (int k = 0; k < n; ++k)
        s += chunk;
    return s;
}

TEST(ScriptLimits, DeepTextsAreCompilationErrors) {
    struct Case {
        std::string name, text;
    } cases[] = {
        {"long operator chain", "x = 1" + repeat(" + 1", 5000)},
        {"nested parentheses", "x = " + repeat("(", 5000) + "1" + repeat(")", 5000)},
        {"nested negation", "x = " + repeat("-", 5000) + "1"},
        {"nested Not", "x = " + repeat("Not ", 5000) + "1"},
        {"nested calls", "x = " + repeat("CStr(", 5000) + "1" + repeat(")", 5000)},
        {"long member chain", "x = Err" + repeat(".Number", 5000)},
        {"nested blocks", repeat("If 1 Then\r\n", 5000) + repeat("End If\r\n", 5000)},
        {"nested loops", repeat("Do\r\n", 5000) + repeat("Loop\r\n", 5000)},
    };
    vbs::ScriptControl control;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(control.ExecuteStatement(c.text));
        EXPECT_EQ(control.Error().Number, 28);
        EXPECT_EQ(control.Error().Source, "Microsoft VBScript compilation error");
    }
    // Chains of a sensible length are fine.
    ASSERT_TRUE(control.ExecuteStatement("x = 0" + repeat(" + 1", 500)));
    vbs::Variant v;
    ASSERT_TRUE(control.Eval("x", v));
    EXPECT_EQ(vbs::toText(v, '.'), "500");
}

TEST(ScriptLimits, RunawayGrowthIsARunTimeError) {
    vbs::ScriptControl control;
    EXPECT_FALSE(control.ExecuteStatement("s = \"x\"\r\nDo\r\ns = s & s\r\nLoop"));
    EXPECT_EQ(control.Error().Number, 14);
    EXPECT_EQ(control.Error().Description, "Out of string space");
    EXPECT_EQ(control.Error().Line, 3);
    EXPECT_FALSE(control.ExecuteStatement("t = \"x\"\r\nDo\r\nt = t + t\r\nLoop"));
    EXPECT_EQ(control.Error().Number, 14);
    for (const char* text : {"ReDim a(2147483647)", "ReDim a(100000, 100000)", "Dim b(99999999)"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(control.ExecuteStatement(text));
        EXPECT_EQ(control.Error().Number, 7);
    }
    EXPECT_FALSE(control.ExecuteStatement("Dim c(9999999999)"));
    EXPECT_EQ(control.Error().Number, 6);
}

TEST(ScriptLimits, DeepRecursionInsideNestedBlocksIsOutOfStackSpace) {
    // Each call runs through 80 nested blocks before it calls again: the native stack, not the
    // count of calls, is what runs out.
    const std::string text = "Function F(n)\r\n" + repeat("If n >= 0 Then\r\n", 80) + "F = F(n + 1)\r\n" +
                             repeat("End If\r\n", 80) + "End Function\r\nx = F(0)";
    vbs::ScriptControl control;
    EXPECT_FALSE(control.ExecuteStatement(text));
    EXPECT_EQ(control.Error().Number, 28);
    EXPECT_EQ(control.Error().Description, "Out of stack space");
    // The engine keeps working.
    ASSERT_TRUE(control.ExecuteStatement("y = 2 + 2"));
}

TEST(ScriptLimits, MemoryOfARunIsBounded) {
    struct Case {
        const char* name;
        std::string text;
        int error;
    } cases[] = {
        {"texts kept in an array", "Dim a(100)\r\nFor i = 0 To 100\r\na(i) = String(1000000, \"x\")\r\nNext",
         7},
        {"copies of one text", "s = Space(1000000)\r\nDim a(100)\r\nFor i = 0 To 100\r\na(i) = s\r\nNext", 7},
        {"joined texts", "Dim a(100)\r\nFor i = 0 To 100\r\na(i) = Space(500000) & i\r\nNext", 7},
        {"many arrays", "Dim a(100)\r\nFor i = 0 To 100\r\nReDim b(100000)\r\na(i) = b\r\nNext", 7},
        {"Split into many pieces", "a = Split(String(3000000, \",\"), \",\")", 7},
    };
    vbs::ScriptControl control;
    control.setMemoryLimit(std::size_t{16} << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(control.ExecuteStatement(c.text));
        EXPECT_EQ(control.Error().Number, c.error);
        control.Reset();
    }
    // Searching a long text many times needs no index of it.
    ASSERT_TRUE(control.ExecuteStatement(
        "s = String(300000, \"x\") & \"y\"\r\nFor i = 1 To 5\r\n"
        "n = InStr(s, \"y\") + InStrRev(s, \"x\") + UBound(Split(s, \"y\"))\r\nNext"));
    vbs::Variant n;
    ASSERT_TRUE(control.Eval("n", n));
    EXPECT_EQ(vbs::toText(n, '.'), "600002");
}

TEST(ScriptLimits, AbortCheckRunsWhileLargeValuesAreBuilt) {
    // Forty statements, far fewer than the abort interval, that each build a long text: the check is
    // still called once 50 ms have passed.
    vbs::ScriptControl control;
    int calls = 0;
    control.setAbortCheck([&] {
        ++calls;
        return true;
    });
    EXPECT_FALSE(control.ExecuteStatement("For i = 1 To 40\r\ns = String(30000000, \"x\")\r\nNext"));
    EXPECT_EQ(control.Error().Number, 18);
    EXPECT_EQ(calls, 1);
}

// A script of megabytes is stopped while it is compiled: the lexer's check after every slice of its
// text reaches the stop request at compile time too, and nothing runs.
TEST(ScriptLimits, ALongScriptIsStoppedWhileItIsCompiled) {
    vbs::ScriptControl control;
    int calls = 0;
    control.setAbortCheck([&] {
        ++calls;
        return true;
    });
    std::string text;
    for (int k = 0; text.size() < (std::size_t{8} << 20); ++k)
        text += "x" + std::to_string(k) + " = " + std::to_string(k) + "\r\n";
    EXPECT_EQ(control.Compile(text), nullptr);
    EXPECT_EQ(control.Error().Number, 18);
    EXPECT_GE(calls, 1);
}

// Built-ins busy with one large value or many small ones: each statement starts on values made
// before, and a stop requested while it runs ends it at its first stop check with "User interrupt
// occurred", nothing assigned; run without a stop, the built-in checks for a stop slice after slice
// and what it builds stays within the run's budget.
struct BusyBuiltin {
    const char* name;
    const char* setup; // run before, without a stop
    const char* call;  // assigns r
    bool scans;        // walks the value or its elements (a trim only cuts and copies)
};

const BusyBuiltin kBusyBuiltins[] = {
    {"Mid", "s = Space(8000000) & \"x\"", "r = Mid(s, 7999990, 5)", true},
    {"Mid to the end", "s = Space(8000000) & \"x\"", "r = Mid(s, 4000000)", true},
    {"Left", "s = Space(8000000) & \"x\"", "r = Left(s, 7999999)", true},
    {"Right", "s = Space(8000000) & \"x\"", "r = Right(s, 5)", true},
    {"Right of a text with accents", "s = String(4000000, ChrW(233)) & \"x\"", "r = Right(s, 5)", true},
    {"Len", "s = Space(8000000) & \"x\"", "r = Len(s)", true},
    {"Trim", "s = Space(4000000) & \"x\" & Space(4000000)", "r = Trim(s)", false},
    {"LTrim", "s = Space(8000000) & \"x\"", "r = LTrim(s)", false},
    {"StrReverse", "s = Space(8000000) & \"x\"", "r = StrReverse(s)", true},
    {"Split", "s = String(500000, \",\")", "r = Split(s, \",\")", true},
    {"Filter", "a = Split(String(500000, \",\"), \",\")", "r = Filter(a, \"x\", False)", true},
    {"Join", "a = Split(String(500000, \",\"), \",\")", "r = Join(a, \"ab\")", true},
    {"Replace", "s = String(500000, \",\")", "r = Replace(s, \",\", \"ab\")", true},
    {"array copy", "a = Split(String(500000, \",\"), \",\")", "r = a", true},
    {"Format of a text", "s = Space(8000000) & \"x\"", "r = Format(s, \"@@\")", true},
    {"CDbl", "s = String(8000000, \"0\") & \"1\"", "r = CDbl(s)", true},
    {"IsNumeric", "s = Space(8000000) & \"x\"", "r = IsNumeric(s)", true},
    {"a text in an arithmetic", "s = String(8000000, \"0\") & \"1\"", "r = s + 1", true},
    {"Eval", "s = \"\"\"\" & Space(8000000) & \"\"\"\"", "r = Eval(s)", true},
    {"StrComp", "s = Space(8000000) & \"x\"\r\nt = Space(8000000) & \"y\"", "r = StrComp(s, t)", true},
    {"StrComp as text", "s = Space(4000000) & \"x\"\r\nt = Space(4000000) & \"Y\"", "r = StrComp(s, t, 1)",
     true},
    {"Array", "s = Space(8000000)", "r = Array(s, s, s, s)", true},
    {"Asc", "s = Space(8000000)", "r = Asc(s)", false},
};

TEST(ScriptLimits, AStopEndsEveryBusyBuiltInAtItsFirstCheck) {
    for (const BusyBuiltin& c : kBusyBuiltins) {
        if (!c.scans) continue;
        SCOPED_TRACE(c.name);
        vbs::ScriptControl control;
        ASSERT_TRUE(control.ExecuteStatement(c.setup));
        int checks = 0;
        control.setAbortCheck([&] {
            ++checks;
            return true;
        });
        // One statement is far fewer than the engine's own interval: only the built-in checks.
        EXPECT_FALSE(control.ExecuteStatement(c.call));
        EXPECT_EQ(control.Error().Number, 18);
        EXPECT_EQ(checks, 1);
        control.setAbortCheck(nullptr);
        vbs::Variant r;
        ASSERT_TRUE(control.Eval("IsEmpty(r)", r));
        EXPECT_EQ(vbs::toText(r, '.'), "True");
    }
}

// A long text of digits is a number: it is read slice by slice, and the stop is looked at after
// every slice.
TEST(ScriptLimits, ALongNumberTextIsReadSliceBySlice) {
    vbs::ScriptControl control;
    ASSERT_TRUE(control.ExecuteStatement("s = \"0.\" & String(8000000, \"1\")"));
    int checks = 0;
    control.setAbortCheck([&] {
        ++checks;
        return false;
    });
    ASSERT_TRUE(control.ExecuteStatement("r = IsNumeric(s)"));
    EXPECT_GE(checks, static_cast<int>(8000000 / vbs::kWorkSliceBytes));
    vbs::Variant r;
    ASSERT_TRUE(control.Eval("r", r));
    EXPECT_EQ(vbs::toText(r, '.'), "True");
}

TEST(ScriptLimits, BusyBuiltInsStayWithinTheRunsBudget) {
    constexpr std::size_t budget = std::size_t{96} << 20;
    for (const BusyBuiltin& c : kBusyBuiltins) {
        SCOPED_TRACE(c.name);
        vbs::ScriptControl control;
        ASSERT_TRUE(control.ExecuteStatement(c.setup));
        control.setMemoryLimit(budget);
        // The stop check runs at every slice of the built-in's work: what the process holds there
        // is sampled.
        const std::size_t base = vbs::allocatedBytes();
        std::size_t peak = base;
        int checks = 0;
        control.setAbortCheck([&] {
            ++checks;
            peak = std::max(peak, vbs::allocatedBytes());
            return false;
        });
        const bool ok = control.ExecuteStatement(c.call);
        peak = std::max(peak, vbs::allocatedBytes());
        if (!ok) {
            EXPECT_EQ(control.Error().Number, 7) << control.Error().Description;
        }
        EXPECT_LE(peak - base, budget);
        // A walk over millions of bytes or elements looks at the stop again and again.
        if (c.scans) {
            EXPECT_GE(checks, 4);
        }
    }
}
} // namespace

namespace {

// Seeded random texts from the language's own pieces: whatever they say, the engine answers with
// success or an error and keeps working.
TEST(ScriptLimits, RandomTextsNeverCrashTheEngine) {
    const char* words[] = {"Dim",        "x",     "y",      "a",        "(",     ")",     "1",     "2.5",
                           "\"s\"",      "=",     "+",      "-",        "*",     "/",     "\\",    "Mod",
                           "^",          "&",     "<",      ">",        "<>",    "And",   "Or",    "Not",
                           "If",         "Then",  "Else",   "End",      "For",   "To",    "Step",  "Next",
                           "Each",       "In",    "Do",     "Loop",     "While", "Until", "Wend",  "Sub",
                           "Function",   "Call",  "Set",    "Nothing",  "Null",  "Empty", "ReDim", "Preserve",
                           "Erase",      "Const", "Select", "Case",     "Exit",  "On",    "Error", "Resume",
                           "GoTo",       "0",     ",",      ".",        ":",     "\r\n",  "_",     "'",
                           "Err",        "Raise", "Array",  "UBound",   "CStr",  "Len",   "Is",    "Xor",
                           "#1/1/2000#", "&HFF",  "Option", "Explicit", "ByVal", "ByRef", "True"};
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    vbs::ScriptControl control;
    int steps = 0;
    control.setAbortCheck([&] { return ++steps > 20; });
    int ok = 0;
    for (int k = 0; k < 3000; ++k) {
        std::string text;
        int n = 1 + static_cast<int>(next() % 24);
        for (int w = 0; w < n; ++w) {
            text += words[next() % (sizeof words / sizeof *words)];
            text += ' ';
        }
        steps = 0;
        if (control.ExecuteStatement(text))
            ++ok;
        else
            EXPECT_NE(control.Error().Number, 0) << text;
        if (k % 100 == 0) control.Reset();
    }
    EXPECT_GT(ok, 0);
    EXPECT_TRUE(control.ExecuteStatement("z = 1"));
}

} // namespace
