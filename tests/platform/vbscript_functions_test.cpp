// The engine's date functions against Python's calendar, and the text forms of numbers and dates
// under the locale's decimal separator (run under "." and ",").
#include "platform/vb_runtime.h"
#include "platform/vbscript/script_control.h"

#include "../support/test_support.h"

#include <gtest/gtest.h>
#include <sstream>

namespace vbs = platform::vbscript;

namespace {

// Folds value, Null and failure into one string, so a test compares all three alike; a failed Eval
// reads like "error 13 Type mismatch". Numbers carry the current decimal separator, so expected
// numbers must go through loc.
std::string evalText(vbs::ScriptControl& control, const std::string& expression) {
    vbs::Variant v;
    if (!control.Eval(expression, v))
        return "error " + std::to_string(control.Error().Number) + " " + control.Error().Description;
    return v.isNull() ? "Null" : vbs::toText(v, platform::DecimalSeparator());
}

// A failing script is recorded with its output, but the function still returns. The final count
// check in the callers then catches output that is empty or far too short.
std::string python(const std::string& script) {
    testing_support::TempDir dir;
    testing_support::writeFileText(dir.file("dates.py"), script);
    int rc = -1;
    std::string out = testing_support::runCommand("/usr/bin/python3 " + dir.file("dates.py"), &rc);
    EXPECT_EQ(rc, 0) << out;
    return out;
}

} // namespace

// Every 997th day from 1 Jan 100 to 31 Dec 9999 plus each day of 1899..1901 and 1999..2001:
// DateSerial, Year/Month/Day and Weekday through the engine agree with Python's datetime.
TEST(VbScriptDateFunctions, DateSerialsAgreeWithPythonsDatetime) {
    // b is the ordinal of serial 0, so s + b turns a serial into Python's day number. range leaves
    // out its end: 2958466 is one past 31 Dec 9999. isoweekday runs from Monday 1 to Sunday 7; % 7
    // + 1 makes that Sunday 1 to Saturday 7, as Weekday counts by default.
    std::istringstream out(python("from datetime import date\n"
                                  "b = date(1899, 12, 30).toordinal()\n"
                                  "days = list(range(-657434, 2958466, 997))\n"
                                  "days += list(range(-731, 732)) + list(range(36161, 37257))\n"
                                  "for s in days:\n"
                                  "    d = date.fromordinal(s + b)\n"
                                  "    print(s, d.year, d.month, d.day, d.isoweekday() % 7 + 1)\n"));
    vbs::ScriptControl control;
    // One call returns all the fields, so a row costs a single Eval of a short text. The last
    // field takes the serial back through CDate to a year, which is why expected ends with y
    // again.
    ASSERT_TRUE(control.ExecuteStatement("Function Parts(y, m, d)\r\n"
                                         "  Dim t: t = DateSerial(y, m, d)\r\n"
                                         "  Parts = CLng(t) & \" \" & Year(t) & \" \" & Month(t) & \" \" & "
                                         "Day(t) & \" \" & Weekday(t) & \" \" & Year(CDate(CLng(t)))\r\n"
                                         "End Function"));
    int count = 0;
    long s;
    int y, m, d, w;
    while (out >> s >> y >> m >> d >> w) {
        std::ostringstream call, expected;
        call << "Parts(" << y << ", " << m << ", " << d << ")";
        expected << s << " " << y << " " << m << " " << d << " " << w << " " << y;
        ASSERT_EQ(evalText(control, call.str()), expected.str());
        ++count;
    }
    // Without this an empty output would pass, as the loop would not run. The ranges give 3627 +
    // 1463 + 1096 = 6186 rows.
    EXPECT_GT(count, 6000);
}

// DateAdd by months and DateDiff in days across month ends and leap years, against Python: a month
// added to the 29th, 30th and 31st keeps the day or falls back to the month's last day.
TEST(VbScriptDateFunctions, DateAddAndDateDiffAgreeWithPython) {
    // add_months counts months from year 0 with January as 0. For 31 Jan 2024 and k = 1, i is 2024
    // * 12 + 1 = 24289, divmod gives 2024 and month index 1, and min(31, 29) yields 29 Feb. The
    // last column is negative when k is.
    std::istringstream out(
        python("from datetime import date\n"
               "import calendar\n"
               "b = date(1899, 12, 30).toordinal()\n"
               "def add_months(d, k):\n"
               "    i = d.year * 12 + d.month - 1 + k\n"
               "    y, m = divmod(i, 12)\n"
               "    return date(y, m + 1, min(d.day, calendar.monthrange(y, m + 1)[1]))\n"
               "for y in (1900, 1999, 2000, 2023, 2024, 2100):\n"
               "    for m in range(1, 13):\n"
               "        for day in (1, 28, 29, 30, 31):\n"
               "            if day > calendar.monthrange(y, m)[1]: continue\n"
               "            d = date(y, m, day)\n"
               "            for k in (-13, -1, 1, 12, 25):\n"
               "                e = add_months(d, k)\n"
               "                print(d.toordinal() - b, k, e.toordinal() - b, (e - d).days)\n"));
    vbs::ScriptControl control;
    int count = 0;
    long from, to, days;
    int k;
    while (out >> from >> k >> to >> days) {
        std::ostringstream add, diff;
        add << "CLng(DateAdd(\"m\", " << k << ", CDate(" << from << ")))";
        diff << "DateDiff(\"d\", CDate(" << from << "), DateAdd(\"m\", " << k << ", CDate(" << from << ")))";
        ASSERT_EQ(evalText(control, add.str()), std::to_string(to)) << add.str();
        ASSERT_EQ(evalText(control, diff.str()), std::to_string(days)) << diff.str();
        ++count;
    }
    EXPECT_GT(count, 1500);
}

