// Labels: the size rules, the gate, fit-to-feature sizing, value classes, the one record read per
// feature, and reference images of labels at a fixed and at a map-relative size.
#include "feature_drawing_fixture.h"
#include "model/busy_stop.h"
#include "view/feature_drawing.h"

#include <cmath>
#include <functional>

using namespace drawing_testing;
using platform::RGB;

namespace {

// Fixture for the label tests, which build small layers in the global layer table, set label
// fields directly on the record, and then call the view functions. Results are read back in three
// ways: the count of fonts created tells whether a label got as far as being drawn, the global
// LabelFont keeps the size of the last label, and the inked area or a reference image shows the
// picture itself.
class LabelsTest : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        testing_support::loadTestFont();
    }
    // A labelled layer of one feature per geometry with the names as label texts.
    long labelled(long type, const std::vector<Feature>& features, const std::vector<std::string>& names) {
        // Features and names run in parallel, so the two lists need the same length: name n
        // becomes the first field of the row for feature n. The second field is a constant "c".
        std::vector<std::vector<std::string>> rows;
        for (const auto& n : names)
            rows.push_back({n, "c"});
        // The running layer count in the name keeps the names apart when one test makes several
        // layers.
        const long i = makeLayer("lab" + std::to_string(model::LayerCount + 1), type, features,
                                 {{"NAME", 'C', 30, 0}, {"CLS", 'C', 10, 0}}, rows);
        model::LayerRecord& r = model::LayerTable[i];
        r.ShowLabels = true;
        // Field numbers start at 1, so this picks NAME.
        r.LabelField = 1;
        r.LabelSize = 10;
        return i;
    }
    // Running total since the last reset; a test resets it after canvas() and just before the call
    // it observes, so that only fonts made by that call count.
    long fontsCreated() { return platform::gdiCounters().fontsCreated; }
    // Turns points into the rounded lfHeight the view is expected to set, for example 10 points to
    // -13 and 20 points to -27. In a Windows font record a negative height means character height
    // rather than cell height.
    static long heightOf(double points) { return std::lround(-20 * points / 15); }
};

TEST_F(LabelsTest, SizeFollowsTheMapScaleAndIsCapped) {
    const long i = labelled(model::ShapeTypeCode::Point, {{{{1, 1}}}}, {"x"});
    model::LayerRecord& r = model::LayerTable[i];
    r.LabelScaleWithMap = true;
    r.LabelRefScale = 5000;
    struct Case {
        double scale, size;
    };
    // Size is reference scale / map scale x 10 points: 5000 / 10000 gives 5, 5000 / 500 gives 100,
    // and 5000 / 250 would give 200 but stops at the cap of 120. At the reference scale itself the
    // size stays 10.
    for (const Case& c : {Case{10000, 5}, Case{500, 100}, Case{250, 120}, Case{5000, 10}}) {
        SCOPED_TRACE(c.scale);
        view::MapViewState.MapScale = c.scale;
        EXPECT_DOUBLE_EQ(view::LabelSizeForScale(i), c.size);
    }
    // Without a reference scale the size stays; a large fixed size is capped too.
    r.LabelRefScale = 0;
    EXPECT_DOUBLE_EQ(view::LabelSizeForScale(i), 10);
    r.LabelSize = 300;
    EXPECT_DOUBLE_EQ(view::LabelSizeForScale(i), 120);
}

TEST_F(LabelsTest, NoLabelAtHalfAPointOrBelowAndOutsideTheLabelScaleRange) {
    const long i = labelled(model::ShapeTypeCode::Point, {{{{20, 20}}}}, {"Label"});
    model::LayerRecord& r = model::LayerTable[i];
    r.LabelScaleWithMap = true;
    r.LabelRefScale = 5000;
    struct Case {
        double scale;
        bool drawn;
    };
    // 5000 / scale x 10 points: 0.5 at 100000, 0.51 at 5000 x 10 / 0.51.
    for (const Case& c : {Case{100000, false}, Case{5000 * 10 / 0.51, true}}) {
        SCOPED_TRACE(c.scale);
        canvas(40, 40, 0, 40, 1, c.scale);
        platform::resetGdiCounters();
        view::DrawPointLabels(i, 1);
        EXPECT_EQ(fontsCreated() > 0, c.drawn);
    }
    // Back to a fixed 10 points, so that the scale now decides only through the range and not
    // through the size.
    r.LabelScaleWithMap = false;
    r.LabelScaleMode = 1, r.LabelMinScale = 1000, r.LabelMaxScale = 20000;
    // Both ends of the range belong to it: 1000 and 20000 draw, 999 and 20001 do not.
    for (const Case& c : {Case{999, false}, Case{1000, true}, Case{20000, true}, Case{20001, false}}) {
        SCOPED_TRACE(c.scale);
        canvas(40, 40, 0, 40, 1, c.scale);
        platform::resetGdiCounters();
        view::DrawPointLabels(i, 1);
        EXPECT_EQ(fontsCreated() > 0, c.drawn);
        EXPECT_EQ(inked() > 0, c.drawn);
    }
}

