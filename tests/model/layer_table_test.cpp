/*
 * Exercises the layer table through its public operations: adding, colouring, reserving, copying
 * and clearing layer records. Tests get a layer from addLayer, which returns its slot number, then
 * act through setters or by writing fields directly and read the outcome back from the global
 * LayerTable. Ordinary layers and temporary slots share that table, with the temporary ones
 * running from 0 downwards to FirstTempLayer. Because the table, layer count and project state are
 * global, the tests lean on the fixture and on ClearLayerTable for a known starting point.
 */
#include "layer_fixture.h"

#include "model/network_state.h"
#include "model/table_services.h"

#include "model/busy_stop.h"

using namespace model;
using layer_test::LayerFixture;

namespace {

class LayerTableTest : public LayerFixture {};

TEST_F(LayerTableTest, NewSlotGetsTheDefaults) {
    long i = addLayer(ShapeTypeCode::PolyLine);
    const LayerRecord& r = LayerTable[i];
    EXPECT_TRUE(r.Visible);
    EXPECT_EQ(r.VertexSize, 2);
    EXPECT_TRUE(r.Selectable);
    EXPECT_TRUE(r.Editable);
    EXPECT_EQ(r.LabelFontName, "Times New Roman");
    EXPECT_EQ(r.LabelSize, 8);
    EXPECT_EQ(r.LastPropTab, 1);
    EXPECT_FALSE(r.Shape.ExtentPending);
    // Class arrays are sized by class count while ClassLast is an index, so a single class means
    // size 1 and ClassLast 0. The asserts stop the test before element 0 of an empty array is
    // read.
    ASSERT_EQ(r.ClassPenColor.size(), 1u);
    ASSERT_EQ(r.ClassValue.size(), 1u);
    EXPECT_EQ(r.ClassLast, 0);
    EXPECT_EQ(r.ClassValue[0], "");
    struct Style {
        const char* what;
        int actual, expected;
    } styles[] = {
        {"class draw mode", r.ClassDrawMode[0], 13}, {"class pen style", r.ClassPenStyle[0], 0},
        {"class pen width", r.ClassPenWidth[0], 1},  {"class fill style", r.ClassFillStyle[0], 0},
        {"sel draw mode", r.SelDrawMode, 13},        {"sel pen width", r.SelPenWidth, 1},
        {"edit draw mode", r.EditDrawMode, 13},      {"edit pen width", r.EditPenWidth, 1},
        {"edit vertex width", r.EditVertexWidth, 5}, {"net draw mode", r.NetDrawMode, 13},
        {"net pen width", r.NetPenWidth, 5},         {"net fill style", r.NetFillStyle, 0},
    };
    for (const Style& s : styles) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.actual, s.expected);
    }
}

TEST_F(LayerTableTest, RandomColoursAreDrawnInOrderAndKeepBothForms) {
    // A generator that hands out known values shows the order and the component rule.
    std::vector<double> values;
    // Eight colours of three components each use 24 draws. The evenly spaced values give every
    // colour a different triplet, so a swapped pair would show.
    for (int k = 0; k < 24; ++k)
        values.push_back(k / 24.0);
    values[0] = 0.0;        // integer part of 1 -> 1, never 0
    values[1] = 0.99999999; // -> 255
    std::size_t next = 0;
    SetLayerColorRandom([&] { return values[next++]; });
    long i = addLayer(ShapeTypeCode::Polygon);
    // The label draws nothing of its own: it shares the class pen colour, which is why nine
    // colours need only 24 values.
    EXPECT_EQ(next, 24u);
    // The cast truncates after adding 1, so 0.5 gives 128.5 and then 128, and 2/24 gives 22.25 and
    // then 22.
    auto component = [&](std::size_t k) {
        return static_cast<std::uint8_t>(static_cast<int>(values[k] * 255 + 1));
    };
    auto triplet = [&](std::size_t t) {
        return RgbTriplet{component(3 * t), component(3 * t + 1), component(3 * t + 2)};
    };
    const LayerRecord& r = LayerTable[i];
    // Literal 1 and 255 pin both ends of the range without relying on the helper that the other
    // expectations use.
    EXPECT_EQ(r.ClassPenRgb[0], (RgbTriplet{1, 255, component(2)}));
    EXPECT_EQ(r.ClassPenRgb[0], triplet(0));
    EXPECT_EQ(r.LabelRgb, triplet(0));
    EXPECT_EQ(r.LabelColor, r.ClassPenColor[0]);
    EXPECT_EQ(r.ClassFillRgb[0], triplet(1));
    EXPECT_EQ(r.SelPenRgb, triplet(2));
    EXPECT_EQ(r.SelFillRgb, triplet(3));
    EXPECT_EQ(r.EditPenRgb, triplet(4));
    EXPECT_EQ(r.EditFillRgb, triplet(5));
    EXPECT_EQ(r.NetPenRgb, triplet(6));
    EXPECT_EQ(r.NetFillRgb, triplet(7));
    EXPECT_EQ(r.NetFillColor, RgbToLong(triplet(7)));
}

