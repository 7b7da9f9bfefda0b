// Mask layout layers: the item kinds drawn from their own records, the two geometry forms, the
// selection style, and pictures opened only from regular files.
#include "feature_drawing_fixture.h"
#include "model/busy_stop.h"
#include "view/feature_drawing.h"

using namespace drawing_testing;
using platform::RGB;

namespace {

// Tests address these fields by their position counted from 1: 2 is Shape, 3 is Visible and 17 is
// LabelText. Inserting or reordering a field breaks those numbers as well as the rows built by
// item().
const std::vector<Field> kMaskFields = {
    {"ID", 'C', 10, 0},        {"Shape", 'C', 10, 0},     {"Visible", 'L', 1, 0},   {"ForeColor", 'N', 20, 0},
    {"FillColor", 'N', 20, 0}, {"DrawMode", 'N', 5, 0},   {"DrawStyle", 'N', 5, 0}, {"DrawWidth", 'N', 5, 0},
    {"FillStyle", 'N', 5, 0},  {"FName", 'C', 50, 0},     {"FBold", 'L', 1, 0},     {"FItalic", 'L', 1, 0},
    {"FSize", 'N', 5, 2},      {"FForceSize", 'L', 1, 0}, {"SetFScale", 'L', 1, 0}, {"FScale", 'N', 20, 5},
    {"LabelText", 'C', 100, 0}};

// One row: kind, visible, pen colour, fill colour, pen width, fill style, label or picture path.
std::vector<std::string> item(const std::string& kind, bool visible, long pen, long fill, int width,
                              int fillStyle, const std::string& text = "", int size = 12) {
    // Exactly 17 values, one for each entry of kMaskFields and in the same order. The fixed "13"
    // lands in DrawMode, where the style test expects to find it again.
    return {"1",
            kind,
            visible ? "Y" : "N",
            std::to_string(pen),
            std::to_string(fill),
            "13",
            "0",
            std::to_string(width),
            std::to_string(fillStyle),
            "DejaVu Sans",
            "N",
            "N",
            std::to_string(size),
            "N",
            "N",
            "0",
            text};
}

class MaskLayersTest : public DrawingFixture {
protected:
    // Row k describes feature k + 1, so both lists need the same length and order. The name is
    // built from the slot the layer will take (mask1 in an empty table), which keeps two layers
    // apart.
    long maskLayer(const std::vector<Feature>& features, const std::vector<std::vector<std::string>>& rows) {
        return makeLayer("mask" + std::to_string(model::LayerCount + 1), model::ShapeTypeCode::MaskLayer,
                         features, kMaskFields, rows);
    }
    // Features count from 1, parts and points from 0. The part is looked up again on each call
    // because drawing can replace its points.
    model::ShpPart& part0(long i, long r) { return model::LayerTable[i].Shape.Features[r].Parts[0]; }
};

TEST_F(MaskLayersTest, RectangleStoredAsTwoPointsIsDrawnAsFiveAndBack) {
    const long i = maskLayer({{{{10, 10}, {30, 40}}}}, {item("POLYGON", true, 0, RGB(0, 0, 255), 1, 0)});
    // A canvas of 50 by 50 pixels with map x 0 at the left, map y 50 at the top and one unit per
    // pixel, so a map y lands on pixel row 50 - y.
    canvas(50, 50, 0, 50, 1);
    view::DrawLayer(i);
    ASSERT_EQ(part0(i, 1).NumPoints, 5);
    EXPECT_EQ(model::LayerTable[i].Shape.Features[1].NumPoints, 5);
    // The ring leaves the first stored corner along x and closes on itself. The opposite corner
    // (30, 40) sits at index 2, which is where the way back to two points finds it.
    const std::vector<std::pair<double, double>> ring = {{10, 10}, {30, 10}, {30, 40}, {10, 40}, {10, 10}};
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(part0(i, 1).Points[k].X, ring[k].first);
        EXPECT_EQ(part0(i, 1).Points[k].Y, ring[k].second);
    }
    EXPECT_EQ(at(20, 25), RGB(0, 0, 255));
    EXPECT_DOUBLE_EQ(view::MaskFrame.X2, 30);
    // The frame is kept in pixels: the corner at map y 40 lies on row 50 - 40 = 10.
    EXPECT_DOUBLE_EQ(view::MaskFrame.Y2, 10);
    // Switched to a free line: two points again, the second being the ring's third.
    model::ReadDbfRecord(i, 0);
    // Lower case and a trailing blank are deliberate: the item must still be recognised as a free
    // line. Records count from 0, so record 0 belongs to feature 1.
    model::SetFieldValue(i, 2, "polyline ");
    model::WriteDbfRecord(i, 0);
    view::DrawMaskFeature(i, 1);
    ASSERT_EQ(part0(i, 1).NumPoints, 2);
    EXPECT_EQ(part0(i, 1).Points[1].X, 30);
    EXPECT_EQ(part0(i, 1).Points[1].Y, 40);
    EXPECT_EQ(model::LayerTable[i].Shape.Features[1].NumPoints, 2);
}

