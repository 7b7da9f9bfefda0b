// The host surface of the script control: objects added with their members global, optional
// arguments and COM-style coercion, errors raised inside members, shadowing by Dim, the dialogs
// and the abort check.
#include "platform/vb_runtime.h"
#include "platform/vbscript/errors.h"
#include "platform/vbscript/script_control.h"

#include <chrono>
#include <gtest/gtest.h>

namespace vbs = platform::vbscript;

namespace {

// A stand-in for the program's script object: a current layer and record, members with optional
// trailing arguments that default to the current ones, and members that fail.
class RecordObject : public vbs::HostObject {
public:
    // The lambdas capture this, so the object must stay where it was built; the tests hold it
    // through a shared_ptr. The two counts given to addMember are the fewest and the most
    // arguments a call may have; a call outside them fails with error 450.
    RecordObject() {
        addMember("GetLayerNo", 0, 0, [this](vbs::Arguments&) { return vbs::Variant::longValue(layer); });
        addMember("SetLayerNo", 1, 1, [this](vbs::Arguments& a) {
            layer = a.getLong(0);
            return vbs::Variant();
        });
        addMember("GetRecNo", 0, 0, [this](vbs::Arguments&) { return vbs::Variant::longValue(record); });
        addMember("SetRecNo", 1, 1, [this](vbs::Arguments& a) {
            record = a.getLong(0);
            return vbs::Variant();
        });
        // Area([FeatNo], [LayerNo]): 0 stands for the current record and layer.
        addMember("Area", 0, 2, [this](vbs::Arguments& a) {
            // An omitted argument reads as 0, like an explicit 0, so both end up as the current
            // value. With layer 2 and record 5, Area(8) gives 2 * 1000 + 8 = 2008.
            std::int32_t feat = a.getLong(0), lay = a.getLong(1);
            if (lay == 0) lay = layer;
            if (feat == 0) feat = record;
            return vbs::Variant::longValue(lay * 1000 + feat);
        });
        addMember("TakeLong", 1, 1, [this](vbs::Arguments& a) {
            lastLong = a.getLong(0);
            return vbs::Variant::longValue(lastLong);
        });
        addMember("TakeDouble", 1, 1, [this](vbs::Arguments& a) {
            lastDouble = a.getDouble(0);
            return vbs::Variant::dbl(lastDouble);
        });
        addMember("TakeString", 1, 1, [this](vbs::Arguments& a) {
            lastString = a.getString(0);
            return vbs::Variant::string(lastString);
        });
        addMember("TakeInteger", 1, 1,
                  [](vbs::Arguments& a) { return vbs::Variant::integer(a.getInteger(0)); });
        addMember("Vertex", 1, 1, [](vbs::Arguments& a) -> vbs::Variant {
            // A negative index becomes a huge size_t in the cast below, so at() throws for it as
            // well.
            std::int32_t i = a.getLong(0);
            std::vector<double> vertices{1.5, 2.5};
            return vbs::Variant::dbl(vertices.at(static_cast<std::size_t>(i))); // out_of_range past the end
        });
        // raise leaves by an exception, so the lambda has no return and must name its result type;
        // otherwise void would be deduced.
        addMember("Fails", 0, 0,
                  [](vbs::Arguments&) -> vbs::Variant { vbs::raise(vbs::err::SubscriptOutOfRange); });
    }
    std::int32_t layer = 0, record = 0, lastLong = 0;
    double lastDouble = 0;
    std::string lastString;
};

class ScriptHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        control.Reset();
        object = std::make_shared<RecordObject>();
        // The last argument makes the members global names; without it they are reached only
        // through QVXVBS.
        control.AddObject("QVXVBS", object, true);
    }
    vbs::Variant eval(const std::string& expr) {
        vbs::Variant v;
        EXPECT_TRUE(control.Eval(expr, v)) << expr << ": " << control.Error().Description;
        return v;
    }
    // The point is fixed here, so numeric results read the same in any locale. A String result is
    // already text and keeps the separator it was made with.
    std::string text(const std::string& expr) { return vbs::toText(eval(expr), '.'); }

    vbs::ScriptControl control;
    std::shared_ptr<RecordObject> object;
};