TEST_F(LayerTableTest, SeededDefaultsRepeatAndStayWithinOneTo255) {
    SeedLayerColorRandom(7);
    long a = addLayer(ShapeTypeCode::Point);
    // Seeding again restarts the sequence; without it the second layer would continue where the
    // first stopped and get other colours.
    SeedLayerColorRandom(7);
    long b = addLayer(ShapeTypeCode::Point);
    EXPECT_EQ(LayerTable[a].SelFillRgb, LayerTable[b].SelFillRgb);
    EXPECT_EQ(LayerTable[a].ClassPenColor, LayerTable[b].ClassPenColor);
    for (int k = 0; k < 2000; ++k) {
        std::uint8_t c = RandomColorComponent();
        ASSERT_GE(c, 1);
        ASSERT_LE(c, 255);
    }
}

TEST_F(LayerTableTest, ColourSetterPairsKeepBothFormsInStep) {
    long i = addLayer(ShapeTypeCode::Polygon);
    LayerRecord& r = LayerTable[i];
    // The setters differ in their arguments, as some also take a class index. Wrapping them in
    // closures gives every colour the same four operations, so one loop can test them all.
    struct Pair {
        const char* name;
        std::function<void(long)> setLong;
        std::function<void(const RgbTriplet&)> setRgb;
        // The getters read through the reference to the record when called, so they see what the
        // latest setter stored.
        std::function<long()> longField;
        std::function<RgbTriplet()> rgbField;
    };
    std::vector<Pair> pairs = {
        {"class pen", [&](long c) { SetLyrClassForeColor(i, c, 0); },
         [&](const RgbTriplet& t) { RgbToLyrClassForeColor(i, t, 0); }, [&] { return r.ClassPenColor[0]; },
         [&] { return r.ClassPenRgb[0]; }},
        {"class fill", [&](long c) { SetLyrClassFillColor(i, c, 0); },
         [&](const RgbTriplet& t) { RgbToLyrClassFillColor(i, t, 0); }, [&] { return r.ClassFillColor[0]; },
         [&] { return r.ClassFillRgb[0]; }},
        {"sel pen", [&](long c) { SetLyrSelForeColor(i, c); },
         [&](const RgbTriplet& t) { RgbToLyrSelForeColor(i, t); }, [&] { return r.SelPenColor; },
         [&] { return r.SelPenRgb; }},
        {"sel fill", [&](long c) { SetLyrSelFillColor(i, c); },
         [&](const RgbTriplet& t) { RgbToLyrSelFillColor(i, t); }, [&] { return r.SelFillColor; },
         [&] { return r.SelFillRgb; }},
        {"edit pen", [&](long c) { SetLyrEditForeColor(i, c); },
         [&](const RgbTriplet& t) { RgbToLyrEditForeColor(i, t); }, [&] { return r.EditPenColor; },
         [&] { return r.EditPenRgb; }},
        {"edit fill", [&](long c) { SetLyrEditFillColor(i, c); },
         [&](const RgbTriplet& t) { RgbToLyrEditFillColor(i, t); }, [&] { return r.EditFillColor; },
         [&] { return r.EditFillRgb; }},
        {"label", [&](long c) { SetLyrLabelColor(i, c); },
         [&](const RgbTriplet& t) { RgbToLyrLabelColor(i, t); }, [&] { return r.LabelColor; },
         [&] { return r.LabelRgb; }},
        {"net pen", [&](long c) { SetLyrNetForeColor(i, c); },
         [&](const RgbTriplet& t) { RgbToLyrNetForeColor(i, t); }, [&] { return r.NetPenColor; },
         [&] { return r.NetPenRgb; }},
        {"net fill", [&](long c) { SetLyrNetFillColor(i, c); },
         [&](const RgbTriplet& t) { RgbToLyrNetFillColor(i, t); }, [&] { return r.NetFillColor; },
         [&] { return r.NetFillRgb; }},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        // Red sits in the low byte of the long form, so 255 is pure red.
        p.setLong(255);
        EXPECT_EQ(p.rgbField(), (RgbTriplet{255, 0, 0}));
        // Three different bytes expose any mix-up of order: 0x56 is red, 0x34 green and 0x12 blue.
        p.setLong(0x123456);
        EXPECT_EQ(p.longField(), 0x123456);
        EXPECT_EQ(p.rgbField(), (RgbTriplet{0x56, 0x34, 0x12}));
        // The opposite direction: blue is the third byte, so 255 * 65536 = 16711680.
        p.setRgb(RgbTriplet{0, 0, 255});
        EXPECT_EQ(p.longField(), 16711680);
        EXPECT_EQ(p.rgbField(), (RgbTriplet{0, 0, 255}));
    }
}