TEST_F(MaskLayersTest, NewItemIsAVisibleFreeLine) {
    // Starts as a hidden polygon, so that both the kind and the visibility have to change.
    const long i = maskLayer({{{{10, 10}, {30, 40}}}}, {item("POLYGON", false, 0, 0, 1, 0)});
    model::ReadDbfRecord(i, 0);
    view::InitMaskRecord(i);
    // The field is 10 wide and its text may come back padded, so just the 8 letters are compared.
    EXPECT_EQ(model::GetDbfFieldText(i, 2).substr(0, 8), "POLYLINE");
    EXPECT_EQ(model::GetDbfFieldText(i, 3), "Y");
    // The new values sit in the record buffer and are marked as unsaved; writing them is left to
    // the caller.
    EXPECT_TRUE(model::LayerTable[i].Table.BufferDirty);
}

TEST_F(MaskLayersTest, RecordStyleBecomesTheLayersClassZeroAndLabelSettings) {
    const long i = maskLayer({{{{10, 10}, {30, 40}}}}, {item("LABEL", true, 255, 65280, 4, 6, "Title", 14)});
    model::ReadDbfRecord(i, 0);
    // A different value beforehand, so that the 11 checked below must come from the call.
    view::GrphStyleKey.Kind = 1;
    view::LoadMaskRecordStyle(i);
    const model::LayerRecord& r = model::LayerTable[i];
    EXPECT_EQ(view::GrphStyleKey.Kind, 11);
    EXPECT_EQ(r.ClassPenColor[0], 255);
    EXPECT_EQ(r.ClassFillColor[0], 65280);
    EXPECT_EQ(r.ClassDrawMode[0], 13);
    EXPECT_EQ(r.ClassPenWidth[0], 4);
    EXPECT_EQ(r.ClassFillStyle[0], 6);
    EXPECT_TRUE(r.ShowLabels);
    // Labels are read from field 17, LabelText, and take the pen colour 255 as their own colour.
    EXPECT_EQ(r.LabelField, 17);
    EXPECT_EQ(r.LabelFontName, "DejaVu Sans");
    EXPECT_EQ(r.LabelSize, 14);
    EXPECT_EQ(r.LabelColor, 255);
}

TEST_F(MaskLayersTest, HiddenLegendUnknownAndBusyItemsDrawNothing) {
    const long i = maskLayer({{{{10, 10}, {30, 40}}}, {{{10, 10}, {30, 40}}}, {{{10, 10}, {30, 40}}}},
                             {item("POLYGON", false, 0, 0, 1, 0), item("LEGEND", true, 0, 0, 1, 0),
                              item("CIRCLE", true, 0, 0, 1, 0)});
    canvas(50, 50, 0, 50, 1);
    view::DrawLayer(i);
    EXPECT_EQ(inked(), 0);
    EXPECT_EQ(part0(i, 2).NumPoints, 5) << "a legend item is normalised";
    // The hidden item keeps its two points, so visibility is decided before the geometry is
    // touched. The legend item gets its five points although it paints nothing.
    EXPECT_EQ(part0(i, 1).NumPoints, 2);
    // A visible item of a busy layer is not drawn either.
    model::ReadDbfRecord(i, 0);
    model::SetFieldValue(i, 3, "Y");
    model::WriteDbfRecord(i, 0);
    // The record now says visible, so the busy mark is the one thing left that can keep the canvas
    // blank. The same call after the mark is lifted does paint, which confirms it.
    model::SetLayerBusy(i, true, "Test");
    view::DrawMaskFeature(i, 1);
    EXPECT_EQ(inked(), 0);
    model::SetLayerBusy(i, false, "");
    view::DrawMaskFeature(i, 1);
    EXPECT_GT(inked(), 0);
}

