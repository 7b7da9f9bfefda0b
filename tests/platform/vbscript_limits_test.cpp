// A hostile or runaway script fails with a run-time or compilation error; it never exhausts the
// stack or the memory of the program.
#include "platform/vbscript/script_control.h"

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

} // namespace