TEST_F(LayerTableTest, ClassSettersReachLaterClasses) {
    long i = addLayer(ShapeTypeCode::Polygon);
    // A new layer has only class 0, so setting class 3 must grow the arrays to at least four
    // entries. The colour 65280 is 255 * 256, pure green.
    SetLyrClassFillColor(i, 65280, 3);
    ASSERT_GE(LayerTable[i].ClassFillRgb.size(), 4u);
    EXPECT_EQ(LayerTable[i].ClassFillRgb[3], (RgbTriplet{0, 255, 0}));
}

TEST_F(LayerTableTest, FreeTemporarySlotsAreHandedOutInOrder) {
    EXPECT_EQ(GetFreeTempLayer(), 0);
    SetLayerBusy(0, true, "Swap Layer");
    EXPECT_EQ(GetFreeTempLayer(), -1);
    // A slot that still has a table or open shape files is taken even when its busy word is clear.
    LayerTable[-1].Table.TableLoaded = true;
    LayerTable[-2].Shape.ShpOpen = true;
    EXPECT_EQ(GetFreeTempLayer(), -3);
    // Slot 0 needs both steps, since a clear busy word does not free a slot whose record still
    // holds a table or open files. It is then preferred to -3 because the search starts at 0.
    SetLayerBusy(0, false, "");
    ClearLayerRecord(0);
    EXPECT_EQ(GetFreeTempLayer(), 0);
}

TEST_F(LayerTableTest, NoFreeTemporarySlotNamesNoSlot) {
    // Temporary slots count downwards, so the loop runs from 0 to FirstTempLayer inclusive and
    // leaves none free.
    for (long t = 0; t >= FirstTempLayer; --t)
        SetLayerBusy(t, true, "Make New Image Shape File");
    long t = GetFreeTempLayer();
    EXPECT_EQ(t, NoFreeTempLayer);
    EXPECT_FALSE(IsTempLayerSlot(t));
    EXPECT_FALSE(IsLayerSlot(t));
    // Operations handed that value touch nothing.
    SetLayerBusy(t, true, "x");
    ClearLayerRecord(t);
    EXPECT_FALSE(IsLayerBusy(t));
}