TEST_F(ScriptHostTest, MembersAreGlobalNamesAndReachableThroughTheObject) {
    ASSERT_TRUE(control.ExecuteStatement("SetLayerNo 3\r\nSetRecNo 7"));
    EXPECT_EQ(object->layer, 3);
    EXPECT_EQ(object->record, 7);
    EXPECT_EQ(text("GetLayerNo"), "3");
    EXPECT_EQ(text("GetLayerNo()"), "3");
    EXPECT_EQ(text("QVXVBS.GetRecNo"), "7");
    ASSERT_TRUE(control.ExecuteStatement("QVXVBS.SetRecNo 9: Call SetLayerNo(4)"));
    EXPECT_EQ(object->record, 9);
    EXPECT_EQ(object->layer, 4);
    EXPECT_EQ(text("TypeName(QVXVBS)"), "Object");
}

TEST_F(ScriptHostTest, OptionalTrailingArgumentsTakeTheirDefaults) {
    // Layer 2 and record 5 are the defaults below. The skipped first argument in Area(, 3) takes
    // its default like a missing trailing one, giving 3 * 1000 + 5.
    ASSERT_TRUE(control.ExecuteStatement("SetLayerNo 2: SetRecNo 5"));
    EXPECT_EQ(text("Area"), "2005");
    EXPECT_EQ(text("Area()"), "2005");
    EXPECT_EQ(text("Area(8)"), "2008");
    EXPECT_EQ(text("Area(8, 3)"), "3008");
    EXPECT_EQ(text("Area(, 3)"), "3005");
    EXPECT_FALSE(control.ExecuteStatement("x = Area(1, 2, 3)"));
    EXPECT_EQ(control.Error().Number, 450);
    EXPECT_FALSE(control.ExecuteStatement("SetRecNo"));
    EXPECT_EQ(control.Error().Number, 450);
}

TEST_F(ScriptHostTest, ArgumentsAreCoercedAsCOMDoes) {
    struct Case {
        const char* call;
        const char* result; // text of the member's result, or "" when an error is expected
        // The error number, not the text, tells success from failure, since TakeString(Empty)
        // succeeds with an empty text.
        int error;
    } cases[] = {
        {"TakeLong(2.5)", "2", 0},           {"TakeLong(3.5)", "4", 0},
        {"TakeLong(-2.5)", "-2", 0},         {"TakeLong(\"12\")", "12", 0},
        {"TakeLong(\" 7 \")", "7", 0},       {"TakeLong(True)", "-1", 0},
        {"TakeLong(False)", "0", 0},         {"TakeLong(Empty)", "0", 0},
        {"TakeLong(CByte(9))", "9", 0},      {"TakeLong(Null)", "", 94},
        {"TakeLong(3000000000)", "", 6},     {"TakeLong(\"abc\")", "", 13},
        {"TakeLong(\"\")", "", 13},          {"TakeLong(Out)", "", 13},
        {"TakeInteger(40000)", "", 6},       {"TakeInteger(32767.4)", "32767", 0},
        {"TakeDouble(\"1.25\")", "1.25", 0}, {"TakeDouble(Empty)", "0", 0},
        {"TakeDouble(True)", "-1", 0},       {"TakeDouble(Null)", "", 94},
        {"TakeDouble(\"x\")", "", 13},       {"TakeString(1.5)", "1.5", 0},
        {"TakeString(Empty)", "", 0},        {"TakeString(True)", "True", 0},
        {"TakeString(Null)", "", 94},        {"TakeString(12)", "12", 0},
    };
    // Added without global members, so TakeLong and the others still mean the fixture's object;
    // Out serves as an argument that is an object and no number.
    control.AddObject("Out", std::make_shared<RecordObject>());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        vbs::Variant v;
        bool ok = control.Eval(c.call, v);
        if (c.error == 0) {
            ASSERT_TRUE(ok) << control.Error().Description;
            EXPECT_EQ(vbs::toText(v, '.'), c.result);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(control.Error().Number, c.error);
        }
    }
}

TEST_F(ScriptHostTest, StringArgumentsFollowTheLocaleDecimalSeparator) {
    const char saved = platform::DecimalSeparator();
    platform::SetDecimalSeparator(',');
    // The separator outlives this test's control; the destructor puts it back however the test
    // ends, or later tests would read and write numbers with a comma.
    struct Restore {
        char sep;
        ~Restore() { platform::SetDecimalSeparator(sep); }
    } restore{saved};
    // The argument is read with the comma, while text() writes the result with a point. TakeString
    // goes the other way: the member receives 2.5 as "2,5".
    EXPECT_EQ(text("TakeDouble(\"2,5\")"), "2.5");
    EXPECT_EQ(text("TakeLong(\"2,5\")"), "2");
    EXPECT_EQ(text("TakeString(2.5)"), "2,5");
    EXPECT_EQ(object->lastString, "2,5");
}

