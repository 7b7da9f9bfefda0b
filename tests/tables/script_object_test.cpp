// The script object as scripts call it: defaults to the current layer and record, the index checks
// (error 9, or the quiet answers of the readers), selection and deletion, moves, the spatial search
// on the running layer, field reading, the degree splits and the escaped text.
#include "analysis/find_by_location.h"
#include "model/busy_stop.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "platform/vbscript/errors.h"
#include "platform/vbscript/script_control.h"
#include "table_fixture.h"
#include "tables/script_object.h"

#include <gtest/gtest.h>

namespace tabletest {
namespace {

namespace vbs = platform::vbscript;

class ScriptObjectTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        makeTable(1, 5);
        object = std::make_shared<tables::clsVBS>();
        ASSERT_TRUE(sc.AddObject("QVXVBS", object, true));
        object->setLayerNo(1);
        object->setRecNo(3);
    }
    // The value of an expression as text; "error <n>" when it fails.
    std::string eval(const std::string& expression) {
        vbs::Variant v;
        if (!sc.Eval(expression, v)) return "error " + std::to_string(sc.Error().Number);
        return vbs::toText(v, '.');
    }
    std::string exec(const std::string& text) {
        return sc.ExecuteStatement(text) ? "ok" : "error " + std::to_string(sc.Error().Number);
    }

    vbs::ScriptControl sc;
    std::shared_ptr<tables::clsVBS> object;
};

TEST_F(ScriptObjectTest, IndexesOutsideTheirArraysRaiseError9WhileTheReadersAnswerQuietly) {
    const struct {
        const char* expression;
        const char* result;
    } cases[] = {
        {"PartsCount", "1"},
        {"PartsCount(99)", "error 9"},
        {"GetMaxX(0, 77)", "error 9"},
        {"VertexesCount(1)", "error 9"},
        {"RecordsCount(-500)", "error 9"},
        {"LayerName", "layer1"},
        {"GetVertexX(0)", "3"},
        {"GetVertexX(1)", "0"},    // past the part
        {"GetVertexZ(0)", "0"},    // a type without Z
        {"GetVertexY(0, 4)", "0"}, // no such part
        {"GetVertexY(0, 0, 99)", "0"},
        {"IsSelected(99)", "False"},
        {"IsDeleted(99)", "True"},
        {"Intersect(77)", "error 9"},
        {"Degrees(40000)", "error 6"},
        {"Seconds(40000.5)", "error 6"},
        {"GetFieldValue(\"nothing\")", ""},
        {"EncryptStr(\"abc\")", "eval(unescape(\"\\x61\\x62\\x63\")) ;"},
        {"EncryptStr(\"\")", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(eval(c.expression), c.result);
    }
    // SelectIt of a record outside the array does nothing and raises nothing.
    EXPECT_EQ(exec("SelectIt 99"), "ok");
    EXPECT_EQ(exec("MoveToVertexX 5, 3"), "error 9");
    // Deleting or undeleting a feature past the end is the script's error.
    EXPECT_EQ(exec("DeleteIt 99"), "error 9");
    EXPECT_EQ(exec("UnDeleteIt 99"), "error 9");
}

TEST_F(ScriptObjectTest, SelectionAndDeletionFollowTheDefaultsAndTheDeletedState) {
    ASSERT_EQ(exec("SelectIt"), "ok"); // the current record, 3
    EXPECT_TRUE(model::IsFeatureSelected(1, 3));
    EXPECT_EQ(exec("DeleteIt"), "ok");
    EXPECT_TRUE(model::IsFeatureDeleted(1, 3));
    EXPECT_FALSE(model::IsFeatureSelected(1, 3)); // deleting clears the bit
    EXPECT_EQ(exec("SelectIt"), "ok");
    EXPECT_FALSE(model::IsFeatureSelected(1, 3)); // a deleted feature is never selected
    EXPECT_EQ(exec("UnDeleteIt 3, 1"), "ok");
    EXPECT_EQ(eval("IsDeleted"), "False");
    EXPECT_EQ(exec("SetRecNo 5 : SelectIt"), "ok");
    EXPECT_TRUE(model::IsFeatureSelected(1, 5));
    EXPECT_EQ(eval("GetRecNo"), "5");
}

TEST_F(ScriptObjectTest, MovesShiftTheFeatureAndSetSingleVertices) {
    ASSERT_EQ(exec("MoveToMaxX 10"), "ok");
    EXPECT_EQ(eval("GetVertexX(0)"), "10");
    EXPECT_EQ(eval("GetVertexY(0)"), "3");
    ASSERT_EQ(exec("MoveToVertexY 7.5, 0, 0, 2"), "ok");
    EXPECT_EQ(eval("GetVertexY(0, 0, 2)"), "7.5");
    EXPECT_EQ(eval("GetMinY(2)"), "7.5");
}

TEST_F(ScriptObjectTest, GetFieldValueReadsAnyCaseAndKeepsTheLastRowForRowsBeyondTheTable) {
    EXPECT_EQ(eval("Trim(GetFieldValue(\" name \"))"), "name 3");
    EXPECT_EQ(eval("RecNo"), "3");
    EXPECT_EQ(eval("Trim(GetFieldValue(\"Name\", 5))"), "name 5");
    EXPECT_EQ(eval("EOF"), "True");
    EXPECT_EQ(eval("Trim(GetFieldValue(\"NAME\", 40))"), "name 5");
    EXPECT_EQ(eval("GetFieldValue(\"CODE\", 1)"), "c1       "); // the stored characters
    EXPECT_EQ(eval("BOF"), "True");
}

TEST_F(ScriptObjectTest, IntersectOnTheRunningLayerFindsTheFeatureAndLeavesItsBusyMark) {
    model::SetLayerBusy(1, true, "Run VB Script");
    EXPECT_EQ(eval("Intersect(1)"), "3"); // a point touches itself
    EXPECT_EQ(eval("Intersect(1, 4)"), "0");
    EXPECT_EQ(eval("Inside(1, -5)"), "3"); // a start below 1 counts from 1
    EXPECT_TRUE(model::IsLayerBusy(1));
    EXPECT_EQ(model::LayerTable[1].BusyFunction, "Run VB Script");
}

// The splits read the value back in the locale's number form first: the same under "." and ",".
class ScriptObjectLocaleTest : public ::testing::Test {};

TEST_F(ScriptObjectLocaleTest, DegreesMinutesAndSecondsOfADecimalDegreeValue) {
    const struct {
        double dd;
        int degrees, minutes;
        double seconds;
    } cases[] = {
        {30.5083333, 30, 30, 29.99988},
        {-0.5, 0, -30, 0},
        {-30.5, -30, -30, 0},
        {12.25, 12, 15, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dd);
        EXPECT_EQ(tables::clsVBS::Degrees(c.dd), c.degrees);
        EXPECT_EQ(tables::clsVBS::Minutes(c.dd), c.minutes);
        EXPECT_NEAR(tables::clsVBS::Seconds(c.dd), c.seconds, 1e-9);
    }
}

} // namespace
} // namespace tabletest
