// DeclareGlobal: a host hands the script values under names without compiling text, and the names
// behave as the variables of a global Dim.
#include "platform/vbscript/errors.h"
#include "platform/vbscript/host_object.h"
#include "platform/vbscript/script_control.h"

#include <gtest/gtest.h>

namespace vbs = platform::vbscript;

namespace {

class AreaObject : public vbs::HostObject {
public:
    AreaObject() {
        addMember("Area", 0, 0, [](vbs::Arguments&) { return vbs::Variant::longValue(77); });
    }
};

TEST(VbScriptDeclareGlobalTest, DeclaredNamesAreVariablesThatHideMembersAndKeepTheirStorage) {
    vbs::ScriptControl sc;
    ASSERT_TRUE(sc.AddObject("OBJ", std::make_shared<AreaObject>(), true));
    auto script = sc.Compile("AREA = AREA * 2\r\nB = OBJ.Area\r\n");
    ASSERT_TRUE(script);
    for (int value : {5, 21}) {
        ASSERT_TRUE(sc.DeclareGlobal("area", vbs::Variant::integer(static_cast<std::int16_t>(value))));
        ASSERT_TRUE(sc.Run(*script));
        vbs::Variant v;
        ASSERT_TRUE(sc.Eval("AREA", v));
        EXPECT_EQ(vbs::toLong(v, '.'), 2 * value);
        ASSERT_TRUE(sc.Eval("B", v));
        EXPECT_EQ(vbs::toLong(v, '.'), 77); // the member stays reachable through the object
    }
    // A Const of the same name becomes a variable again, as a Dim of it would make it.
    ASSERT_TRUE(sc.ExecuteStatement("Const K = 1"));
    EXPECT_TRUE(sc.DeclareGlobal("K", vbs::Variant::string("x")));
    EXPECT_TRUE(sc.ExecuteStatement("K = K & \"y\""));
}

// A host that keeps the variable sets and reads it as DeclareGlobal and Eval of its name would,
// also once a Const of its name or a Reset came in between.
TEST(VbScriptDeclareGlobalTest, AKeptVariableIsSetAndReadWithoutItsNameAndOutlivesAReset) {
    vbs::ScriptControl sc;
    auto declared = sc.DeclareGlobalVariable("Pop", vbs::Variant::integer(3));
    ASSERT_TRUE(declared);
    auto script = sc.Compile("POP = POP * 2\r\n");
    ASSERT_TRUE(script);
    for (int value : {5, 40000}) {
        ASSERT_TRUE(sc.SetGlobal(declared, vbs::Variant::longValue(value)));
        ASSERT_TRUE(sc.Run(*script));
        vbs::Variant byName;
        ASSERT_TRUE(sc.Eval("pop", byName));
        EXPECT_EQ(sc.GlobalValue(declared).type, byName.type);
        EXPECT_EQ(vbs::toLong(sc.GlobalValue(declared), '.'), 2 * value);
    }
    ASSERT_TRUE(sc.ExecuteStatement("Const POP = 1"));
    ASSERT_TRUE(sc.SetGlobal(declared, vbs::Variant::string("x")));
    EXPECT_TRUE(sc.ExecuteStatement("POP = POP & \"y\""));
    EXPECT_EQ(sc.GlobalValue(declared).s, "xy");

    sc.Reset();
    EXPECT_TRUE(sc.GlobalValue(declared).isEmpty()); // the variable went with the Reset
    ASSERT_TRUE(sc.SetGlobal(declared, vbs::Variant::integer(7)));
    ASSERT_TRUE(sc.ExecuteStatement("POP = POP + 1"));
    EXPECT_EQ(vbs::toLong(sc.GlobalValue(declared), '.'), 8);

    EXPECT_FALSE(sc.DeclareGlobalVariable("1ST", vbs::Variant::integer(1)));
    EXPECT_EQ(sc.Error().Number, vbs::err::ExpectedIdentifier);
}

TEST(VbScriptDeclareGlobalTest, NamesThatAreNoPlainIdentifierAreRefusedAndDeclareNothing) {
    vbs::ScriptControl sc;
    for (const char* name : {"1ST", "End", "dim", "A:MsgBox 1", "A B", "", "_X", "A-B"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(sc.DeclareGlobal(name, vbs::Variant::integer(1)));
        EXPECT_EQ(sc.Error().Number, vbs::err::ExpectedIdentifier);
    }
    EXPECT_TRUE(sc.DeclareGlobal("Field_1", vbs::Variant::integer(1)));
    EXPECT_EQ(sc.Error().Number, 0);
}

} // namespace