TEST_F(ScriptHostTest, AnErrorInsideAMemberIsARunTimeErrorOfTheCallingLine) {
    EXPECT_FALSE(control.ExecuteStatement("a = 1\r\nb = Fails()\r\nc = 3"));
    EXPECT_EQ(control.Error().Number, 9);
    EXPECT_EQ(control.Error().Description, "Subscript out of range");
    EXPECT_EQ(control.Error().Line, 2);
    // A C++ index error inside a member is the same run-time error.
    EXPECT_FALSE(control.ExecuteStatement("x = 1\r\n\r\ny = Vertex(5)"));
    EXPECT_EQ(control.Error().Number, 9);
    EXPECT_EQ(control.Error().Line, 3);
    EXPECT_EQ(text("Vertex(1)"), "2.5");
    // On Error Resume Next traps it like any other run-time error.
    ASSERT_TRUE(control.ExecuteStatement("On Error Resume Next\r\nz = Vertex(9)\r\nn = Err.Number"));
    EXPECT_EQ(text("n"), "9");
}

TEST_F(ScriptHostTest, DimShadowsAMemberWhichStaysReachableThroughTheObject) {
    ASSERT_TRUE(control.ExecuteStatement("SetLayerNo 1: SetRecNo 2"));
    EXPECT_EQ(text("Area"), "1002");
    // The runner declares a variable per field; a field may be called AREA.
    ASSERT_TRUE(control.ExecuteStatement("Dim AREA\r\nAREA = 12.5"));
    // Names ignore case, so the variable AREA also hides the member Area; the dotted form still
    // finds the member.
    EXPECT_EQ(text("Area"), "12.5");
    EXPECT_EQ(text("QVXVBS.Area"), "1002");
    EXPECT_EQ(text("QVXVBS.Area(4)"), "1004");
    // The next record's text declares it again and keeps working.
    ASSERT_TRUE(control.ExecuteStatement("SetRecNo 3\r\nDim AREA\r\nAREA = AREA * 2 + QVXVBS.Area"));
    // A repeated Dim keeps the value: 12.5 * 2 + 1003 = 1028. Had it cleared AREA, the result
    // would be 1003.
    EXPECT_EQ(text("AREA"), "1028");
    // Reset forgets the variable; after adding the object again the member is back.
    control.Reset();
    control.AddObject("QVXVBS", object, true);
    // Layer 1 and record 3 live in the host object, so Reset does not touch them.
    EXPECT_EQ(text("Area"), "1003");
}

TEST_F(ScriptHostTest, RecordScriptRoundTrip) {
    // The shape of the per-record text: prologue, field variables, the user's script; then every
    // field is read back with Eval.
    auto compiled =
        control.Compile("If POP > 100 Then KIND = \"big\" Else KIND = \"small\"\r\nDENS = POP / Area");
    ASSERT_TRUE(compiled);
    for (int r = 1; r <= 3; ++r) {
        // KIND is set to an empty text explicitly because a repeated Dim would keep the last
        // record's value.
        std::string prologue = "SetLayerNo 1\r\nSetRecNo " + std::to_string(r) +
                               "\r\nDim POP\r\nPOP = " + std::to_string(r * 60) +
                               "\r\nDim KIND\r\nKIND = \"\"\r\n";
        ASSERT_TRUE(control.ExecuteStatement(prologue)) << control.Error().Description;
        ASSERT_TRUE(control.Run(*compiled)) << control.Error().Description;
        EXPECT_EQ(text("KIND"), r >= 2 ? "big" : "small");
        // The doubles are compared exactly, as both sides divide the same two numbers: for r = 2,
        // 120 by 1002.
        EXPECT_EQ(eval("DENS").d, r * 60.0 / (1000 + r));
    }
}

TEST_F(ScriptHostTest, AFieldNamedLikeAReservedWordIsACompilationError) {
    EXPECT_FALSE(control.ExecuteStatement("SetLayerNo 1\r\nSetRecNo 1\r\nDim END\r\nEND = 1"));
    EXPECT_EQ(control.Error().Number, 1010);
    EXPECT_EQ(control.Error().Line, 3);
    EXPECT_EQ(control.Error().Source, "Microsoft VBScript compilation error");
    EXPECT_EQ(object->layer, 0) << "nothing of a text with a syntax error runs";
}