namespace {

// Expectations are written with "." as decimal point and "," as digit-group separator.
std::string loc(std::string s) {
    // One pass lets the two separators trade places: with a decimal comma and point grouping,
    // 1,234.50 becomes 1.234,50, where two replacements in a row would merge them.
    for (char& c : s) {
        if (c == '.')
            c = platform::DecimalSeparator();
        else if (c == ',')
            c = platform::ThousandsSeparator();
    }
    return s;
}

} // namespace

TEST(VbScriptTextFormsLocaleTest, CStrOfNumbersUsesTheLocaleSeparator) {
    vbs::ScriptControl control;
    // Doubles show at most 15 significant digits, which hides the error of 0.1 + 0.2 and puts
    // 1234567890123456 into exponent form, while a Single keeps 7 even after the division. 0.0001
    // is still written plainly, 0.00001 is not.
    const std::pair<const char*, const char*> cases[] = {
        {"CStr(1.5)", "1.5"},
        {"CStr(-2.25)", "-2.25"},
        {"CStr(0.1 + 0.2)", "0.3"},
        {"CStr(1 / 3)", "0.333333333333333"},
        {"CStr(123456789012345)", "123456789012345"},
        {"CStr(1E+15)", "1E+15"},
        {"CStr(1234567890123456)", "1.23456789012346E+15"},
        {"CStr(0.0001)", "0.0001"},
        {"CStr(0.00001)", "1E-05"},
        {"CStr(-1.5E-10)", "-1.5E-10"},
        {"CStr(CSng(1) / 3)", "0.3333333"},
        {"CStr(CCur(1.2345))", "1.2345"},
        {"CStr(True) & CStr(False)", "TrueFalse"},
        {"CStr(5 \\ 2)", "2"},
        {"1.5 & \"\"", "1.5"},
    };
    for (auto [expr, expected] : cases)
        EXPECT_EQ(evalText(control, expr), loc(expected)) << expr;
    // Dates are in the short date and long time forms whatever the separator.
    EXPECT_EQ(evalText(control, "CStr(CDate(36526.5))"), "01/01/2000 12:00:00");
    EXPECT_EQ(evalText(control, "CStr(DateSerial(2024, 2, 29))"), "29/02/2024");
}

TEST(VbScriptTextFormsLocaleTest, FormatAndConversionsReadAndWriteTheLocaleForm) {
    vbs::ScriptControl control;
    // Number literals and Format patterns in script source keep point and comma in any locale;
    // only quoted texts to be converted go through loc. Format takes 2.675 up to 2.68, while CInt
    // and Round send a half to the even digit: 2.5 to 2 and 2.345 to 2.34.
    const std::pair<std::string, const char*> cases[] = {
        {"Format(1234.5, \"#,##0.00\")", "1,234.50"},
        {"Format(2.675, \"0.00\")", "2.68"},
        {"Format(0.5, \"0.0%\")", "50.0%"},
        {"Format(12345, \"0.00E+00\")", "1.23E+04"},
        {"Format(1234.5, \"Standard\")", "1,234.50"},
        {"FormatNumber(1234567.891)", "1,234,567.89"},
        {"FormatNumber(-0.5, 1, False, True)", "(.5)"},
        {"CDbl(\"" + loc("1,234.5") + "\") = 1234.5", "True"},
        {"IsNumeric(\"" + loc("2.5") + "\")", "True"},
        {"CInt(\"" + loc("2.5") + "\")", "2"},
        {"Len(CStr(2.5))", "3"},
        {"CStr(Round(CDbl(\"" + loc("2.345") + "\"), 2))", "2.34"},
    };
    for (const auto& [expr, expected] : cases)
        EXPECT_EQ(evalText(control, expr), loc(expected)) << expr;
    EXPECT_EQ(evalText(control, "CDbl(\"1x\")"), "error 13 Type mismatch");
}

TEST(VbScriptEval, EvaluatesAtGlobalScopeAndReportsErrors) {
    vbs::ScriptControl control;
    // The parameter x hides the global x inside F, yet the text given to Eval sees the global one:
    // F(100) is 5 * 2 = 10, not 200.
    ASSERT_TRUE(control.ExecuteStatement("x = 5\r\nFunction F(x)\r\n  F = Eval(\"x * 2\")\r\nEnd Function"));
    EXPECT_EQ(evalText(control, "Eval(\"1 + 2\")"), "3");
    EXPECT_EQ(evalText(control, "F(100)"), "10");
    // In an expression = compares, so this leaves x alone.
    EXPECT_EQ(evalText(control, "Eval(\"x = 5\")"), "True");
    EXPECT_EQ(evalText(control, "Eval(\"1 +\")"), "error 1023 Expected expression");
    EXPECT_EQ(evalText(control, "Eval(\"1 / 0\")"), "error 11 Division by zero");
    // A syntax error in the evaluated text is a run-time error to the calling script, so Resume
    // Next steps over it and Err holds its number.
    ASSERT_TRUE(control.ExecuteStatement("On Error Resume Next\r\ny = Eval(\"(\")\r\nn = Err.Number"));
    EXPECT_EQ(evalText(control, "n"), "1023");
}