TEST_F(LabelsTest, FitToTheLineMakesTheTextAsLongAsThePartAndIsCapped) {
    // The text width at LabelSize 8 sets the line length: 4 widths give 32 points.
    canvas(40, 40, 0, 40, 1);
    view::SetLabelFont(1, 0, "DejaVu Sans", false, false, false, 1, heightOf(8));
    view::SelectGrphFont(view::LabelFont);
    const int w = view::GrphTextExtent("Main Road").cx;
    view::ReleaseGrphFont();
    // The line length is built from this width, so a missing or empty measurement has to stop the
    // test here.
    ASSERT_GT(w, 10);
    // The fitted size is 8 points times the number of text widths in the line: 4 widths give 32,
    // while 40 widths would give 320 and are held at 120.
    for (auto [widths, expected] : std::vector<std::pair<int, double>>{{4, 32}, {40, 120}}) {
        SCOPED_TRACE(widths);
        const long i =
            labelled(model::ShapeTypeCode::PolyLine, {{{{0, 50}, {double(w * widths), 50}}}}, {"Main Road"});
        // Must equal the size at which w was measured above, or the expected ratio no longer
        // holds.
        model::LayerTable[i].LabelSize = 8;
        model::LayerTable[i].LabelForceSize = true;
        canvas(600, 100, 0, 100, 1);
        view::DrawLineLabels(i, 1);
        // Drawing leaves its font in the global LabelFont, which is how the chosen size can be
        // read afterwards.
        EXPECT_EQ(view::LabelFont.lfHeight, heightOf(expected));
        EXPECT_TRUE(model::LayerTable[i].Shape.Features[1].LabelValid);
    }
}

TEST_F(LabelsTest, FitToThePolygonUsesTheBoxWidthAndTheSmallerOfScaleAndFit) {
    canvas(40, 40, 0, 40, 1);
    view::SetLabelFont(1, 0, "DejaVu Sans", false, false, false, 1, heightOf(10));
    view::SelectGrphFont(view::LabelFont);
    const int w = view::GrphTextExtent("Area").cx;
    view::ReleaseGrphFont();
    // The box is two text widths wide, so text of 10 points fits at 20.
    const long i = labelled(model::ShapeTypeCode::Polygon, {{box(0, 0, 2.0 * w, 50)}}, {"Area"});
    model::LayerRecord& r = model::LayerTable[i];
    r.LabelForceSize = true;
    canvas(400, 100, 0, 100, 1, 1000);
    view::DrawPolygonLabels(i, 1);
    EXPECT_EQ(view::LabelFont.lfHeight, heightOf(20));
    // Referred to the map scale, the smaller size wins: 5000 / 1000 x 10 = 50 > 20; 500 / 1000 x 10 = 5.
    r.LabelScaleWithMap = true;
    r.LabelRefScale = 5000;
    view::DrawPolygonLabels(i, 1);
    EXPECT_EQ(view::LabelFont.lfHeight, heightOf(20));
    r.LabelRefScale = 500;
    view::DrawPolygonLabels(i, 1);
    EXPECT_EQ(view::LabelFont.lfHeight, heightOf(5));
}