TEST(ScriptControl, ACrAnLfOrACrLfEndsOneLine) {
    // The same rule as every other line counter of the system, so that an error's line is the line
    // a reader of the text (and GetTextLine) finds.
    vbs::ScriptControl control;
    struct Case {
        const char* text;
        int number, line;
    } cases[] = {
        {"a = 1\r\nb = 1 / 0", 11, 2},       {"a = 1\rb = 1 / 0", 11, 2},
        {"a = 1\nb = 1 / 0", 11, 2},         {"a = 1\r\n\r\n\nb = 1 / 0", 11, 4},
        {"a = 1\n\r\nb = 1 / 0", 11, 3},     {"x = 1 + _\r\n 2\r\ny = 1 / 0", 11, 3},
        {"x = 1 + _\n 2\ny = 1 / 0", 11, 3}, {"x = 1 + _\r 2\ry = 1 / 0", 11, 3},
        {"x = 1\n\ny = (1", 1006, 3},        {"x = 1\r\ry = (1", 1006, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_FALSE(control.ExecuteStatement(c.text));
        EXPECT_EQ(control.Error().Number, c.number);
        EXPECT_EQ(control.Error().Line, c.line);
    }
    ASSERT_TRUE(control.ExecuteStatement("z = 1"));
    EXPECT_EQ(control.Error().Number, 0) << "a success clears the Error object";
}

TEST(ScriptControl, LanguageIsVBScriptOnly) {
    vbs::ScriptControl control;
    EXPECT_EQ(control.Language(), "VBScript");
    EXPECT_TRUE(control.setLanguage("vbscript"));
    EXPECT_FALSE(control.setLanguage("JScript"));
    EXPECT_EQ(control.Language(), "VBScript");
}

class RecordingUi : public vbs::ScriptUi {
public:
    int msgBox(const std::string& prompt, int buttons, const std::string& title) override {
        calls.push_back("msg:" + prompt + "|" + std::to_string(buttons) + "|" + title);
        return 6; // vbYes
    }
    bool inputBox(const std::string& prompt, const std::string& title, const std::string& defaultText,
                  std::string& answer) override {
        calls.push_back("input:" + prompt + "|" + title + "|" + defaultText);
        // The answer is filled in even on a cancel, so the test shows that the control goes by the
        // returned flag and drops the text.
        answer = "typed";
        return !cancel;
    }
    std::vector<std::string> calls;
    bool cancel = false;
};

TEST(ScriptControl, MsgBoxAndInputBoxGoThroughTheUiWhenAllowed) {
    vbs::ScriptControl control;
    RecordingUi ui;
    control.setUi(&ui);
    control.setAllowUI(true);
    // vbYesNo is 4 and vbQuestion 32, hence 36 in the recorded call. Omitted buttons arrive as 0
    // and an omitted title as an empty text.
    ASSERT_TRUE(control.ExecuteStatement("r = MsgBox(\"Go on?\", vbYesNo + vbQuestion, \"Title\")\r\ns = "
                                         "InputBox(\"Name\", \"Ask\", \"def\")\r\n"
                                         "MsgBox \"plain\""));
    vbs::Variant r, s;
    // Eval takes an expression, so = compares r with vbYes and gives a Boolean, read from b.
    ASSERT_TRUE(control.Eval("r = vbYes", r));
    EXPECT_TRUE(r.b);
    ASSERT_TRUE(control.Eval("s", s));
    EXPECT_EQ(s.s, "typed");
    EXPECT_EQ(ui.calls,
              (std::vector<std::string>{"msg:Go on?|36|Title", "input:Name|Ask|def", "msg:plain|0|"}));
    ui.cancel = true;
    ASSERT_TRUE(control.ExecuteStatement("s = InputBox(\"Name\")"));
    ASSERT_TRUE(control.Eval("s", s));
    EXPECT_TRUE(s.isEmpty()) << "a cancelled input box gives Empty, not a text";

    control.setAllowUI(false);
    EXPECT_FALSE(control.ExecuteStatement("MsgBox \"blocked\""));
    EXPECT_EQ(control.Error().Number, 70);
    // Three calls from the first script and the cancelled input box make four; the refused MsgBox
    // did not reach the ui.
    EXPECT_EQ(ui.calls.size(), 4u);
}

TEST(ScriptControl, TheAbortCheckStopsAnEndlessLoopWithinTheTimeLimit) {
    using Clock = std::chrono::steady_clock;
    vbs::ScriptControl control;
    int checks = 0;
    Clock::time_point deadline;
    // The check holds checks and deadline by reference, so each case below can set them anew
    // without installing it again.
    control.setAbortCheck([&] {
        ++checks;
        return Clock::now() >= deadline;
    });
    // The second text shows that On Error Resume Next does not trap the interrupt, the last that a
    // loop two calls deep is stopped too.
    for (const char* text :
         {"Do: Loop", "On Error Resume Next\r\nDo\r\nx = x + 1\r\nLoop", "While True: Wend",
          "Sub S(): S2: End Sub\r\nSub S2(): Do: Loop: End Sub\r\nS"}) {
        SCOPED_TRACE(text);
        checks = 0;
        auto start = Clock::now();
        deadline = start + std::chrono::milliseconds(200);
        EXPECT_FALSE(control.ExecuteStatement(text));
        auto elapsed = Clock::now() - start;
        EXPECT_EQ(control.Error().Number, 18);
        EXPECT_EQ(control.Error().Description, "User interrupt occurred");
        EXPECT_LT(elapsed, std::chrono::seconds(2));
        // Calls before the deadline return false, so more than one call means the loop was polled
        // while it ran.
        EXPECT_GT(checks, 1);
    }
    // The control is usable again afterwards.
    control.setAbortCheck({});
    // The deadline has passed, so a check still installed would ask to stop at once.
    EXPECT_TRUE(control.ExecuteStatement("y = 1"));
}

TEST(ScriptControl, CompileOnceRunMany) {
    vbs::ScriptControl control;
    // n starts as Empty, which adds as 0, and keeps its value between runs, so five runs give 5
    // and n * 2 gives 10.
    auto script = control.Compile("n = n + 1");
    ASSERT_TRUE(script);
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(control.Run(*script));
    auto expr = control.CompileExpression("n * 2");
    ASSERT_TRUE(expr);
    vbs::Variant v;
    ASSERT_TRUE(control.Evaluate(*expr, v));
    EXPECT_EQ(vbs::toText(v, '.'), "10");
    EXPECT_FALSE(control.Compile("n = "));
    EXPECT_EQ(control.Error().Number, 1023);
}

} // namespace