TEST_F(LayerTableTest, ClearLayerTableFreesTemporarySlotsAndResetsState) {
    addLayer(ShapeTypeCode::Point);
    ActiveLayer = 1;
    ProjectModified = true;
    ProjectVersion = 1.5;
    // Each of these three marks would keep the slot from being handed out, so the clearing has to
    // reset them all.
    LayerTable[-7].Busy = true;
    LayerTable[-7].Shape.ShpOpen = true;
    LayerTable[-7].Table.TableLoaded = true;
    ClearLayerTable();
    EXPECT_EQ(LayerCount, 0);
    EXPECT_EQ(ActiveLayer, 0);
    EXPECT_FALSE(ProjectModified);
    EXPECT_EQ(ProjectVersion, 16.007);
    EXPECT_FALSE(LayerTable[-7].Busy);
    EXPECT_FALSE(LayerTable[-7].Shape.ShpOpen);
    EXPECT_FALSE(LayerTable[-7].Table.TableLoaded);
    EXPECT_EQ(GetFreeTempLayer(), 0);
}

TEST_F(LayerTableTest, RecordsAreValuesAndTheEmptyRecordFreesEverything) {
    long i = addLayer(ShapeTypeCode::PolyLine);
    addFeature(i, {{0, 0}, {1, 1}});
    // The copy must own its nested features, parts and points; the change made to the original
    // afterwards would otherwise show up in it.
    LayerRecord copy = LayerTable[i];
    LayerTable[i].Shape.Features[1].Parts[0].Points[0].X = 99;
    EXPECT_EQ(copy.Shape.Features[1].Parts[0].Points[0].X, 0);
    // An emptied record is not a new layer: Visible becomes false and the class arrays have no
    // entries, whereas addLayer gives true and one class.
    ClearLayerRecord(i);
    const LayerRecord& r = LayerTable[i];
    EXPECT_TRUE(r.Shape.Features.empty());
    EXPECT_TRUE(r.SelBits.empty());
    EXPECT_TRUE(r.ClassPenColor.empty());
    EXPECT_FALSE(r.Visible);
    EXPECT_EQ(r.LabelFontName, "");
}

TEST_F(LayerTableTest, LegendShapesAreTheFourSquares) {
    // One coordinate is sampled from each shape, indexed by shape and then by corner.
    EXPECT_EQ(LegendShapes[0][2].X, 11);
    EXPECT_EQ(LegendShapes[1][3].Y, 22);
    EXPECT_EQ(LegendShapes[3][1].X, 31);
    EXPECT_EQ(LegendShapes[2][0].X, 0);
}

TEST_F(LayerTableTest, NetworkAndTableStubsResetTheirParts) {
    long i = addLayer(ShapeTypeCode::PolyLine);
    LayerRecord& r = LayerTable[i];
    // Three allocated pieces with a count of 2 let the test tell resetting the count from
    // releasing the storage.
    r.Net.Pieces.resize(3);
    r.Net.PieceCount = 2;
    r.Net.RouteLength = 10;
    r.Net.NetFileNum = 4;
    CloseNetwork(i);
    EXPECT_EQ(r.Net.PieceCount, 0);
    EXPECT_EQ(r.Net.Pieces.size(), 3u); // closing keeps the pieces allocated
    EXPECT_EQ(r.Net.NetFileNum, 0);
    // Unlike closing, this releases the pieces as well and zeroes the route length.
    ClearShortestPath(i);
    EXPECT_TRUE(r.Net.Pieces.empty());
    EXPECT_EQ(r.Net.RouteLength, 0);

    r.EditHistory.Position = 2;
    r.EditHistory.Top = 3;
    r.EditHistory.Steps.resize(4);
    InitTableUndo(i);
    EXPECT_EQ(r.EditHistory.Position, 0);
    EXPECT_EQ(r.EditHistory.Top, 0);
    EXPECT_TRUE(r.EditHistory.Steps.empty());

    r.Table.FileOpen = true;
    AutoCloseDbf(i); // not an image layer: stays open
    EXPECT_TRUE(r.Table.FileOpen);
    // Only the shape type changes between the two calls, so it alone decides whether the table
    // file is closed.
    r.Shape.WorkShapeType = ShapeTypeCode::RasterImage;
    AutoCloseDbf(i);
    EXPECT_FALSE(r.Table.FileOpen);
}

} // namespace