TEST_F(LabelsTest, GateSkipsFeaturesThatCannotCarryALabel) {
    const long set =
        labelled(model::ShapeTypeCode::MultiPoint, {{{{5, 5}}}, {{{5, 5}, {30, 30}}}}, {"one", "two"});
    const long pts = labelled(model::ShapeTypeCode::Point, {{{{5, 5}}}, {{{6, 6}}}}, {"", "x"});
    canvas(40, 40, 0, 40, 1);
    struct Case {
        const char* what;
        long layer, r;
        bool drawn;
        std::function<void()> change;
    };
    // The cases run in order and their changes add up: each later one first undoes the setting of
    // the case before it, so that only its own reason can stop the label. Reordering them would
    // mix the reasons.
    for (const Case& c :
         {Case{"point set of one point", set, 1, false, {}},
          Case{"point set of two points", set, 2, true, {}}, Case{"empty text", pts, 1, false, {}},
          Case{"labels off", pts, 2, false, [&] { model::LayerTable[pts].ShowLabels = false; }},
          Case{"field beyond the table", pts, 2, false,
               [&] {
                   model::LayerTable[pts].ShowLabels = true;
                   // The table has two fields, so 3 is the first number past its end.
                   model::LayerTable[pts].LabelField = 3;
               }},
          Case{"busy layer", pts, 2, false, [&] {
                   model::LayerTable[pts].LabelField = 1;
                   model::SetLayerBusy(pts, true, "Test");
               }}}) {
        SCOPED_TRACE(c.what);
        if (c.change) c.change();
        platform::resetGdiCounters();
        view::DrawFeature(c.layer, c.r);
        EXPECT_EQ(fontsCreated() > 0, c.drawn);
    }
    // The layer is still busy from the last case, so the text lookup yields an empty string; once
    // released, the same call finds the text again.
    EXPECT_EQ(view::GetLabelText(pts, 2), "");
    model::SetLayerBusy(pts, false, "");
    EXPECT_EQ(view::GetLabelText(pts, 2), "x");
}

TEST_F(LabelsTest, ValueClassesCompareTrimmedTextsExactly) {
    const long i =
        makeLayer("c", model::ShapeTypeCode::Point, {{{{1, 1}}}, {{{2, 2}}}, {{{3, 3}}}, {{{4, 4}}}},
                  {{"CLS", 'C', 12, 0}}, {{"Oak"}, {"oak"}, {"Red Oak"}, {""}});
    model::LayerTable[i].ClassField = 1;
    // Class 1 differs from the first record only by a blank in front, class 2 from the third by a
    // doubled inner blank, and class 3 from the third by a blank at the end. Index 0 means no
    // class matched.
    setClassValue(i, 1, " Oak");
    setClassValue(i, 2, "Red  Oak");
    setClassValue(i, 3, "Red Oak ");
    EXPECT_EQ(view::GetUniqueClassIndex(i, 1), 1) << "leading blank trimmed";
    EXPECT_EQ(view::GetUniqueClassIndex(i, 2), 0) << "letter case counts";
    EXPECT_EQ(view::GetUniqueClassIndex(i, 3), 3) << "inner blanks count";
    EXPECT_EQ(view::GetUniqueClassIndex(i, 4), 0);
    EXPECT_EQ(view::GetUniqueClassIndex(i, 5), 0) << "no such feature";
    // With no class field chosen, even the record that matched before gets 0.
    model::LayerTable[i].ClassField = 0;
    EXPECT_EQ(view::GetUniqueClassIndex(i, 1), 0);
}

TEST_F(LabelsTest, ClassAndLabelShareOneRecordReadPerFeature) {
    const long i = makeLayer("r", model::ShapeTypeCode::Point, {{{{1, 1}}}, {{{2, 2}}}},
                             {{"NAME", 'C', 8, 0}}, {{"first"}, {"second"}});
    model::LayerTable[i].LabelField = 1;
    view::beginFeatureRecord(i, 1);
    EXPECT_EQ(view::GetLabelText(i, 1), "first");
    // Within the feature, the buffer is not read again: a mark put into it is still there.
    model::LayerTable[i].Table.RecordBuffer[1] = 'F';
    EXPECT_EQ(view::GetLabelText(i, 1), "First");
    EXPECT_EQ(view::GetLabelText(i, 2), "second") << "another feature is read";
    view::endFeatureRecord();
    EXPECT_EQ(view::GetLabelText(i, 1), "first") << "outside a feature every lookup reads";
}