namespace {

// A member that calls back into the control that is running the script.
class Reentrant : public vbs::HostObject {
public:
    // The members keep a plain reference to the control, so they must not be called once the
    // control is gone.
    explicit Reentrant(vbs::ScriptControl& control) {
        addMember("Run", 1, 1, [&control](vbs::Arguments& a) {
            return vbs::Variant::boolean(control.ExecuteStatement(a.getString(0)));
        });
        addMember("EvalText", 1, 1, [&control](vbs::Arguments& a) {
            vbs::Variant v;
            control.Eval(a.getString(0), v);
            return v;
        });
        // Reset reports its refusal through Error, so the member hands that number to the script
        // as a value.
        addMember("TryReset", 0, 0, [&control](vbs::Arguments&) {
            control.Reset();
            return vbs::Variant::longValue(control.Error().Number);
        });
    }
};

TEST(ScriptControl, AHostMemberMayCallBackIntoTheControl) {
    vbs::ScriptControl control;
    control.AddObject("Host", std::make_shared<Reentrant>(control), true);
    // Work(5) sets local to 10, then Run replaces Work and sets the global inner to 7 while the
    // old body is still running. The old body goes on and returns 10 + 7 = 17; the next call finds
    // the new body and returns -1. Freeing the old body at the redefinition would break the
    // running call.
    ASSERT_TRUE(control.ExecuteStatement(
        "Function Work(n)\r\n"
        "  Dim local\r\n"
        "  local = n * 2\r\n"
        "  ok = Run(\"Function Work(n): Work = -1: End Function\" & vbCrLf & \"inner = 7\")\r\n"
        "  Work = local + EvalText(\"inner\")\r\n"
        "End Function\r\n"
        "r = Work(5)\r\n"
        "resetError = TryReset()\r\n"
        "after = Work(5)"))
        << control.Error().Description;
    vbs::Variant v;
    ASSERT_TRUE(control.Eval("r", v));
    EXPECT_EQ(vbs::toText(v, '.'), "17") << "the running function kept its frame and its body";
    ASSERT_TRUE(control.Eval("resetError", v));
    EXPECT_EQ(vbs::toText(v, '.'), "5") << "Reset is refused while a script runs";
    ASSERT_TRUE(control.Eval("after", v));
    EXPECT_EQ(vbs::toText(v, '.'), "-1") << "the redefinition holds for later calls";
    // A null object is refused when it is added, not at its first use.
    EXPECT_FALSE(control.AddObject("Null", nullptr));
    EXPECT_EQ(control.Error().Number, 424);
}

} // namespace