TEST_F(MaskLayersTest, SelectedOutlineTakesTheSelectionColours) {
    const long i = maskLayer({{{{10, 10}, {40, 40}}}}, {item("OUTLINE", true, RGB(0, 0, 255), 0, 1, 1)});
    canvas(50, 50, 0, 50, 1);
    view::DrawLayer(i);
    // Row 10 is map y 50 - 10 = 40, the upper edge of the frame.
    EXPECT_EQ(at(20, 10), RGB(0, 0, 255));
    EXPECT_EQ(at(25, 25), kWhite) << "a frame without fill";
    model::SelectFeature(i, 1);
    // Drawn over the first picture without a new canvas, so the selection pen has to cover the
    // blue line.
    view::DrawLayer(i);
    EXPECT_EQ(at(20, 10), RGB(255, 0, 0));
}

TEST_F(MaskLayersTest, PicturesComeOnlyFromRegularFilesIntoSaneRectangles) {
    QImage png(4, 4, QImage::Format_RGB32);
    png.fill(QColor(0, 200, 0));
    const std::string file = dir.file("logo.png");
    ASSERT_TRUE(png.save(QString::fromStdString(file)));
    // A folder whose name ends like a picture file: the name alone must not be enough to open it.
    std::filesystem::create_directory(dir.file("folder.png"));
    struct Case {
        const char* what;
        long x1, y1, x2, y2;
        std::string path;
        bool drawn;
    };
    view::GdipStart();
    for (const Case& c : {Case{"regular file", 5, 5, 25, 25, file, true},
                          Case{"a folder", 5, 5, 25, 25, dir.file("folder.png"), false},
                          Case{"missing", 5, 5, 25, 25, dir.file("none.png"), false},
                          Case{"one pixel wide", 5, 5, 6, 25, file, false},
                          Case{"too large", 5, 5, 200005, 25, file, false}}) {
        SCOPED_TRACE(c.what);
        // A new canvas for each case, or the picture painted by the first would still be there in
        // the later ones.
        canvas(50, 50, 0, 50, 1);
        view::DrawMaskPicture(c.x1, c.y1, c.x2, c.y2, c.path);
        // Pixel (15, 15) is the middle of the 5 to 25 square. The 200000 pixel wide rectangle
        // would cover it too, so a blank pixel there means the size was refused.
        EXPECT_EQ(at(15, 15) == RGB(0, 200, 0), c.drawn);
    }
    view::GdipStop();
}

TEST_F(MaskLayersTest, MaskLayoutMatchesReference) {
    // The label's pixels are part of the reference image, so the font must be loaded before
    // drawing.
    testing_support::loadTestFont();
    QImage png(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            png.setPixel(x, y, (x + y) % 2 ? qRgb(0, 120, 200) : qRgb(250, 200, 0));
    const std::string file = dir.file("logo.png");
    ASSERT_TRUE(png.save(QString::fromStdString(file)));
    // The two stored points may be either pair of opposite corners: the frame runs from (5, 175)
    // down to (195, 5), the second polygon from (20, 20) up to (180, 90).
    const long i = maskLayer(
        {{{{5, 175}, {195, 5}}},
         {{{20, 160}, {110, 100}}},
         {{{120, 160}, {180, 100}}},
         {{{20, 20}, {180, 90}}},
         {{{30, 60}, {170, 80}}},
         {{{20, 95}, {180, 95}}}},
        {item("OUTLINE", true, 0, 0, 2, 1), item("POLYGON", true, RGB(200, 0, 0), RGB(255, 230, 200), 1, 0),
         item("PICTURE", true, 0, 0, 1, 1, file), item("POLYGON", true, RGB(0, 0, 160), RGB(0, 0, 160), 1, 6),
         item("LABEL", true, RGB(0, 100, 0), 0, 1, 1, "North Sea", 14),
         item("POLYLINE", true, RGB(120, 0, 120), 0, 3, 1)});
    model::SelectFeature(i, 6);
    model::LayerTable[i].SelPenWidth = 1;
    canvas(200, 180, 0, 180, 1);
    view::DrawLayer(i);
    // The line at map y 95 lies on row 180 - 95 = 85. It is feature 6, selected above, so its own
    // purple gives way to red.
    EXPECT_EQ(at(100, 85), RGB(255, 0, 0)) << "the selected free line in the selection pen";
    EXPECT_EQ(at(5, 100), RGB(0, 0, 0)) << "the frame";
    expectReference("mask_layout");
}

} // namespace
