// The find-by-data engine on query.shp (tests/data/shp/query: seven points, record 7 deleted) and on
// the North Carolina counties, whose counts GDAL's SQL gives independently; and the unique-value
// store and sort key of the model.
#include "../support/recording_progress_panel.h"
#include "analysis_fixture.h"

#include "analysis/find_by_data.h"
#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/selection_bits.h"
#include "model/unique_values.h"
#include "platform/vb_runtime.h"
#include "view/drawing_pass.h"

#include <algorithm>
#include <set>

using analysis::QueryCondition;

namespace {

// Field indexes in query.shp's table count from 1. Index 0 is no column: a find condition on it
// restricts nothing, while the unique-value collector reads the record's deletion flag there.
constexpr int NAME = 1, NUM = 2, CODE = 3, DAY = 4;

using RecordingPanel = testing_support::RecordingProgressPanel;

// Opens query.shp afresh for each test and wraps the engine, so a test can state a condition and
// compare the result as a set of feature numbers.
class FindByDataTest : public analysis_testing::AnalysisFixture {
protected:
    void SetUp() override {
        AnalysisFixture::SetUp();
        layer = addFileLayer(testing_support::testDataDir() / "shp" / "query" / "query.shp");
    }
    // The condition copies the current value of layer, so a test that targets another layer must
    // reassign that member before it builds its conditions.
    QueryCondition cond(int field, int op, std::string value, int matchCase = 0) {
        QueryCondition c;
        c.Layer = layer;
        c.Field = field;
        c.Operator = op;
        c.Value = std::move(value);
        c.MatchCase = static_cast<std::uint8_t>(matchCase);
        return c;
    }
    // Feature numbers run from 1 to FeatureCount inclusive. Only the selection bit is read, so the
    // deleted record 7 shows up here whenever its bit is set.
    std::set<long> selected(long l) {
        std::set<long> s;
        for (long f = 1; f <= model::LayerTable[l].Shape.FeatureCount; ++f)
            if (model::IsFeatureSelected(l, f)) s.insert(f);
        return s;
    }
    // Replaces the layer's selection. It sets the bits directly, which lets a test mark the
    // deleted record 7 as selected beforehand.
    void select(long l, const std::set<long>& features) {
        model::ClearSelectionLyr(l);
        for (long f : features)
            model::SetSelectBit(l, f);
    }
    // The engine takes the index of the last condition, not a count, hence size minus one: one
    // condition passes 0. The list is taken by value because the engine rewrites the values in
    // place, so the caller's conditions stay as they were.
    std::set<long> find(std::vector<QueryCondition> conds, int criteria = 1, int method = 1) {
        analysis::FindByDataQuery(layer, criteria, method, static_cast<int>(conds.size()) - 1, conds, 0,
                                  &panel);
        return selected(layer);
    }
    long layer = 0;
    RecordingPanel panel;
};

TEST_F(FindByDataTest, ConditionTable) {
    using namespace analysis;
    struct Case {
        const char* what;
        int field, op;
        const char* value;
        int matchCase;
        std::set<long> expected;
    };
    // Criteria 1 with method 1 replaces the old selection, so no case depends on the one before
    // it. The same value can give different answers by column type: "> 9" finds 10 in NUM, but in
    // CODE the text "10" sorts below "9". With match case, ">= x" leaves out "XABY", since
    // capitals come before small letters in byte order.
    const Case cases[] = {
        {"like ignores case on both sides", NAME, OpLike, "ab", 0, {1, 2, 3, 4, 5}},
        {"like with match case", NAME, OpLike, "ab", 1, {1, 3, 4}},
        {"like with an empty value matches the empty cell only", NAME, OpLike, "", 0, {6}},
        {"> 9 on a numeric field", NUM, OpGreater, "9", 0, {1, 6}},
        {"> 9 as text: 10 is not above 9", CODE, OpGreater, "9", 0, {}},
        {"<= as numbers", NUM, OpLessOrEqual, "0", 0, {4, 5}},
        {"<> as numbers", NUM, OpNotEqual, "10", 0, {2, 3, 4, 5, 6}},
        {"= drops the value's trailing blanks", NAME, OpEqual, "abc   ", 1, {3}},
        {"= keeps the value's leading blanks", NAME, OpEqual, " abc", 1, {4}},
        {"= without match case", NAME, OpEqual, "abc", 0, {3, 5}},
        {">= as text", NAME, OpGreaterOrEqual, "x", 1, {1}},
        {"field 0 applies no condition", 0, OpEqual, "nothing", 0, {1, 2, 3, 4, 5, 6}},
        {"> a date across the year end", DAY, OpGreater, "31/12/2020", 0, {1}},
        {"< a date across the year end", DAY, OpLess, "01/01/2020", 0, {4, 5}},
        {"= a date", DAY, OpEqual, "31/12/2020", 0, {2}},
        {"operator 8 never holds", NAME, 8, "abc", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(find({cond(c.field, c.op, c.value, c.matchCase)}), c.expected);
    }
}

TEST_F(FindByDataTest, EveryCriteriaAndMethodCell) {
    // A second layer with its own selection shows which combination reaches beyond the queried
    // layer. Only criteria 3 with method 1 empties it.
    const long other = addFileLayer(testing_support::testDataDir() / "shp" / "nc" / "nc.shp");
    // NUM > 9 holds for 1, 6 and the deleted 7; 1, 3 and the deleted 7 are selected before each run.
    struct Case {
        int criteria, method;
        std::set<long> expected;
        bool otherCleared;
    };
    // Criteria 1 looks at all rows, 2 at the selected ones and 3 at the unselected ones; method 1
    // replaces the selection, 2 adds to it and 3 removes from it. Starting from {1, 3, 7},
    // criteria 1 with method 2 adds 6 and keeps the deleted 7, while method 3 takes out 1 and 7
    // and leaves 3. Criteria 4 and method 0 change nothing.
    const Case cases[] = {
        {1, 1, {1, 6}, false},    {1, 2, {1, 3, 6, 7}, false}, {1, 3, {3}, false},
        {2, 1, {1, 7}, false},    {2, 2, {1, 3, 7}, false},    {2, 3, {3}, false},
        {3, 1, {6}, true},        {3, 2, {1, 3, 6, 7}, false}, {3, 3, {1, 3, 7}, false},
        {4, 1, {1, 3, 7}, false}, {1, 0, {1, 3, 7}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "criteria " << c.criteria << " method " << c.method);
        select(layer, {1, 3, 7});
        select(other, {2});
        EXPECT_EQ(find({cond(NUM, analysis::OpGreater, "9")}, c.criteria, c.method), c.expected);
        EXPECT_EQ(selected(other).empty(), c.otherCleared);
        // The number is the size of the whole resulting selection, not of the matches: criteria 1
        // with method 2 reports 4, counting 3 and 7. The line is written even when the combination
        // changes nothing.
        EXPECT_EQ(panel.status,
                  std::to_string(c.expected.size()) + " Features have been Selected in Layer query.shp");
        EXPECT_FALSE(model::IsLayerBusy(layer));
    }
}

TEST_F(FindByDataTest, ValuesAreNormalisedInPlaceAndAStopKeepsThePartialResult) {
    // The second condition lies past the last index passed below, which is 0, so it must come back
    // untouched. The first loses its trailing blanks and, being without match case, is turned to
    // capitals.
    std::vector<QueryCondition> conds{cond(NAME, analysis::OpLike, "ab  ", 0), cond(0, 2, "keep  ", 0)};
    analysis::FindByDataQuery(layer, 1, 1, 0, conds, 0, &panel);
    EXPECT_EQ(conds[0].Value, "AB");
    EXPECT_EQ(conds[1].Value, "keep  "); // beyond the last index
    EXPECT_EQ(panel.max, 8);             // records + 1
    EXPECT_FALSE(panel.visible);         // the bar is hidden at the end

    // A stop after the third row: rows 1..3 are done, the count line is written, no zoom.
    const view::ViewRecord before = view::MapViewState.ViewRecord;
    // The engine yields once per row, so the third yield comes when row 3 is already decided.
    // Without the stop the same condition would select rows 1 to 5.
    platform::setDoEventsHook([this, n = 0]() mutable {
        if (++n == 3) model::SetLayerStop(layer, true);
    });
    EXPECT_EQ(find({cond(NAME, analysis::OpLike, "ab")}), (std::set<long>{1, 2, 3}));
    EXPECT_EQ(panel.status, "3 Features have been Selected in Layer query.shp");
    EXPECT_NE(log().find(" *** Function Find Query in Layer query.shp has been terminated *** "),
              std::string::npos);
    EXPECT_EQ(view::MapViewState.ViewRecord.TargetXMin, before.TargetXMin);
    EXPECT_FALSE(model::IsLayerBusy(layer));
}

TEST_F(FindByDataTest, CollectUniqueValuesKeysByTrimmedTextAndFilters) {
    model::UniqueValueStore values;
    // Operator and value are left blank because the condition at the last index only names the
    // field whose values are collected; those before it act as filters.
    std::vector<QueryCondition> conds{cond(NAME, 0, "")};
    analysis::CollectUniqueValues(values, layer, 0, conds, 1, analysis::UniqueFilterAll, "", &panel);
    // "abc", " abc" and "ABC": two items, the first text seen for abc; the deleted record is skipped.
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values.item(0), "xaby        ");
    EXPECT_EQ(values.item(1), "XABY        ");
    EXPECT_EQ(values.item(2), "abc         ");
    EXPECT_EQ(values.item(3), "ABC         ");
    EXPECT_EQ(values.item(4), "            ");
    EXPECT_EQ(panel.status, "5 Features have been updated Unique in Layer query.shp");
    EXPECT_FALSE(model::IsLayerBusy(layer));

    // Filter mode 1 is case-sensitive and sees the text untrimmed; criteria 2 takes selected rows.
    values.clear();
    // "XABY" and "ABC" fail the case-sensitive test. " abc" passes it, but its trimmed key is
    // already taken by record 3.
    analysis::CollectUniqueValues(values, layer, 0, conds, 1, analysis::UniqueFilterContains, "ab", &panel);
    EXPECT_EQ(values.items(), (std::vector<std::string>{"xaby        ", "abc         "}));
    values.clear();
    select(layer, {2, 4, 7});
    analysis::CollectUniqueValues(values, layer, 0, conds, 2, analysis::UniqueFilterAll, "", &panel);
    // With record 3 not selected, record 4 is the first to bring the key "abc", so its text is
    // stored with the leading blank. Record 7 is selected too but adds nothing.
    EXPECT_EQ(values.items(), (std::vector<std::string>{"XABY        ", " abc        "}));

    // An earlier condition must equal the row's text exactly; its field 0 reads the deletion flag.
    values.clear();
    // The blanks after 10 matter, because the comparison is with the cell's full padded text. Only
    // record 1 passes, so only its name is collected.
    std::vector<QueryCondition> nested{cond(CODE, 0, "10  "), cond(NAME, 0, "")};
    analysis::CollectUniqueValues(values, layer, 1, nested, 1, analysis::UniqueFilterAll, "", &panel);
    EXPECT_EQ(values.items(), (std::vector<std::string>{"xaby        "}));
    values.clear();
    // No row's deletion flag equals "None", so every row is filtered out and the store stays
    // empty.
    nested[0] = cond(0, 0, "None");
    analysis::CollectUniqueValues(values, layer, 1, nested, 1, analysis::UniqueFilterAll, "", &panel);
    EXPECT_TRUE(values.empty());

    // A negative index or a layer without its table: nothing at all.
    panel.status.clear();
    analysis::CollectUniqueValues(values, layer, -1, conds, 1, analysis::UniqueFilterAll, "", &panel);
    // The status was cleared above, so an empty one at the end proves that both calls returned
    // before writing their result line. The load state is put back because the layer is still
    // open.
    model::LayerTable[layer].LoadState = model::LayerImageLoaded;
    analysis::CollectUniqueValues(values, layer, 0, conds, 1, analysis::UniqueFilterAll, "", &panel);
    model::LayerTable[layer].LoadState = model::LayerShapeLoaded;
    EXPECT_TRUE(panel.status.empty());
}

// The North Carolina counties (tests/data/shp/nc) against GDAL's SQL on the same file.
class FindByDataOracleTest : public FindByDataTest {
protected:
    // Runs one counting query through ogrinfo and returns its number, or -1 if the output holds
    // none. ncPath must be set first. The SQL goes inside double quotes on a shell command line,
    // so its own literals need single quotes.
    long countBySql(const std::string& sql, const std::string& dialect = "OGRSQL") {
        int rc = -1;
        const std::string out = testing_support::runCommand(
            "ogrinfo -q -dialect " + dialect + " -sql \"" + sql + "\" '" + ncPath + "'", &rc);
        EXPECT_EQ(rc, 0) << out;
        // The result is the last "name = value" line, so the search runs from the end: output
        // ending in " = 67" gives 67, and std::stol ignores the line break after it.
        const std::size_t eq = out.rfind(" = ");
        return eq == std::string::npos ? -1 : std::stol(out.substr(eq + 3));
    }
    std::string ncPath;
};

TEST_F(FindByDataOracleTest, CountsEqualGdalSql) {
    ASSERT_TRUE(testing_support::haveTool("ogrinfo"));
    const long nc = addFileLayer(testing_support::testDataDir() / "shp" / "nc" / "nc.shp");
    // The path comes from the layer table, so that ogrinfo reads the very file the engine has
    // open.
    ncPath = model::LayerTable[nc].Path;
    layer = nc;
    const int name = model::FindFieldIndex(nc, "NAME");
    const int bir74 = model::FindFieldIndex(nc, "BIR74");
    struct Case {
        QueryCondition c;
        std::string sql, dialect;
    };
    // The case-sensitive count uses SQLite's instr, because LIKE in SQLite ignores the case of
    // ASCII letters by default.
    const Case cases[] = {
        {cond(name, analysis::OpLike, "b", 0), "SELECT COUNT(*) FROM nc WHERE NAME ILIKE '%b%'", "OGRSQL"},
        {cond(name, analysis::OpLike, "b", 1), "SELECT COUNT(*) AS n FROM nc WHERE instr(NAME, 'b') > 0",
         "SQLite"},
        {cond(bir74, analysis::OpGreater, "5000"), "SELECT COUNT(*) FROM nc WHERE BIR74 > 5000", "OGRSQL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const long expected = countBySql(c.sql, c.dialect);
        // Rules out the -1 of an unreadable answer, and a count of 0 that an engine finding
        // nothing would also match.
        EXPECT_GT(expected, 0);
        EXPECT_EQ(static_cast<long>(find({c.c}).size()), expected);
    }
    model::UniqueValueStore values;
    std::vector<QueryCondition> conds{cond(name, 0, "")};
    analysis::CollectUniqueValues(values, nc, 0, conds, 1, analysis::UniqueFilterAll, "", &panel);
    // SQLite's DISTINCT compares text by exact bytes unless told otherwise, which fits the store's
    // case-sensitive keys.
    EXPECT_EQ(static_cast<long>(values.size()),
              countBySql("SELECT COUNT(DISTINCT NAME) AS n FROM nc", "SQLite"));
}

TEST_F(FindByDataTest, ScaleZoomsToTheSelectionAtThatScale) {
    // The zoom works out the map width from the window's pixels and the units, so these must be
    // set before the query runs.
    view::MapViewState.ViewRecord.PixelsWide = 800;
    view::MapViewState.ViewRecord.PixelsHigh = 600;
    view::MapViewState.MapProjectionSettings.MapUnit = 1;
    view::MapViewState.MapProjectionSettings.MeasureUnit = 1;
    std::vector<QueryCondition> conds{cond(NUM, analysis::OpEqual, "3")}; // the point (3, 3)
    // A single point has no extent of its own, so the width can come only from the scale 5000.
    // Centred on 3, the view runs from about -526.1 to 532.1 in x.
    analysis::FindByDataQuery(layer, 1, 1, 0, conds, 5000, &panel);
    const view::ViewRecord& r = view::MapViewState.ViewRecord;
    // 800 pixels of 15 twips at 56700 twips per metre, times 5000: 1058.2 m of map.
    EXPECT_NEAR(r.TargetXMax - r.TargetXMin, 800 * 15 / 56700.0 * 5000, 1e-6);
    EXPECT_NEAR((r.TargetXMax + r.TargetXMin) / 2, 3, 1e-9);
    EXPECT_NEAR((r.TargetYMax + r.TargetYMin) / 2, 3, 1e-9);
}

// The store and the sort key of the model.
TEST(UniqueValuesLocaleTest, StoreKeysExactOrIgnoringCase) {
    model::UniqueValueStore exact;
    EXPECT_TRUE(exact.add("abc", "first"));
    EXPECT_FALSE(exact.add("abc", "second"));
    EXPECT_TRUE(exact.add("ABC", "third"));
    EXPECT_EQ(exact.items(), (std::vector<std::string>{"first", "third"}));
    // Folding reaches beyond ASCII: é and É give one key. It applies to the text looked up by
    // contains as well as to the keys added.
    model::UniqueValueStore folded(model::UniqueValueStore::Keys::IgnoreCase);
    EXPECT_TRUE(folded.add("straße é", "a"));
    EXPECT_FALSE(folded.add("STRAßE É", "b"));
    EXPECT_TRUE(folded.contains("Straße É"));
}

TEST(UniqueValuesLocaleTest, SortKeysOrderNumbersDatesAndTextByBytes) {
    const char sep = platform::DecimalSeparator();
    // Writes the samples with the machine's decimal separator, so the test holds in any locale.
    auto n = [sep](std::string s) {
        std::replace(s.begin(), s.end(), '.', sep);
        return s;
    };
    // Each list is in ascending order; its keys must be too.
    const std::vector<std::vector<std::string>> orders = {
        {"-4", "-2", "-1"},
        {"-2", "-1", "0", "3", "12"},
        {n("-0.5"), n("-0.1"), "0", n("0.25"), "3", n("12.5"), "100"},
        {n("-123456.75"), n("-1e-20"), n(" 7.5 "), "8", "1000000"},
        {"20/12/2019", "05/01/2020", "31/12/2020", "02/01/2021"},
        // Magnitudes of 1e20 and more, beyond the 20 integer digits.
        {"-1e300", n("-1.2e30"), "-1e30", n("-1.2e20"), "-1e20", "-99999999999999980000", "0",
         "99999999999999980000", "1e20", n("1.2e20"), "1e30", n("1.5e30"), "1e300"},
    };
    for (const auto& order : orders)
        for (std::size_t i = 1; i < order.size(); ++i) {
            SCOPED_TRACE(order[i - 1] + " < " + order[i]);
            EXPECT_LT(model::ValueSortKey(order[i - 1]), model::ValueSortKey(order[i]));
        }
    // Dates are read day first and turned to year, month, day, so that byte order is time order.
    // Text that is neither number nor date is its own key, blanks included.
    EXPECT_EQ(model::ValueSortKey("05/01/2020"), "20200105");
    EXPECT_EQ(model::ValueSortKey(" abc "), " abc ");
    // Every number key has one width.
    EXPECT_EQ(model::ValueSortKey("-1").size(), model::ValueSortKey("123456789").size());
    EXPECT_EQ(model::ValueSortKey("-1e300").size(), model::ValueSortKey("1").size());
}

} // namespace
