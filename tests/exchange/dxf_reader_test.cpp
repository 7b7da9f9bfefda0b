// The DXF reader on small drawings written group by group: what each entity kind becomes, blocks
// and their insertions, line ends, and the failure and stop paths.
#include "exchange_fixture.h"

#include "exchange/dxf_reader.h"
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/shape_types.h"
#include "platform/do_events.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>

namespace exchange_test {
namespace {

using L = std::vector<std::string>;
using Pts = std::vector<Xyz>;

L cat(std::initializer_list<L> parts) {
    L out;
    for (const L& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

L line(const std::string& layer, double x0, double y0, double x1, double y1) {
    return {"0",  "LINE",
            "8",  layer,
            "10", std::to_string(x0),
            "20", std::to_string(y0),
            "30", "0",
            "11", std::to_string(x1),
            "21", std::to_string(y1),
            "31", "0"};
}

const L eof = {"0", "ENDSEC", "0", "EOF"};
const L head = {"0", "SECTION", "2", "ENTITIES"};

struct ReaderCase {
    const char* name;
    L groups;
    long type;
    std::vector<Pts> features; // part 0 of every feature, in order
};

class DxfReaderTest : public DxfFixture, public ::testing::WithParamInterface<ReaderCase> {};

void expectFeatures(const std::vector<ReadFeature>& got, const std::vector<Pts>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t f = 0; f < want.size(); ++f) {
        SCOPED_TRACE("feature " + std::to_string(f + 1));
        ASSERT_EQ(got[f].points.size(), want[f].size());
        for (std::size_t k = 0; k < want[f].size(); ++k) {
            EXPECT_NEAR(got[f].points[k].x, want[f][k].x, 1e-9) << "vertex " << k;
            EXPECT_NEAR(got[f].points[k].y, want[f][k].y, 1e-9) << "vertex " << k;
            EXPECT_NEAR(got[f].points[k].z, want[f][k].z, 1e-9) << "vertex " << k;
        }
    }
}

TEST_P(DxfReaderTest, EntitiesBecomeFeatures) {
    const ReaderCase& c = GetParam();
    const std::string path = writeDxf("case.dxf", c.groups);
    expectFeatures(importDxf(path, c.type), c.features);
}

const long PolyLineZ = model::ShapeTypeCode::PolyLineZ;
const long PolygonZ = model::ShapeTypeCode::PolygonZ;

// A block "B" whose base point is (1, 0), holding one line from its base one unit along X.
const L blockB = {"0",  "BLOCK", "8",  "inner", "2",    "B", "70",    "0",  "10", "1",     "20",
                  "0",  "30",    "0",  "0",     "LINE", "8", "inner", "10", "1",  "20",    "0",
                  "30", "0",     "11", "2",     "21",   "0", "31",    "0",  "0",  "ENDBLK"};
L insert(const std::string& block, const std::string& layer, double x, double y, double scale, double rot) {
    return {"0",  "INSERT",
            "8",  layer,
            "2",  block,
            "10", std::to_string(x),
            "20", std::to_string(y),
            "30", "0",
            "41", std::to_string(scale),
            "42", std::to_string(scale),
            "50", std::to_string(rot)};
}

INSTANTIATE_TEST_SUITE_P(
    Entities, DxfReaderTest,
    ::testing::Values(
        ReaderCase{"LwpolylineClosed",
                   cat({head,
                        {"0",  "LWPOLYLINE", "8",  "0", "90", "4", "70", "1", "10", "0", "20", "0",
                         "10", "1",          "20", "0", "10", "1", "20", "1", "10", "0", "20", "1"},
                        eof}),
                   PolyLineZ,
                   {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}},
        ReaderCase{"LwpolylineOpenWithElevation",
                   cat({head,
                        {"0",  "LWPOLYLINE", "8",  "0", "38", "7", "70", "0", "10", "0", "20", "0",
                         "10", "1",          "20", "0", "10", "1", "20", "1", "10", "0", "20", "1"},
                        eof}),
                   PolyLineZ,
                   {{{0, 0, 7}, {1, 0, 7}, {1, 1, 7}, {0, 1, 7}}}},
        // Only the POLYLINE's own flags count; its own point is no vertex, its Z the elevation.
        ReaderCase{
            "PolylineElevationAndFlags",
            cat({head,
                 {"0",  "POLYLINE", "8",  "0",      "66", "1", "10", "0", "20", "0",     "30", "5",
                  "70", "1",        "0",  "VERTEX", "8",  "0", "10", "2", "20", "2",     "70", "0",
                  "0",  "VERTEX",   "8",  "0",      "10", "3", "20", "2", "70", "0",     "0",  "VERTEX",
                  "8",  "0",        "10", "3",      "20", "3", "70", "0", "0",  "SEQEND"},
                 eof}),
            PolyLineZ,
            {{{2, 2, 5}, {3, 2, 5}, {3, 3, 5}, {2, 2, 5}}}},
        ReaderCase{"SolidOutlineOrder",
                   cat({head,
                        {"0",  "SOLID", "8",  "0", "10", "0", "20", "0", "30", "0", "11", "1", "21", "0",
                         "31", "0",     "12", "0", "22", "1", "32", "0", "13", "1", "23", "1", "33", "0"},
                        eof}),
                   PolygonZ,
                   {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}},
        ReaderCase{"SolidTriangle",
                   cat({head,
                        {"0",  "SOLID", "8",  "0", "10", "0", "20", "0", "11", "2",
                         "21", "0",     "12", "0", "22", "2", "13", "0", "23", "2"},
                        eof}),
                   PolygonZ,
                   {{{0, 0}, {2, 0}, {0, 2}, {0, 2}, {0, 0}}}},
        ReaderCase{"TextBaselineIgnoresTrailingBlanks",
                   cat({head,
                        {"0", "TEXT", "8", "0", "10", "1", "20", "1", "30", "0", "40", "2", "1", "ab  "},
                        eof}),
                   PolyLineZ,
                   {{{1, 1}, {5, 1}}}},
        ReaderCase{"TextTurnedWithoutZ",
                   cat({head,
                        {"0", "TEXT", "8", "0", "10", "1", "20", "1", "40", "1", "50", "90", "1", "abc"},
                        eof}),
                   PolyLineZ,
                   {{{1, 1}, {1, 4}}}},
        // Missing Z groups count as 0: the vertices are still taken.
        ReaderCase{"LineAndPointWithoutZ",
                   cat({head,
                        {"0",  "LINE", "8", "0",     "10", "1", "20", "2", "11", "3",
                         "21", "4",    "0", "POINT", "8",  "0", "10", "5", "20", "6"},
                        eof}),
                   PolyLineZ,
                   {{{1, 2}, {3, 4}}, {{5, 6}}}},
        ReaderCase{
            "ArcWithoutZ",
            cat({head, {"0", "ARC", "8", "0", "10", "0", "20", "0", "40", "1", "50", "0", "51", "10"}, eof}),
            PolyLineZ,
            {{{1, 0},
              {std::cos(5 * M_PI / 180), std::sin(5 * M_PI / 180)},
              {std::cos(10 * M_PI / 180), std::sin(10 * M_PI / 180)}}}},
        // An end parameter below the start runs on through 0 (DXF ellipses are counter-clockwise); the
        // last vertex is the end parameter's own.
        ReaderCase{"EllipseThroughZeroParameter",
                   cat({head,
                        {"0",  "ELLIPSE", "8", "0",  "10", "0",  "20",  "0",  "30",
                         "0",  "11",      "2", "21", "0",  "40", "0.5", "41", "6.183185307179586",
                         "42", "0.1"},
                        eof}),
                   PolyLineZ,
                   {{{2 * std::cos(-0.1), 1 * std::sin(-0.1)},
                     {2 * std::cos(-0.1 + M_PI / 32), std::sin(-0.1 + M_PI / 32)},
                     {2 * std::cos(-0.1 + 2 * M_PI / 32), std::sin(-0.1 + 2 * M_PI / 32)},
                     {2 * std::cos(0.1), std::sin(0.1)}}}},
        ReaderCase{"NamesInLowerCaseCountWithTrailingBlanksNot",
                   cat({head,
                        {"0", "line", "8", "0", "10", "0", "20", "0", "11", "1", "21", "1"},
                        {"0", "LINE ", "8", "0", "10", "7", "20", "7", "11", "8", "21", "8"},
                        eof}),
                   PolyLineZ,
                   {{{0, 0}, {1, 1}}}},
        // Insertion + R * S * (b - base), twice; the rest of the file is read on.
        ReaderCase{"BlockInsertedTwice",
                   cat({head, blockB, insert("B", "outer", 10, 10, 2, 90), insert("B", "outer", 20, 0, 2, 90),
                        line("0", 0, 0, 1, 1), eof}),
                   PolyLineZ,
                   {{{10, 10}, {10, 12}}, {{20, 0}, {20, 2}}, {{0, 0}, {1, 1}}}},
        ReaderCase{"UndefinedBlockInsertsNothing",
                   cat({head, insert("Nowhere", "0", 5, 5, 1, 0), line("0", 0, 0, 1, 1), eof}),
                   PolyLineZ,
                   {{{0, 0}, {1, 1}}}},
        // A inserts B at its own (3, 0) and has a line of its own; A is inserted at (100, 0) turned
        // 90 degrees. Nothing after the inner or the outer insertion is lost.
        ReaderCase{"NestedInsertions",
                   cat({head,
                        blockB,
                        {"0", "BLOCK", "8", "0", "2", "A", "70", "0", "10", "0", "20", "0", "30", "0"},
                        insert("B", "mid", 3, 0, 1, 0),
                        line("0", 0, 0, 0, 1),
                        {"0", "ENDBLK"},
                        insert("A", "outer", 100, 0, 1, 90),
                        line("0", 5, 5, 6, 6),
                        eof}),
                   PolyLineZ,
                   {{{100, 3}, {100, 4}}, {{100, 0}, {99, 0}}, {{5, 5}, {6, 6}}}},
        // The end of a block ends its last INSERT, which is inserted within the block like any other;
        // C ends with an INSERT of A, which ends with one of B: both levels come back.
        ReaderCase{"InsertEndingItsBlock",
                   cat({head,
                        blockB,
                        {"0", "BLOCK", "8", "0", "2", "A", "70", "0", "10", "0", "20", "0", "30", "0"},
                        line("0", 0, 0, 0, 1),
                        insert("B", "mid", 3, 0, 1, 0),
                        {"0", "ENDBLK"},
                        {"0", "BLOCK", "8", "0", "2", "C", "70", "0", "10", "0", "20", "0", "30", "0"},
                        insert("A", "0", 10, 0, 1, 0),
                        {"0", "ENDBLK"},
                        insert("A", "outer", 100, 0, 1, 90),
                        insert("C", "outer", 0, -50, 1, 0),
                        line("0", 5, 5, 6, 6),
                        eof}),
                   PolyLineZ,
                   {{{100, 0}, {99, 0}},
                    {{100, 3}, {100, 4}},
                    {{10, -50}, {10, -49}},
                    {{13, -50}, {14, -50}},
                    {{5, 5}, {6, 6}}}},
        // A block whose last entity inserts the block itself: that INSERT is skipped (else the block
        // would replay itself from within without end).
        ReaderCase{"InsertOfItselfEndingItsBlock",
                   cat({head,
                        {"0", "BLOCK", "2", "A", "10", "0", "20", "0"},
                        line("0", 0, 0, 1, 0),
                        {"0", "INSERT", "2", "A", "0", "ENDBLK"},
                        insert("A", "0", 10, 0, 1, 0),
                        line("0", 5, 5, 6, 6),
                        eof}),
                   PolyLineZ,
                   {{{10, 0}, {11, 0}}, {{5, 5}, {6, 6}}}},
        // A drawing written with a decimal comma: "2,5" is 2.5, not 25.
        ReaderCase{
            "DecimalCommaNumbers",
            cat({head, {"0", "LINE", "8", "0", "10", "2,5", "20", "-0,125", "11", "1e2", "21", "3"}, eof}),
            PolyLineZ,
            {{{2.5, -0.125}, {100, 3}}}},
        // Newer MTEXT carries an embedded object after group 101 with its own 10/20 direction (1, 0)
        // and a column width in 40: neither is a vertex or the height.
        ReaderCase{"MtextEmbeddedObjectIsNotRead",
                   cat({head,
                        {"0",     "MTEXT", "8",  "notes", "10", "10",  "20",
                         "20",    "30",    "0",  "40",    "2",  "41",  "300",
                         "46",    "0",     "71", "1",     "72", "5",   "1",
                         "Hello", "73",    "1",  "44",    "1",  "101", "Embedded Object",
                         "70",    "1",     "10", "1",     "20", "0",   "30",
                         "0",     "11",    "10", "21",    "20", "31",  "0",
                         "40",    "300",   "41", "0",     "46", "2",   "71",
                         "2",     "72",    "1"},
                        eof}),
                   PolyLineZ,
                   {{{10, 20}, {20, 20}}}},
        ReaderCase{"SelfInsertingBlockIsSkipped",
                   cat({head,
                        {"0", "BLOCK", "2", "S", "10", "0", "20", "0"},
                        insert("S", "0", 1, 1, 1, 0),
                        line("0", 0, 0, 1, 0),
                        {"0", "ENDBLK"},
                        insert("S", "0", 10, 0, 1, 0),
                        eof}),
                   PolyLineZ,
                   {{{10, 0}, {11, 0}}}}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

TEST_F(DxfFixture, OneLineGivesOneFeatureAndItsRecordUnderEveryLineEnd) {
    for (const char* eol : {"\r\n", "\r", "\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? (eol[1] ? "CR LF" : "CR") : "LF");
        const std::string path = writeDxf(std::string("one") + std::to_string(std::string(eol).size()) +
                                              (eol[0] == '\n' ? "n" : "r") + ".dxf",
                                          cat({head, line("Roads", 0, 0, 10, 5), eof}), eol);
        const std::vector<ReadFeature> got = importDxf(path, model::ShapeTypeCode::PolyLine);
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got[0].points.size(), 2u);
        EXPECT_EQ(got[0].points[1].x, 10);
        EXPECT_EQ(got[0].points[1].y, 5);
        EXPECT_EQ(trimmed(got[0].id), "1");
        EXPECT_EQ(trimmed(got[0].layer), "Roads");
        EXPECT_EQ(trimmed(got[0].entity), "LINE");
        EXPECT_EQ(trimmed(got[0].text), "");
        EXPECT_EQ(panel.status, "1 Autocad DXF Features have been Converted Successfully to Shape File " +
                                    model::GetFileTitle(model::ChangeFileExt(path, "shp")));
        EXPECT_FALSE(panel.visible);
    }
}

TEST_F(DxfFixture, InsertedEntitiesTakeTheInsertLayerAndTextsTheirText) {
    const std::string path =
        writeDxf("fields.dxf", cat({head,
                                    blockB,
                                    insert("B", "outer", 0, 0, 1, 0),
                                    {"0", "MTEXT", "8", "notes", "10", "0", "20", "0", "1", "Hello"},
                                    eof}));
    const std::vector<ReadFeature> got = importDxf(path, model::ShapeTypeCode::PolyLine);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(trimmed(got[0].layer), "outer");
    EXPECT_EQ(trimmed(got[1].layer), "notes");
    EXPECT_EQ(trimmed(got[1].entity), "MTEXT");
    EXPECT_EQ(trimmed(got[1].text), "Hello");
}

TEST_F(DxfFixture, PointLayersKeepTheFirstVertexOfEveryEntity) {
    const std::string path = writeDxf("points.dxf", cat({head, line("0", 1, 2, 3, 4), eof}));
    const std::vector<ReadFeature> got = importDxf(path, model::ShapeTypeCode::Point);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].points.size(), 1u);
    EXPECT_EQ(got[0].points[0].x, 1);
}

// Untrusted input: every bad file ends in the failure line, with the output files left empty.
TEST_F(DxfFixture, BadInputTakesTheFailurePath) {
    struct Bad {
        const char* name;
        L groups;
    } cases[] = {
        {"EndsInsideAnEntity", cat({head, {"0", "LINE", "8", "0", "10", "1", "20"}})},
        {"EndsInsideABlock", cat({head, {"0", "BLOCK", "2", "B", "0", "LINE", "10", "1"}})},
        {"GroupCodeBeyond16Bits", cat({head, {"99999", "x"}, eof})},
        {"FlagsBeyond32Bits", cat({head, {"0", "LWPOLYLINE", "70", "1e300", "10", "0", "20", "0"}, eof})},
        {"ArcSweepWithoutBound",
         cat({head, {"0", "ARC", "10", "0", "20", "0", "40", "1", "50", "0", "51", "1e300"}, eof})},
        {"NumberBeyondDouble",
         cat({head, {"0", "LINE", "10", "1e999", "20", "0", "11", "1", "21", "1"}, eof})},
        {"CircleBeyondDouble",
         cat({head, {"0", "CIRCLE", "10", "1e308", "20", "0", "30", "0", "40", "1e308"}, eof})},
        {"InsertScaleBeyondDouble",
         cat({head,
              {"0", "BLOCK", "2", "C", "10", "0", "20", "0"},
              line("0", 0, 0, 5, 0),
              {"0", "ENDBLK"},
              {"0", "INSERT", "2", "C", "10", "0", "20", "0", "41", "1e308", "42", "1"},
              eof})},
        {"EllipseSweepWithoutBound",
         cat({head,
              {"0", "ELLIPSE", "10", "0", "20", "0", "11", "1", "21", "0", "40", "1", "41", "0", "42", "1e9"},
              eof})},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        view::ClearMessageLog();
        const std::string path = writeDxf(std::string(c.name) + ".dxf", c.groups);
        // A set of the same name that the import was to replace (the user agreed), with its projection.
        for (const char* ext : {"shp", "shx", "dbf", "prj"})
            testing_support::writeFileText(model::ChangeFileExt(path, ext), std::string("old ") + ext);
        exchange::ImportDxfToShape(path, model::ShapeTypeCode::PolyLine, &panel, true);
        EXPECT_EQ(exchange::DxfImportFailed, 1);
        EXPECT_TRUE(logHas(" *** Can not open DXF File " + path + " *** ")) << view::MessageLogText();
        for (const char* ext : {"shp", "shx", "dbf", "prj"})
            EXPECT_EQ(testing_support::readFileText(model::ChangeFileExt(path, ext)),
                      std::string("old ") + ext)
                << "the old set is left as it was";
        EXPECT_FALSE(model::IsLayerBusy(0));
    }
    // Nothing of the set the import was building is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(model::GetFileDir(writeDxf("x.dxf", eof))))
        EXPECT_EQ(entry.path().filename().string().rfind("qvx", 0), std::string::npos) << entry.path();
}

// The reason of a refusal comes with the line of the file where reading stood. Numbers beyond the
// range of the shapefile header's box (kept as singles) and the texts "inf" and "nan" are refused,
// never read as 0 or written as an infinite box.
TEST_F(DxfFixture, ARefusalNamesItsReasonAndLine) {
    struct {
        const char* name;
        std::string value, reason;
    } cases[] = {{"BeyondDouble", "1e999", "number out of range"},
                 {"BeyondSingle", "3.5e38", "a coordinate out of range"},
                 {"NegativeBeyondSingle", "-4E+38", "a coordinate out of range"},
                 {"InfText", "-inf", "number out of range"},
                 {"InfinityText", "Infinity", "number out of range"},
                 {"NanText", "NaN", "not a number"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view::ClearMessageLog();
        const std::string path =
            writeDxf(std::string(c.name) + ".dxf",
                     cat({head, line("0", 0, 0, 1, 1), {"0", "POINT", "10", c.value, "20", "0"}, eof}));
        exchange::ImportDxfToShape(path, model::ShapeTypeCode::PolyLine, &panel);
        EXPECT_EQ(exchange::DxfImportFailed, 1);
        // 4 head lines, 16 of the LINE, then "0", "POINT", "10" and the value on line 24.
        EXPECT_TRUE(logHas(" *** DXF File " + path + ", line 24: " + c.reason + " *** "))
            << view::MessageLogText();
        EXPECT_FALSE(std::filesystem::exists(model::ChangeFileExt(path, "shp")));
    }
    // A block scaled beyond the range at its insertion: refused where the entity ends.
    const std::string path = writeDxf("scaled.dxf", cat({head,
                                                         {"0", "BLOCK", "2", "S", "10", "0", "20", "0"},
                                                         line("0", 0, 0, 3e37, 0),
                                                         {"0", "ENDBLK"},
                                                         insert("S", "0", 0, 0, 20, 0),
                                                         eof}));
    exchange::ImportDxfToShape(path, model::ShapeTypeCode::PolyLine, &panel);
    EXPECT_EQ(exchange::DxfImportFailed, 1);
    EXPECT_TRUE(logHas(": a coordinate out of range *** ")) << view::MessageLogText();
    EXPECT_FALSE(std::filesystem::exists(model::ChangeFileExt(path, "shp")));
}

// Nested insertions are bounded: deeper than 16 levels, or expanding beyond what the file's size
// allows, the drawing is refused as a whole, with the bound in the message.
TEST_F(DxfFixture, NestedInsertionsAreBounded) {
    // Block k holds copies insertions of block k - 1 and a line; block 0 a line.
    auto nested = [&](int levels, int copies) {
        L g = cat(
            {head, {"0", "BLOCK", "2", "K0", "10", "0", "20", "0"}, line("0", 0, 0, 1, 0), {"0", "ENDBLK"}});
        for (int k = 1; k <= levels; ++k) {
            const L b = {"0", "BLOCK", "2", "K" + std::to_string(k), "10", "0", "20", "0"};
            g.insert(g.end(), b.begin(), b.end());
            for (int c = 0; c < copies; ++c) {
                const L i = insert("K" + std::to_string(k - 1), "0", c, k, 1, 0);
                g.insert(g.end(), i.begin(), i.end());
            }
            const L l = line("0", 0, k, 1, k);
            g.insert(g.end(), l.begin(), l.end());
            g.push_back("0");
            g.push_back("ENDBLK");
        }
        const L top = insert("K" + std::to_string(levels), "0", 0, 0, 1, 0);
        return cat({g, top, eof});
    };
    struct Case {
        const char* name;
        int levels, copies;
        std::string reason;
    } cases[] = {{"SeventeenLevels", 16, 1, "blocks nested deeper than 16 levels"},
                 {"TenToTheEighthLines", 8, 10, " groups (256 per group the drawing stores) *** "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view::ClearMessageLog();
        const std::string path = writeDxf(std::string(c.name) + ".dxf", nested(c.levels, c.copies));
        exchange::ImportDxfToShape(path, model::ShapeTypeCode::PolyLine, &panel);
        EXPECT_EQ(exchange::DxfImportFailed, 1);
        EXPECT_NE(view::MessageLogText().find(c.reason), std::string::npos) << view::MessageLogText();
    }
    // Sixteen levels (K15 down to K0) are read: a line from each.
    const std::string path = writeDxf("sixteen.dxf", nested(15, 1));
    EXPECT_EQ(importDxf(path, model::ShapeTypeCode::PolyLine).size(), 16u);
}

// What insertions may expand to follows the groups the drawing stores in its blocks and entities,
// not the file's size: comments padding a small nested-insert bomb buy it nothing, while a drawing
// that inserts a large block many times is read.
TEST_F(DxfFixture, ReplayBudgetFollowsTheStoredGroups) {
    auto add = [](L& to, const L& more) { to.insert(to.end(), more.begin(), more.end()); };
    // 2,000 comments, then five levels of ten insertions each: some 2,000,000 groups from about 1,200.
    L padded = head;
    for (int i = 0; i < 2000; ++i)
        add(padded, {"999", std::string(100, 'x')});
    add(padded, {"0", "BLOCK", "2", "K0", "10", "0", "20", "0"});
    add(padded, line("0", 0, 0, 1, 0));
    add(padded, {"0", "ENDBLK"});
    for (int k = 1; k <= 5; ++k) {
        add(padded, {"0", "BLOCK", "2", "K" + std::to_string(k), "10", "0", "20", "0"});
        for (int c = 0; c < 10; ++c)
            add(padded, insert("K" + std::to_string(k - 1), "0", c, k, 1, 0));
        add(padded, {"0", "ENDBLK"});
    }
    add(padded, insert("K5", "0", 0, 0, 1, 0));
    add(padded, eof);
    exchange::ImportDxfToShape(writeDxf("padded.dxf", padded), model::ShapeTypeCode::PolyLine, &panel);
    EXPECT_EQ(exchange::DxfImportFailed, 1);
    EXPECT_TRUE(logHas(" groups (256 per group the drawing stores) *** ")) << view::MessageLogText();

    // A block of 100 lines (about 1,700 groups) inserted 400 times: 680,000 groups replayed.
    L big = cat({head, {"0", "BLOCK", "2", "Big", "10", "0", "20", "0"}});
    for (int i = 0; i < 100; ++i)
        add(big, line("0", i, 0, i, 1));
    add(big, {"0", "ENDBLK"});
    for (int i = 0; i < 400; ++i)
        add(big, insert("Big", "0", 0, 10 * i, 1, 0));
    add(big, eof);
    EXPECT_EQ(importDxf(writeDxf("big.dxf", big), model::ShapeTypeCode::PolyLine).size(), 40000u);
}

// Groups inside an entity that its reader skips store nothing: padding a LINE with them buys a
// nested-insert bomb no expansion. Padding with groups a reader takes buys at most the ceiling, and
// what the features made in replays hold counts against it.
TEST_F(DxfFixture, PaddingInsideEntitiesBuysReplaysNothingBeyondTheCeiling) {
    auto bomb = [](int padding, const std::string& code) {
        L g = head;
        g.insert(g.end(), {"0", "LINE", "8", "0"});
        for (int i = 0; i < padding; ++i)
            g.insert(g.end(), {code, "x"});
        g.insert(g.end(), {"10", "0", "20", "0", "30", "0", "11", "1", "21", "0", "31", "0"});
        const L k0 =
            cat({{"0", "BLOCK", "2", "K0", "10", "0", "20", "0"}, line("0", 0, 0, 1, 0), {"0", "ENDBLK"}});
        g.insert(g.end(), k0.begin(), k0.end());
        for (int k = 1; k <= 7; ++k) {
            g.insert(g.end(), {"0", "BLOCK", "2", "K" + std::to_string(k), "10", "0", "20", "0"});
            for (int c = 0; c < 10; ++c) {
                const L i = insert("K" + std::to_string(k - 1), "0", c, k, 1, 0);
                g.insert(g.end(), i.begin(), i.end());
            }
            g.insert(g.end(), {"0", "ENDBLK"});
        }
        return cat({g, insert("K7", "0", 0, 0, 1, 0), eof});
    };
    struct Case {
        const char* name;
        int padding;
        std::string code, limit;
    } cases[] = {
        // Some 240 KB of handles and of extended data: what the groups of the bomb itself buy.
        {"Handles", 60000, "5", "178432"},
        {"ExtendedData", 30000, "1000", "178432"},
        // Some 1 MB of layer groups, which the reader takes: the ceiling.
        {"Layers", 250000, "8", std::to_string(exchange::DxfReplayBudget)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view::ClearMessageLog();
        const std::string path = writeDxf(std::string(c.name) + ".dxf", bomb(c.padding, c.code));
        exchange::ImportDxfToShape(path, model::ShapeTypeCode::PolyLine, &panel);
        EXPECT_EQ(exchange::DxfImportFailed, 1);
        EXPECT_TRUE(logHas(": block insertions expand to more than " + c.limit + " groups"))
            << view::MessageLogText();
        EXPECT_FALSE(std::filesystem::exists(model::ChangeFileExt(path, "shp")));
    }
    // Replayed features count with what they hold: a block of bare POINTs (one group each) inserted
    // 1,000 times makes no more features than the ceiling allows for features.
    L points = cat({head, {"0", "BLOCK", "2", "P", "10", "0", "20", "0"}});
    for (int i = 0; i < 5000; ++i)
        points.insert(points.end(), {"0", "POINT"});
    points.insert(points.end(), {"0", "ENDBLK"});
    for (int i = 0; i < 1000; ++i) {
        const L in = insert("P", "0", i, 0, 1, 0);
        points.insert(points.end(), in.begin(), in.end());
    }
    view::ClearMessageLog();
    exchange::ImportDxfToShape(writeDxf("points.dxf", cat({points, eof})), model::ShapeTypeCode::PolyLine,
                               &panel);
    EXPECT_EQ(exchange::DxfImportFailed, 1);
    EXPECT_TRUE(logHas(": block insertions expand to more than ")) << view::MessageLogText();
    EXPECT_LT(exchange::DxfImportCount, exchange::DxfReplayBudget / 16);
}

// A replayed group costs what its bytes cost: one TEXT of 1,000,000 letters under six levels of ten
// insertions (a 1 MB file) is refused within seconds instead of copying the text a million times,
// while a block with a text of a few hundred bytes inserted a thousand times is read. The time bound
// is generous on purpose: it only tells a bounded replay from one that copies the text every time.
TEST_F(DxfFixture, ALongTextInNestedBlocksCostsItsBytes) {
    auto add = [](L& to, const L& more) { to.insert(to.end(), more.begin(), more.end()); };
    auto nestedText = [&](const std::string& text, int levels, int copies) {
        L g = cat({head, {"0", "BLOCK", "2", "K0", "10", "0", "20", "0"}});
        add(g, {"0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "1", "1", text, "0", "ENDBLK"});
        for (int k = 1; k <= levels; ++k) {
            add(g, {"0", "BLOCK", "2", "K" + std::to_string(k), "10", "0", "20", "0"});
            for (int c = 0; c < copies; ++c)
                add(g, insert("K" + std::to_string(k - 1), "0", c, k, 1, 0));
            add(g, {"0", "ENDBLK"});
        }
        return cat({g, insert("K" + std::to_string(levels), "0", 0, 0, 1, 0), eof});
    };
    const std::string bomb = writeDxf("longtext.dxf", nestedText(std::string(1'000'000, 'a'), 6, 10));
    const auto start = std::chrono::steady_clock::now();
    exchange::ImportDxfToShape(bomb, model::ShapeTypeCode::Point, &panel);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(exchange::DxfImportFailed, 1);
    EXPECT_TRUE(logHas(": block insertions expand to more than ")) << view::MessageLogText();
    EXPECT_LT(seconds, 60.0);

    const std::vector<ReadFeature> got = importDxf(
        writeDxf("titles.dxf", nestedText(std::string(300, 't'), 3, 10)), model::ShapeTypeCode::Point);
    EXPECT_EQ(exchange::DxfImportFailed, 0);
    ASSERT_EQ(got.size(), 1000u);
    EXPECT_EQ(trimmed(got[999].entity), "TEXT");
}

// Curves make hundreds of vertices from a few groups: what an import may make follows the file's
// size (two vertices a byte, at least 1,000,000).
TEST_F(DxfFixture, CurveVerticesAreBoundedByTheFilesSize) {
    // One ARC with 2,000 sets of two turns at a one-degree step: 1,442,000 vertices from 70 KB.
    L arcs = cat({head, {"0", "ARC", "8", "0"}});
    for (int i = 0; i < 2000; ++i)
        arcs.insert(arcs.end(), {"10", "0", "20", "0", "30", "0", "40", "99", "50", "0", "51", "720"});
    const std::string path = writeDxf("arcs.dxf", cat({arcs, eof}));
    exchange::ImportDxfToShape(path, model::ShapeTypeCode::PolyLine, &panel);
    EXPECT_EQ(exchange::DxfImportFailed, 1);
    EXPECT_TRUE(logHas(": more than 1000000 vertices *** ")) << view::MessageLogText();
    // A tenth of them is read.
    arcs.resize(head.size() + 4 + 200 * 12);
    EXPECT_EQ(importDxf(writeDxf("fewer_arcs.dxf", cat({arcs, eof})), model::ShapeTypeCode::PolyLine).size(),
              1u);
}

// Texts are stored as the drawing's bytes, and the new set's .cpg names the drawing's page: GDAL and
// pyshp (in that page) read the text as it was written.
TEST_F(DxfFixture, TheNewTableNamesTheDrawingsCodePage) {
    auto header = [](const std::string& version, const std::string& page) {
        L h = {"0", "SECTION", "2", "HEADER"};
        if (!version.empty()) h.insert(h.end(), {"9", "$ACADVER", "1", version});
        if (!page.empty()) h.insert(h.end(), {"9", "$DWGCODEPAGE", "3", page});
        h.insert(h.end(), {"0", "ENDSEC"});
        return h;
    };
    struct {
        const char* name;
        L header;
        std::string bytes, cpg, encoding, text;
    } cases[] = {
        {"Ansi1252", header("AC1009", "ANSI_1252"), "C\xF3rdoba", "1252", "cp1252", "C\xC3\xB3rdoba"},
        {"Dos850", header("AC1009", "dos850"), "Z\x81rich", "850", "cp850", "Z\xC3\xBCrich"},
        {"Utf8FromAC1021", header("AC1021", "ANSI_1252"),
         "Gon\xC3\xA7"
         "alo",
         "UTF-8", "utf-8",
         "Gon\xC3\xA7"
         "alo"},
        {"NoHeader", {}, "S\xE3o", "1252", "cp1252", "S\xC3\xA3o"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            writeDxf(std::string(c.name) + ".dxf",
                     cat({c.header,
                          head,
                          {"0", "TEXT", "8", "0", "10", "0", "20", "0", "30", "0", "1", c.bytes},
                          eof}));
        const std::vector<ReadFeature> got = importDxf(path, model::ShapeTypeCode::PolyLine);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(trimmed(got[0].text), c.bytes);
        EXPECT_EQ(testing_support::readFileText(model::ChangeFileExt(path, "cpg")), c.cpg);
        int code = 0;
        const std::string out = testing_support::runCommand(
            "/usr/bin/python3 " + std::string(VEXIL_SOURCE_DIR) + "/tests/exchange/dxf_oracle.py texts " +
                model::ChangeFileExt(path, "shp") + " " + c.encoding + " '" + c.text + "' 2>&1",
            &code);
        EXPECT_EQ(code, 0) << out;
        model::RemoveLayer(model::LayerCount);
    }
}

// Drawing entities no reader takes are counted in the log by kind, also inside an inserted block;
// tables, objects and the markers of sections, blocks and sequences are not entities of the drawing.
TEST_F(DxfFixture, SkippedEntitiesAreCountedInTheLog) {
    const L spline = {"0", "SPLINE", "8", "0", "70", "8", "71", "3", "10", "0", "20", "0", "30", "0"};
    const std::string path = writeDxf(
        "skipped.dxf", cat({{"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "0", "LAYER", "2",
                             "Roads", "70", "0", "0", "ENDTAB", "0", "ENDSEC"},
                            {"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "0", "2", "S", "70", "0", "10",
                             "0", "20", "0", "30", "0"},
                            spline,
                            {"0", "ENDBLK", "0", "ENDSEC"},
                            head,
                            line("Roads", 0, 0, 10, 5),
                            spline,
                            {"0", "HATCH", "8", "0", "2", "SOLID"},
                            insert("S", "0", 5, 5, 1, 0),
                            spline,
                            {"0", "ENDSEC", "0", "SECTION", "2", "OBJECTS", "0", "DICTIONARY", "5", "C"},
                            eof}));
    ASSERT_EQ(importDxf(path, model::ShapeTypeCode::PolyLine).size(), 1u);
    EXPECT_EQ(exchange::DxfImportFailed, 0);
    EXPECT_TRUE(logHas(" *** DXF File " + path +
                       ": 4 entities skipped, of kinds this reader does not convert: HATCH 1, SPLINE 3 *** "))
        << view::MessageLogText();
}

TEST_F(DxfFixture, MissingFileIsReportedAndNothingIsMade) {
    const std::string path = dir.file("absent.txt");
    exchange::ImportDxfToShape(path, model::ShapeTypeCode::PolyLine, &panel);
    EXPECT_EQ(exchange::DxfImportFailed, 1);
    EXPECT_TRUE(logHas(" *** Can not open DXF File " + dir.file("absent.dxf") + " *** "));
    EXPECT_FALSE(std::filesystem::exists(dir.file("absent.shp")));
}

TEST_F(DxfFixture, TheShapefileOfALoadedLayerIsNotReplaced) {
    const std::string path = writeDxf("taken.dxf", cat({head, line("0", 0, 0, 1, 1), eof}));
    importDxf(path, model::ShapeTypeCode::PolyLine);
    ASSERT_EQ(model::LayerCount, 1);
    const auto before = testing_support::readFileBytes(dir.file("taken.shp"));
    writeDxf("taken.dxf", cat({head, line("0", 0, 0, 1, 1), line("0", 2, 2, 3, 3), eof}));
    exchange::ImportDxfToShape(path, model::ShapeTypeCode::PolyLine, &panel);
    EXPECT_EQ(exchange::DxfImportFailed, 1);
    EXPECT_TRUE(logHas(" *** Can not Make Shape File " + dir.file("taken.shp") + " *** "));
    EXPECT_EQ(testing_support::readFileBytes(dir.file("taken.shp")), before);
}

// An import replaces an existing set of the same name (in any letter case) only when its caller
// says the user agreed; the window asks, nothing else may.
TEST_F(DxfFixture, AnExistingSetIsReplacedOnlyWithTheUsersConsent) {
    const std::string path = writeDxf("roads.dxf", cat({head, line("0", 0, 0, 1, 1), eof}));
    for (const char* ext : {"SHP", "SHX", "DBF"})
        testing_support::writeFileText(dir.file(std::string("roads.") + ext), std::string("old ") + ext);
    exchange::ImportDxfToShape(path, model::ShapeTypeCode::PolyLine, &panel);
    EXPECT_EQ(exchange::DxfImportFailed, 1);
    EXPECT_TRUE(logHas(" *** Can not Make Shape File " + dir.file("roads.shp") + " *** "));
    EXPECT_TRUE(logHas("exists; it is replaced only when the user agrees"));
    for (const char* ext : {"SHP", "SHX", "DBF"})
        EXPECT_EQ(testing_support::readFileText(dir.file(std::string("roads.") + ext)),
                  std::string("old ") + ext);
    EXPECT_FALSE(std::filesystem::exists(dir.file("roads.shp")));

    exchange::ImportDxfToShape(path, model::ShapeTypeCode::PolyLine, &panel, true);
    EXPECT_EQ(exchange::DxfImportFailed, 0);
    EXPECT_NE(
        testing_support::runCommand("ogrinfo -al -q '" + dir.file("roads.SHP") + "' 2>&1").find("LINESTRING"),
        std::string::npos);
}

TEST_F(DxfFixture, AStopSavesWhatWasRead) {
    L groups = head;
    for (int i = 0; i < 10; ++i) {
        const L l = line("0", i, 0, i, 1);
        groups.insert(groups.end(), l.begin(), l.end());
    }
    groups.insert(groups.end(), eof.begin(), eof.end());
    const std::string path = writeDxf("stop.dxf", groups);
    int yields = 0;
    platform::setDoEventsHook([&] {
        if (++yields == 5) model::SetLayerStop(exchange::DxfImportSlot(), true);
    });
    exchange::ImportDxfToShape(path, model::ShapeTypeCode::PolyLine, &panel);
    platform::setDoEventsHook({});
    EXPECT_EQ(exchange::DxfImportFailed, 0);
    // The first two yields follow the SECTION and ENTITIES groups, the fifth the third line.
    EXPECT_EQ(exchange::DxfImportCount, 3);
    ASSERT_FALSE(editHost.messages.empty());
    EXPECT_EQ(editHost.messages.back(),
              " *** Function Convert AutoCad DXF to Shape file in Layer stop.shp has been terminated *** ");
    EXPECT_EQ(readBack(path).size(), 3u);
}

} // namespace
} // namespace exchange_test