TEST_F(LabelsTest, LabelFontRecord) {
    view::SetLabelFont(1, 900, std::string(40, 'F'), true, true, false, 1, -13);
    // The face name of a Windows font record holds 32 characters including the closing zero, so 31
    // of the 40 remain.
    EXPECT_EQ(std::string(view::LabelFont.lfFaceName), std::string(31, 'F'));
    EXPECT_EQ(view::LabelFont.lfWeight, 700);
    // Escapement counts tenths of a degree: 900 is a quarter turn.
    EXPECT_EQ(view::LabelFont.lfEscapement, 900);
    EXPECT_EQ(view::LabelFont.lfHeight, -13);
    EXPECT_EQ(view::LabelFont.lfItalic, 1);
    EXPECT_EQ(view::LabelFont.lfCharSet, 1);
    view::SetLabelFont(1, 0, "A", false, false, true, 1, -13);
    EXPECT_EQ(view::LabelFont.lfWeight, 0);
    EXPECT_EQ(view::LabelFont.lfUnderline, 1);
}

// Points, a line and a polygon labelled at 10 points, with the edge captions of a saved map.
TEST_F(LabelsTest, LabelsAtAFixedSizeMatchReference) {
    const long pts =
        labelled(model::ShapeTypeCode::Point, {{{{40, 150}}}, {{{120, 140}}}}, {"Oslo", "Bergen"});
    const long line =
        labelled(model::ShapeTypeCode::PolyLine, {{{{20, 40}, {100, 90}, {180, 100}}}}, {"River"});
    const long poly = labelled(model::ShapeTypeCode::Polygon, {{box(130, 20, 190, 70)}}, {"Lake"});
    model::LayerTable[pts].LabelBold = true;
    model::LayerTable[line].LabelItalic = true;
    model::SetLyrLabelColor(line, RGB(0, 0, 200));
    model::SetLyrLabelColor(poly, RGB(160, 0, 0));
    canvas(200, 180, 0, 180, 1);
    // Polygon, line, points: later layers paint over earlier ones, so the reference image depends
    // on this order.
    view::DrawLayer(poly);
    view::DrawLayer(line);
    view::DrawLayer(pts);
    view::DrawEdgeCoordinates(0, 7, false, false, "DejaVu Sans");
    expectReference("labels_fixed");
}

// The same layers referred to scale 5000 and drawn at 2500: labels twice their size.
TEST_F(LabelsTest, LabelsAtAMapRelativeSizeMatchReference) {
    const long pts =
        labelled(model::ShapeTypeCode::Point, {{{{40, 150}}}, {{{120, 140}}}}, {"Oslo", "Bergen"});
    const long line =
        labelled(model::ShapeTypeCode::PolyLine, {{{{20, 40}, {100, 90}, {180, 100}}}}, {"River"});
    const long poly = labelled(model::ShapeTypeCode::Polygon, {{box(130, 20, 190, 70)}}, {"Lake"});
    for (long i : {pts, line, poly}) {
        model::LayerTable[i].LabelSize = 6;
        model::LayerTable[i].LabelScaleWithMap = true;
        model::LayerTable[i].LabelRefScale = 5000;
    }
    canvas(200, 180, 0, 180, 1, 2500);
    view::DrawLayer(poly);
    view::DrawLayer(line);
    view::DrawLayer(pts);
    // The point layer was drawn last, so this is its font: 5000 / 2500 x 6 = 12 points, a height
    // of -16.
    EXPECT_EQ(view::LabelFont.lfHeight, heightOf(12));
    expectReference("labels_map_relative");
}

TEST_F(LabelsTest, LabelAnchorsMoveWithThe3DViewAndEdgeCaptionsDoNot) {
    const long pts = labelled(model::ShapeTypeCode::Point, {{{{20, 20}}}}, {"Tall"});
    canvas(100, 100, 0, 100, 1);
    view::DrawPointLabels(pts, 1);
    // Taken before any angle is set, as the measure for the tilted drawing.
    const QRect flat = ink();
    canvas(100, 100, 0, 100, 1);
    // The point lies 30 units from this centre in both directions, so turning the view has an
    // offset to act on.
    view::Init3DCenter(50, 50, 0);
    view::Set3DAngles(0.8, 0, 0);
    view::DrawPointLabels(pts, 1);
    EXPECT_NE(ink().top(), flat.top());
    canvas(100, 100, 0, 100, 1);
    view::DrawRotatedText(10, 10, "Title", 0, 10, false, false, "DejaVu Sans", 0);
    // The text was placed at row 10; the tolerance leaves room for blank rows above the letters.
    EXPECT_NEAR(ink().top(), 10, 3);
}

} // namespace
