// The Edit menu: the items it enables and captions when it opens from the menu bar or as the canvas
// popup, the deletions and part commands with their recorded lines (Undo and Redo replayed through
// the interpreter, the saved files read back by pyshp bit for bit), the measures against Shapely
// (and cs2cs for lon/lat layers), the two-step tools, drawing resumed on a feature and Stop Edit.
#include "canvas_editing_fixture.h"

#include "editing/move_engine.h"
#include "editing/rotate_scale.h"
#include "model/busy_stop.h"
#include "model/geometry_edit.h"
#include "model/path_services.h"
#include "model/shape_store.h"
#include "view/message_log.h"
#include "view/picking.h"
#include "view/rubber_band.h"
#include "view/snapping.h"

#include <QAction>
#include <QMenu>
#include <fstream>
#include <map>
#include <set>

namespace mainwindow_testing {
namespace {

// The items whose state the opening rule sets (Undo and Redo follow the undo store).
const char* const RuleItems[] = {"mnuInsertVertex",
                                 "mnuDeleteVertex",
                                 "mnuDeletePart",
                                 "mnuDeleteFeature",
                                 "mnuDivideFeature",
                                 "mnuCombineFeatures",
                                 "mnuEditFeatureData",
                                 "mnuMoveDistance",
                                 "mnuMoveToXY",
                                 "mnuMoveSettings",
                                 "mnuSetPivotPoint",
                                 "mnuRotateScale",
                                 "mnuRotateAngle",
                                 "mnuGotoFeatureinGE",
                                 "mnuBringParttoFront",
                                 "mnuSendParttoBack",
                                 "mnuInvertPartDirection",
                                 "mnuContinueDrawingCurrentPart",
                                 "mnuContinueDrawingNewPart",
                                 "mnuLength",
                                 "mnuArea",
                                 "mnuStopEdit",
                                 "mnuGetVertexProperties"};

// Requested on whenever there is an edit target.
const std::set<std::string> AlwaysOn = {"mnuDeleteFeature", "mnuEditFeatureData", "mnuGotoFeatureinGE",
                                        "mnuRotateAngle",   "mnuStopEdit",        "mnuGetVertexProperties",
                                        "mnuMoveSettings"};

// Most tests here drive a command in the same three steps: target() puts the edit target on a
// vertex or segment as if the pointer had found it there, openMenu() runs the opening rule, and
// then the menu item is triggered. The opening must come after the target, because captions and
// enabled states are worked out from the target as the menu opens. The few tests that concern
// picking itself use the real pointer instead.
class EditMenuTest : public CanvasEditingFixture {
protected:
    // The move state lives in namespace variables of editing, such as MoveFormOpen and MoveMode,
    // and not in the window, so it would carry over into the next test if it were not cleared
    // here.
    void TearDown() override {
        editing::ClearMoveState();
        CanvasEditingFixture::TearDown();
    }

    // EditTarget on vertex v of part p of feature f (hover 15), or on the segment that ends there
    // (hover 14), with the X, Y of that vertex.
    void target(long layer, long f, long p, long v, int hover = 15) {
        // A reference to the shared state, so each assignment below takes effect on the map's own
        // edit target. Features are counted from 1, parts and vertices from 0; v has to lie in 0
        // to NumPoints - 1, as Points is indexed with it unchecked.
        view::PickHit& t = view::MapViewState.EditTarget;
        const model::ShpPart& pt = part(layer, f, p);
        t.Kind = hover == 14 ? view::HitSegment : view::HitVertex;
        t.Layer = static_cast<std::int32_t>(layer);
        t.ShapeType = static_cast<std::int32_t>(model::LayerTable[layer].Shape.Features[f].ShapeType);
        t.Feature = static_cast<std::int32_t>(f), t.Part = static_cast<std::int32_t>(p);
        t.Vertex = static_cast<std::int32_t>(v);
        t.X = pt.Points[static_cast<std::size_t>(v)].X;
        t.Y = pt.Points[static_cast<std::size_t>(v)].Y;
        // The hover code is set along with the target because the opening rule tells a vertex (15)
        // from a segment (14): the first offers Delete Vertex, the second Insert Vertex.
        view::MapViewState.ViewRecord.ViewAction = static_cast<std::uint8_t>(hover);
    }
    // Opens the Edit menu as the canvas popup or from the menu bar: its opening handler runs.
    void openMenu(bool popup) {
        // Has to be set again before each opening, since the opening handler puts it back to 0; a
        // second opening without it would count as one from the menu bar.
        view::MapViewState.MapMouseState.PopupFromCanvas = popup ? -1 : 0;
        emit form->mnuEdit->aboutToShow();
    }
    // The rule items the opening asked to enable.
    std::set<std::string> requested() const {
        // Collects what the rule asked for and not what QAction shows as enabled, so that the two
        // can be compared separately. The set holds names from RuleItems only; Undo and Redo never
        // appear in it.
        std::set<std::string> out;
        for (const char* name : RuleItems)
            if (mainwindow::frmMap::commandRequested(form->menuItem(name))) out.insert(name);
        return out;
    }
    std::string caption(const char* name) const { return form->menuItem(name)->text().toStdString(); }
    // Searches the whole log text, so a match can stem from an earlier step of the same test.
    // Tests that look for a line case by case clear the log first.
    static bool logHas(const std::string& text) {
        return view::MessageLogText().find(text) != std::string::npos;
    }
    // Appends a part of the ring to feature f.
    static void addPart(long layer, long f, const Ring& ring) {
        // The new part goes to the end, so its index is read after the call as NumParts - 1: a
        // feature with one part has two afterwards, and the ring's points go to part 1. The ring
        // is added through the model and not by an interpreter line.
        model::AddPart(layer, f);
        const long p = model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(f)].NumParts - 1;
        for (const auto& [x, y] : ring)
            model::AppendVertexRefresh(layer, f, p, x, y, 0, 0);
    }
    // Up, right, down and back to the start: clockwise with y pointing up, the direction a
    // shapefile uses for outer rings. The ring has five points, of which 0 and 4 coincide; vertex
    // 2 is the corner opposite the start.
    static Ring square(double x, double y, double size = 10) {
        return {{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}, {x, y}};
    }
    // Eight squares in a row (features 1..8), each a ring of five points.
    long squares() {
        // Each square is 10 wide and starts 20 after the one before, so neighbours never touch.
        // Feature f begins at x = 20 * (f - 1): feature 7 spans 120 to 130, and its vertex 2 is
        // (130, 10), the point named in the log lines below.
        std::vector<Ring> rings;
        for (int k = 0; k < 8; ++k)
            rings.push_back(square(k * 20.0, 0));
        return makeLayer("squares", "Polygon", rings);
    }
};

// ---- The opening rule ---------------------------------------------------------------------------

TEST_F(EditMenuTest, TheOpeningRuleFollowsThePopupTheHoverAndTheShapeType) {
    // Feature 1 keeps a single part while feature 2 gets a second one in the next line, which
    // gives the table both sides of the rule for the part commands.
    const long gons = makeLayer("gons", "Polygon", {square(0, 0), square(20, 0)});
    addPart(gons, 2, square(20, 20));
    const long lines = makeLayer("lines", "PolyLine", {{{0, 50}, {10, 50}, {20, 55}, {30, 50}}});
    const long points = makeLayer("points", "Point", {{{5, 70}}});
    const std::set<std::string> lineOrGon = {"mnuContinueDrawingCurrentPart", "mnuContinueDrawingNewPart",
                                             "mnuLength"};
    const std::set<std::string> popupItems = {"mnuRotateScale", "mnuMoveDistance", "mnuMoveToXY",
                                              "mnuSetPivotPoint", "mnuInvertPartDirection"};
    // Takes the first set by value, so the shared base sets stay as they are and the calls can be
    // nested to build each expected set.
    auto with = [](std::set<std::string> a, const std::set<std::string>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    const std::set<std::string> gonBar = with(with(AlwaysOn, lineOrGon), {"mnuArea"});
    struct Case {
        const char* name;
        long layer, feature, part, vertex;
        int hover;
        bool popup;
        std::set<std::string> on;
        const char* length;
        const char* divide;
    };
    const Case cases[] = {
        // From the menu bar over a polygon vertex: no vertex, part, divide or move commands.
        {"bar, polygon vertex", gons, 2, 0, 1, 15, false, gonBar, "Perimeter", "Divide Feature"},
        // As the popup over a vertex of a two-part polygon the part commands join in.
        {"popup, two-part polygon vertex", gons, 2, 0, 1, 15, true,
         with(with(gonBar, popupItems), {"mnuDeleteVertex", "mnuDeletePart", "mnuBringParttoFront",
                                         "mnuSendParttoBack", "mnuDivideFeature"}),
         "Perimeter", "Start Dividing Polygon"},
        // A single-part polygon never offers its part to delete or reorder.
        {"popup, single-part polygon vertex", gons, 1, 0, 1, 15, true,
         with(with(gonBar, popupItems), {"mnuDeleteVertex", "mnuDivideFeature"}), "Perimeter",
         "Start Dividing Polygon"},
        {"popup, polygon segment", gons, 1, 0, 1, 14, true,
         with(with(gonBar, popupItems), {"mnuInsertVertex"}), "Perimeter", "Divide Feature"},
        {"popup, polyline inner vertex", lines, 1, 0, 2, 15, true,
         with(with(with(AlwaysOn, lineOrGon), popupItems), {"mnuDeleteVertex", "mnuDivideFeature"}), "Length",
         "Divide Polyline"},
        {"popup, polyline end vertex", lines, 1, 0, 3, 15, true,
         with(with(with(AlwaysOn, lineOrGon), popupItems), {"mnuDeleteVertex"}), "Length",
         "Can Not Divide Polyline at Edges"},
        {"popup, point", points, 1, 0, 0, 15, true,
         with(AlwaysOn, {"mnuRotateScale", "mnuMoveDistance", "mnuMoveToXY", "mnuSetPivotPoint"}), "Length",
         "Can not Divide Point"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target(c.layer, c.feature, c.part, c.vertex, c.hover);
        openMenu(c.popup);
        // The sets are compared whole, so an item that is enabled without belonging there fails
        // the case just as a missing one does.
        EXPECT_EQ(requested(), c.on);
        EXPECT_EQ(caption("mnuLength"), c.length);
        EXPECT_EQ(caption("mnuDivideFeature"), c.divide);
        EXPECT_EQ(view::MapViewState.MapMouseState.PopupFromCanvas, 0);
        // Wired items are enabled as requested: Move Settings always, Divide by the rule.
        EXPECT_TRUE(form->menuItem("mnuMoveSettings")->isEnabled());
        EXPECT_EQ(form->menuItem("mnuDivideFeature")->isEnabled(), c.on.count("mnuDivideFeature") == 1);
        EXPECT_EQ(form->menuItem("mnuDeleteFeature")->isEnabled(), true);
    }

    // Without an edit target only Move Settings is left.
    view::MapViewState.EditTarget.Kind = view::HitNone;
    // Only Kind was reset. Layer, feature and vertex still hold the values of the last case, so
    // this also shows that the rule goes by Kind and ignores what is left in the other fields.
    openMenu(true);
    EXPECT_EQ(requested(), std::set<std::string>{"mnuMoveSettings"});
}

TEST_F(EditMenuTest, TheCanvasPopupOverAVertexOpensTheEditMenuWithItsPartItems) {
    const long gons = makeLayer("gons", "Polygon", {square(0, 0)});
    // The second part is needed for Delete Part and Bring Part to Front, which a polygon with one
    // part does not offer.
    addPart(gons, 1, square(0, 20));
    std::vector<std::string> shown;
    // Stands in for showing the menu: it notes which menu was asked for and emits aboutToShow, the
    // signal Qt sends when a menu is about to appear, so the opening rule runs without a menu on
    // the screen.
    form->popupMenu = [&](QMenu* menu) {
        shown.push_back(menu->objectName().toStdString());
        emit menu->aboutToShow();
    };
    editFeatureAt(px(5, 5));
    // The point (10, 10) is vertex 2 of the first square, whose ring runs (0, 0), (0, 10), (10,
    // 10). The click then has to carry this vertex over into EditMenuTarget.
    move(px(10, 10));
    ASSERT_EQ(view::MapViewState.ViewRecord.ViewAction, 15);
    click(px(10, 10), {}, Qt::RightButton);
    EXPECT_EQ(shown, std::vector<std::string>{"mnuEdit"});
    EXPECT_EQ(view::MapViewState.EditMenuTarget.Vertex, 2);
    for (const char* name : {"mnuDeleteVertex", "mnuDeletePart", "mnuBringParttoFront", "mnuArea"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(form->menuItem(name)->isEnabled());
    }
}

TEST_F(EditMenuTest, AnArmedDivideCompletesOnlyAwayFromItsStartVertexAndItsNeighbours) {
    Ring ring;
    for (int k = 0; k < 8; ++k)
        ring.push_back({10 * std::cos(k * M_PI / 4), 10 * std::sin(k * M_PI / 4)});
    // The closing point is copied from the first and not computed for k = 8, where the sine of a
    // full turn comes out slightly off zero and the ring would not close exactly. The ring has
    // nine points, and vertex 8 is the same place as vertex 0.
    ring.push_back(ring[0]);
    const long gons = makeLayer("ring", "Polygon", {ring});
    target(gons, 1, 0, 0);
    openMenu(true);
    // Arms the tool at vertex 0, the target set just above. The loop below only moves the target
    // and opens the menu without triggering anything, so the tool stays armed from this same
    // vertex throughout.
    form->StartDividePolygon();
    EXPECT_EQ(view::RubberStyles.RubberLines[1].Active, -1);
    // Vertex 4 lies opposite the start and gives a real cut. Vertex 1 is next to the start, so a
    // cut would run along an existing edge; 8 is the closing copy of the start and 0 the start
    // itself. These three leave nothing to divide, and the item turns into the way to stop.
    for (const auto& [vertex, expected] : std::map<long, std::string>{{4, "Complete Dividing Polygon"},
                                                                      {1, "Stop Dividing Polygon"},
                                                                      {8, "Stop Dividing Polygon"},
                                                                      {0, "Stop Dividing Polygon"}}) {
        SCOPED_TRACE(vertex);
        target(gons, 1, 0, vertex);
        openMenu(true);
        EXPECT_EQ(caption("mnuDivideFeature"), expected);
        // The item stays available in the stopping cases too, as otherwise the menu would offer no
        // way to disarm the tool over these vertices.
        EXPECT_TRUE(mainwindow::frmMap::commandRequested(form->menuItem("mnuDivideFeature")));
    }
    // Over the feature (not a vertex) the armed tool can only be stopped.
    target(gons, 1, 0, 2, 14);
    openMenu(true);
    EXPECT_EQ(caption("mnuDivideFeature"), "Stop Dividing Polygon");
}

// A polyline divides at once; a polygon arms at its first vertex and divides at the second. Undo
// gives the feature back and deletes the piece; Redo lands the piece on the same record again.
TEST_F(EditMenuTest, DivideRecordsItsLinesAndUndoAndRedoReplayThemBitForBit) {
    // Both layers start with two features, so the piece cut off becomes record 3 in either of
    // them. That is the 3 at the end of the expected lines.
    const long lines =
        makeLayer("lines", "PolyLine", {{{0, 50}, {10, 50}, {20, 55}, {30, 50}}, {{0, 0}, {5, 5}}});
    const long gons = makeLayer("gons", "Polygon", {square(0, 0), square(20, 0)});
    // A second vertex of -1 marks a divide that is done with one command, as for a polyline. For
    // the polygon the recorded line carries both vertices: "2 0 0 2 3" is feature 2, part 0, from
    // vertex 0 to vertex 2, with the piece in record 3.
    struct Case {
        long layer, feature, first, second;
        std::string redo, undo, log;
    } cases[] = {
        {lines, 1, 2, -1, "Divide Feature " + quoted(lines) + " 1 0 2 0 3",
         "UnDivide Feature " + quoted(lines) + " 1 3", "Divide Feature into 1 and 3 in layer lines.shp"},
        {gons, 2, 0, 2, "Divide Feature " + quoted(gons) + " 2 0 0 2 3",
         "UnDivide Feature " + quoted(gons) + " 2 3", "Divide Feature into 2 and 3 in layer gons.shp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.redo);
        // Empties the list so that steps()[0] is the step of this case and not of the one before.
        view::InitUndoList();
        const std::string before = savedBits(c.layer);
        target(c.layer, c.feature, 0, c.first);
        openMenu(true);
        form->menuItem("mnuDivideFeature")->trigger();
        if (c.second >= 0) {
            EXPECT_TRUE(steps().empty()) << "the first click only arms the tool";
            target(c.layer, c.feature, 0, c.second);
            openMenu(true);
            form->menuItem("mnuDivideFeature")->trigger();
        }
        // The two commands on a polygon make one step together, so a single Undo takes back the
        // whole divide.
        ASSERT_EQ(steps().size(), 1u);
        EXPECT_EQ(steps()[0], (Step{c.redo, c.undo}));
        EXPECT_TRUE(logHas(c.log + "\r\n")) << view::MessageLogText();
        ASSERT_EQ(model::LayerTable[c.layer].Shape.FeatureCount, 3);
        const std::string after = savedBits(c.layer);
        // Without this check a divide that changed nothing would pass the Undo and Redo
        // comparisons below.
        EXPECT_NE(after, before);
        form->menuItem("mnuUndo")->trigger();
        // Undo marks record 3 as deleted and keeps it in the table. The saved form equals the
        // earlier one all the same, so the comparison is made on savedBits.
        EXPECT_TRUE(model::IsFeatureDeleted(c.layer, 3));
        EXPECT_EQ(savedBits(c.layer), before);
        form->menuItem("mnuRedo")->trigger();
        EXPECT_EQ(savedBits(c.layer), after);
        // The piece reused record 3 and its attribute row.
        EXPECT_EQ(model::LayerTable[c.layer].Shape.FeatureCount, 3);
        // A Redo that appended a new record and left the deleted one behind would give 4 here, and
        // the recorded lines that name record 3 would then point to the wrong feature.
        EXPECT_EQ(model::LayerTable[c.layer].Table.RecordCount, 3);
    }
}

// Two vertices of a hole: the divide is refused in the log, records no step and leaves the layer's
// bits as they were (a piece of the hole would become land).
TEST_F(EditMenuTest, DivideBetweenTwoVerticesOfAHoleIsCanceled) {
    // The outer ring runs clockwise and the ring added below runs counterclockwise inside it, at
    // radius 5 about (15, 15). The opposite direction is how a shapefile marks a hole, so part 1
    // is one by both position and direction.
    const long gons = makeLayer("holed", "Polygon", {square(0, 0, 30)});
    Ring hole;
    for (int k = 0; k < 8; ++k)
        hole.push_back({15 + 5 * std::cos(k * M_PI / 4), 15 + 5 * std::sin(k * M_PI / 4)});
    hole.push_back(hole[0]);
    addPart(gons, 1, hole);
    view::InitUndoList();
    const std::string before = savedBits(gons);
    target(gons, 1, 1, 0);
    openMenu(true);
    form->menuItem("mnuDivideFeature")->trigger();
    // Vertex 4 is opposite the start vertex 0, so nothing about the choice of vertices stands in
    // the way of the cut.
    target(gons, 1, 1, 4);
    openMenu(true);
    // The menu does offer to complete the divide. This shows that the refusal comes from the
    // command when it runs and not from the opening rule.
    ASSERT_EQ(caption("mnuDivideFeature"), "Complete Dividing Polygon");
    form->menuItem("mnuDivideFeature")->trigger();
    EXPECT_TRUE(steps().empty());
    EXPECT_TRUE(logHas(" *** Part 1 of Feature 1 is a hole")) << view::MessageLogText();
    EXPECT_TRUE(logHas(" *** Divide Feature 1 in layer holed.shp has been canceled *** "))
        << view::MessageLogText();
    EXPECT_FALSE(logHas("Divide Feature into")) << view::MessageLogText();
    EXPECT_EQ(model::LayerTable[gons].Shape.FeatureCount, 1);
    EXPECT_EQ(savedBits(gons), before);
}

// ---- Deletions and part commands: lines, logs, exact replay --------------------------------------

TEST_F(EditMenuTest, EditsRecordTheirLinesAndUndoAndRedoReplayThemBitForBit) {
    const long layer = squares();
    // Together with the next line this gives feature 3 the parts 0, 1 and 2, so part 1 has a
    // neighbour on both sides and can be moved either way.
    addPart(layer, 3, square(40, 20));
    addPart(layer, 3, square(40, 40));
    const std::string q = quoted(layer);
    struct Case {
        const char* item;
        long feature, part, vertex;
        int hover;
        std::string redo, undo, log;
    };
    // Read from the model before any edit, because the undo line of Delete Vertex has to carry the
    // coordinates that the deletion removes. Both values go through num() so that they are written
    // in the same form as in the recorded line.
    const double x = part(layer, 7).Points[2].X, y = part(layer, 7).Points[2].Y;
    const Case cases[] = {
        {"mnuDeleteVertex", 7, 0, 2, 15, "Delete Vertex " + q + " 7 0 2",
         "Insert Vertex " + q + " 7 0 2 " + num(x) + " " + num(y),
         "Delete Vertex 130 , 10 in layer squares.shp"},
        {"mnuDeletePart", 3, 1, 0, 15, "Delete Part " + q + " 3 1", "UnDelete Part " + q + " 3 1",
         "Delete Part 1 in Feature 3 in layer squares.shp"},
        {"mnuDeleteFeature", 5, 0, 0, 15, "Delete Feature " + q + " 5", "UNDelete Feature " + q + " 5",
         "Delete Feature 5 in layer squares.shp"},
        {"mnuInvertPartDirection", 2, 0, 1, 15, "Invert Part " + q + " 2 0", "Invert Part " + q + " 2 0",
         "Invert Part 0 Direction in Feature 2 in layer squares.shp"},
        // Part 1 of three changes place with part 2, which the undo line names.
        {"mnuBringParttoFront", 3, 1, 0, 15, "SendPart Front " + q + " 3 1", "SendPart Back " + q + " 3 2",
         "Bring Part 1 to front in Feature 3 in layer squares.shp"},
        {"mnuSendParttoBack", 3, 2, 0, 15, "SendPart Back " + q + " 3 2", "SendPart Front " + q + " 3 1",
         "Send Part 2 to back in Feature 3 in layer squares.shp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        view::InitUndoList();
        // Taken from the layer in memory, whereas the states after the edit are taken as saved.
        // The two can be compared because no part or feature is marked as deleted at this point.
        const std::string before = bits(layer);
        target(layer, c.feature, c.part, c.vertex, c.hover);
        openMenu(true);
        form->menuItem(c.item)->trigger();
        ASSERT_EQ(steps().size(), 1u);
        EXPECT_EQ(steps()[0], (Step{c.redo, c.undo}));
        EXPECT_TRUE(view::MessageLogText().find(c.log + "\r\n") != std::string::npos)
            << view::MessageLogText();
        // The file drops a deleted part: the state after the edit is compared as saved.
        const std::string after = savedBits(layer);
        EXPECT_NE(after, before);
        form->menuItem("mnuUndo")->trigger();
        EXPECT_EQ(savedBits(layer), before);
        form->menuItem("mnuRedo")->trigger();
        EXPECT_EQ(savedBits(layer), after);
        // The cases share one layer, so each has to leave it as it found it. Without this last
        // Undo the part numbers of feature 3 would be wrong for the cases that move its parts.
        form->menuItem("mnuUndo")->trigger();
    }
}

TEST_F(EditMenuTest, InsertVertexRunsTheDoubleClickInsertOnTheSegment) {
    const long layer = squares();
    const std::string before = bits(layer);
    editFeatureAt(px(5, 5));
    // The middle of the left edge, which runs from (0, 0) to (0, 10) in square 1. It lies far
    // enough from both corners to be taken as a segment, hover 14, which is what enables Insert
    // Vertex.
    move(px(0, 5));
    ASSERT_EQ(view::MapViewState.ViewRecord.ViewAction, 14);
    openMenu(true);
    ASSERT_TRUE(form->menuItem("mnuInsertVertex")->isEnabled());
    form->menuItem("mnuInsertVertex")->trigger();
    // The square's ring has five points with its closing one, so one inserted vertex makes six.
    EXPECT_EQ(part(layer, 1).NumPoints, 6);
    const std::string after = bits(layer);
    form->menuItem("mnuUndo")->trigger();
    EXPECT_EQ(savedBits(layer), before);
    form->menuItem("mnuRedo")->trigger();
    EXPECT_EQ(bits(layer), after);
}

TEST_F(EditMenuTest, RefusalsLogTheirCancelLineAndChangeNothing) {
    const long layer = squares();
    // One added part gives feature 3 the parts 0 and 1. Part 1 is therefore the last and part 0
    // the first, the two places from which the order commands have to refuse.
    addPart(layer, 3, square(40, 20));
    const std::string before = bits(layer);
    struct Case {
        const char* item;
        long feature, part, vertex;
        // True where the command is refused because the layer is busy, false where the order of
        // the parts itself forbids it. The log has to tell these apart: the line about the busy
        // layer may appear in the first kind only.
        bool busy;
        std::string cancel;
    };
    const Case cases[] = {
        {"mnuDeleteVertex", 7, 0, 2, true,
         " *** Delete Vertex 130 , 10 in layer squares.shp has been canceled *** "},
        {"mnuDeletePart", 3, 1, 0, true,
         " *** Delete Part 1 in Feature 3 in layer squares.shp has been canceled *** "},
        {"mnuDeleteFeature", 4, 0, 0, true,
         " *** Delete Feature 4 in layer squares.shp has been canceled *** "},
        {"mnuInvertPartDirection", 3, 0, 0, true,
         " *** Invert Part 0 Direction in Feature 3 in layer squares.shp has been canceled *** "},
        // The last part cannot come further forward, nor part 0 further back.
        {"mnuBringParttoFront", 3, 1, 0, false,
         " *** Bring Part 1 to front in Feature 3 in layer squares.shp has been canceled *** "},
        {"mnuSendParttoBack", 3, 0, 0, false,
         " *** Send Part 0 to back in Feature 3 in layer squares.shp has been canceled *** "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        view::ClearMessageLog();
        target(layer, c.feature, c.part, c.vertex);
        openMenu(true);
        // Set after the menu has opened, so the item is already enabled and the command itself has
        // to notice the busy layer as it runs.
        if (c.busy) model::SetLayerBusy(layer, true, "Build");
        form->menuItem(c.item)->trigger();
        model::SetLayerBusy(layer, false, "");
        EXPECT_TRUE(logHas(c.cancel)) << view::MessageLogText();
        EXPECT_EQ(logHas(" *** Sorry Layer squares.shp is busy with Build function"), c.busy);
        EXPECT_EQ(bits(layer), before);
        EXPECT_TRUE(steps().empty());
    }
}

// The tool is armed at vertex 0 of feature 2, and vertex 0 of feature 6 is deleted. The divide
// stops although its own feature is untouched: the vertex number alone decides, and this test pins
// that behaviour.
TEST_F(EditMenuTest, DeletingTheStartVertexNumberStopsAnArmedDivideOnAnyFeature) {
    const long layer = squares();
    target(layer, 2, 0, 0);
    openMenu(true);
    form->StartDividePolygon();
    // The first index selects the tool: 0 is the divide, 1 the polygon combine and 2 the
    // rotate-scale, as the later tests use them. Kind in its first entry is 0 when the tool is not
    // armed.
    ASSERT_TRUE(view::MapViewState.EditVertexState[0][0].Kind == 1);
    target(layer, 6, 0, 0);
    openMenu(true);
    form->menuItem("mnuDeleteVertex")->trigger();
    EXPECT_EQ(view::MapViewState.EditVertexState[0][0].Kind, 0);
    EXPECT_EQ(view::RubberStyles.RubberLines[1].Active, 0);
}

// ---- Measures -----------------------------------------------------------------------------------

// Shapely's length and area of one feature (record index f - 1) of the file: the total and each part,
// for lon/lat files after cs2cs has taken every vertex to UTM zone 17 on WGS 84.
std::vector<double> shapelyMeasures(const std::string& path, long feature, bool lonLat) {
    testing_support::TempDir dir;
    const std::string script = dir.file("measure.py");
    // The script prints the total length and total area, then the length and area of each part in
    // turn, so part p is found at 2 + 2p and 3 + 2p. In the total, clockwise rings add and
    // counterclockwise ones subtract, which takes holes off; the area of a single part has no
    // sign. The vertices are projected in one run with their order kept, so the part starts from
    // the file still fit.
    testing_support::writeFileText(
        script,
        "import shapefile, subprocess, sys\n"
        "from shapely.geometry import LineString, Polygon\n"
        "s = shapefile.Reader(sys.argv[1]).shape(int(sys.argv[2]))\n"
        "pts = s.points\n"
        "if sys.argv[3] == '1':\n"
        "    text = '\\n'.join('%.15g %.15g' % p for p in pts)\n"
        "    out = subprocess.run(['cs2cs', '-f', '%.6f', '+proj=longlat', '+a=6378137', '+b=6356752.3142',\n"
        "        '+to', '+proj=utm', '+zone=17', '+a=6378137', '+b=6356752.3142'],\n"
        "        input=text, capture_output=True, text=True).stdout.split('\\n')\n"
        "    pts = [tuple(map(float, l.split()[:2])) for l in out if l.strip()]\n"
        "ends = list(s.parts[1:]) + [len(pts)]\n"
        "start = 0; lengths = []; areas = []; signed = 0\n"
        "for e in ends:\n"
        "    ring = pts[start:e]; start = e\n"
        "    lengths.append(LineString(ring).length)\n"
        "    p = Polygon(ring); areas.append(p.area)\n"
        "    signed += p.area if not p.exterior.is_ccw else -p.area\n"
        "print(sum(lengths), abs(signed), *[v for pair in zip(lengths, areas) for v in pair])\n");
    // The program counts features from 1 and pyshp counts shapes from 0.
    std::istringstream out(testing_support::runCommand("/usr/bin/python3 " + script + " '" + path + "' " +
                                                       std::to_string(feature - 1) + (lonLat ? " 1" : " 0")));
    // Reading stops at the first word that is not a number. If the script fails, the vector comes
    // back short or empty, so callers check its size before they index it.
    std::vector<double> values;
    for (double v; out >> v;)
        values.push_back(v);
    return values;
}

// The number after "=   " at the n-th place in the line, digit groups dropped.
double loggedValue(const std::string& line, int n) {
    // Each round goes on behind the mark found before, four characters long, so n = 0 gives the
    // total and n = 1 the part's value on the same line. The line must hold at least n + 1 marks.
    std::size_t at = 0;
    for (int k = 0; k <= n; ++k)
        at = line.find("=   ", at) + 4;
    // The number ends at the first space and its commas are left out, because std::stod would stop
    // at a comma: "1,234.5 " becomes 1234.5, and "5. " becomes 5.
    std::string digits;
    for (std::size_t i = at; i < line.size() && line[i] != ' '; ++i)
        if (line[i] != ',') digits += line[i];
    return std::stod(digits);
}

TEST_F(EditMenuTest, LengthPerimeterAndAreaAgreeWithShapelyInMetresAndFromLonLat) {
    struct Case {
        const char* fixture;
        bool lonLat;
        long feature, part;
    };
    for (const Case& c : {Case{"NY8_utm18/NY8_utm18.shp", false, 97, 1}, Case{"nc/nc.shp", true, 4, 2}}) {
        SCOPED_TRACE(c.fixture);
        const long layer = addShapeLayer(c.fixture);
        view::MapProjectionSettingsRecord& m = view::MapViewState.MapProjectionSettings;
        // The lon/lat file takes 0 and the file already in metres takes 1. The script follows the
        // same flag: it projects the first and uses the coordinates of the second as they stand.
        m.MapUnit = c.lonLat ? 0 : 1;
        // Zone 17 has to match the +zone=17 in the script; with different zones the two sides
        // would project the same vertices differently and the measures would not agree.
        m.MeasureUnit = 1, m.MeasureCrs = 23, m.MeasureZone = 17, m.MeasureHemisphere = 0;
        model::ActiveLayer = layer;
        const std::vector<double> expected =
            shapelyMeasures(model::LayerTable[layer].Path, c.feature, c.lonLat);
        // Makes sure the list reaches the part that is asked for: part 1 needs six values, part 2
        // needs eight, the last two at places 6 and 7.
        ASSERT_GE(expected.size(), 2u + 2 * static_cast<std::size_t>(c.part + 1));
        const double partLength = expected[2 + 2 * c.part], partArea = expected[3 + 2 * c.part];

        view::ClearMessageLog();
        target(layer, c.feature, c.part, 0);
        openMenu(false);
        form->menuItem("mnuLength")->trigger();
        form->menuItem("mnuArea")->trigger();
        std::istringstream log(view::MessageLogText());
        std::string perimeter, area;
        for (std::string line; std::getline(log, line);) {
            // Each of these log lines holds two values, first the total of the feature and then
            // that of the part the target is on, which is why both are read from the one line
            // below.
            if (line.find("The Total Perimeter") != std::string::npos) perimeter = line;
            if (line.find("The Total Area") != std::string::npos) area = line;
        }
        const std::string f = std::to_string(c.feature), p = std::to_string(c.part);
        EXPECT_NE(perimeter.find("The Total Perimeter of feature '" + f + "' =   "), std::string::npos)
            << perimeter;
        EXPECT_NE(perimeter.find("  Meter(s)       ,The Perimeter of Part '" + p + "' =   "),
                  std::string::npos);
        EXPECT_NE(area.find("  Square Meter(s)      ,The Area of Part '" + p + "' =   "), std::string::npos);
        // The tolerance is relative, one part in a million, or a millimetre in a kilometre, so it
        // suits features of different size and the rounding of the projected vertices.
        EXPECT_NEAR(loggedValue(perimeter, 0), expected[0], expected[0] * 1e-6);
        EXPECT_NEAR(loggedValue(perimeter, 1), partLength, partLength * 1e-6);
        EXPECT_NEAR(loggedValue(area, 0), expected[1], expected[1] * 1e-6);
        EXPECT_NEAR(loggedValue(area, 1), partArea, partArea * 1e-6);
    }
}

TEST_F(EditMenuTest, AOnePartFeatureLogsOnlyItsTotal) {
    // A 3-4-5 triangle: the length is exactly 5, so the log line can be compared as text, with the
    // bare point the log writes after a whole number.
    const long layer = makeLayer("lines", "PolyLine", {{{0, 0}, {3, 4}}});
    view::MapViewState.MapProjectionSettings.MapUnit = 1;
    target(layer, 1, 0, 0);
    openMenu(false);
    form->menuItem("mnuLength")->trigger();
    EXPECT_TRUE(logHas("The Total Length of feature '1' =   5.  Meter(s)\r\n"));
    EXPECT_FALSE(logHas(",The Length"));
}

// One ground measured by the Measure tool's free distance and by the Edit menu's Length gives the
// same metres, whatever linear unit the layer's .prj states (metres, US survey feet, kilometres); a
// map drawing layers of two units is refused by the free distance, which cannot tell which one its
// numbers are in.
TEST_F(EditMenuTest, TheMeasureToolAndTheEditMenuGiveTheSameMetresInEveryUnit) {
    // Only the unit at the end of the projection text changes between the layers, so a difference
    // in the measured metres can come from nothing else.
    const auto prj = [](const char* unit) {
        return std::string("PROJCS[\"NAD_1983_UTM_Zone_17N\",GEOGCS[\"GCS_North_American_1983\","
                           "DATUM[\"D_North_American_1983\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],"
                           "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
                           "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
                           "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",-81.0],"
                           "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],") +
               unit + "]";
    };
    struct Case {
        const char* name;
        const char* unit;
        double metres;
    } cases[] = {{"metres", "UNIT[\"Meter\",1.0]", 1},
                 {"usfeet", "UNIT[\"Foot_US\",0.3048006096012192]", 0.3048006096012192},
                 {"km", "UNIT[\"Kilometer\",1000.0]", 1000}};
    view::MapProjectionSettingsRecord& m = view::MapViewState.MapProjectionSettings;
    m.MapUnit = 1, m.MeasureUnit = 1;
    std::vector<long> layers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A line 30 km east and 40 km north, in the layer's own unit.
        const double x = 600000 / c.metres, y = 3900000 / c.metres;
        // The same ground in each layer's numbers: in kilometres the line starts at (600, 3900)
        // and goes on by 30 and 40, in metres by 30000 and 40000. The length is 50 km in each
        // case, or 50000 metres.
        const long layer =
            makeLayer(c.name, "PolyLine", {{{x, y}, {x + 30000 / c.metres, y + 40000 / c.metres}}});
        // The stream is a temporary and closes at the end of this statement, so the .prj is
        // complete on the disk before anything is measured.
        std::ofstream(model::ChangeFileExt(model::LayerTable[layer].Path, "prj")) << prj(c.unit);
        // Hides the layers of the earlier units, since the free distance is refused as soon as
        // layers of different units are drawn together. The extent is then set anew, because the
        // same ground has quite different numbers in each unit.
        for (long other : layers)
            model::LayerTable[other].Visible = false;
        layers.push_back(layer);
        view::ZoomFullExtent();

        view::ClearMessageLog();
        const QPoint a = px(x, y), b = px(x + 30000 / c.metres, y + 40000 / c.metres);
        tool(10);
        drag(a, b);
        const std::string log = view::MessageLogText();
        const std::size_t at = log.find("Free Distance =   ");
        ASSERT_NE(at, std::string::npos) << log;
        const double free = loggedValue(log.substr(at), 0);
        // The drag starts and ends on whole pixels, so its length only comes near the 50000
        // metres; one percent, or 500 metres, leaves room for that.
        EXPECT_NEAR(free, 50000, 50000 * 0.01);

        // The Edit menu's Length of a line on the very points the drag went between.
        const view::PointXY pa = mapAt(a), pb = mapAt(b);
        // Starts feature 2 with its first vertex, as the layer already has one feature; the next
        // line adds the second vertex.
        run("ADD Feature '" + model::LayerTable[layer].Path + "' 0 " + num(pa.X) + " " + num(pa.Y));
        run("ADD Vertex '" + model::LayerTable[layer].Path + "' 2 0 " + num(pb.X) + " " + num(pb.Y));
        view::ClearMessageLog();
        target(layer, 2, 0, 0);
        openMenu(false);
        form->menuItem("mnuLength")->trigger();
        const std::string length = view::MessageLogText();
        ASSERT_NE(length.find("The Total Length of feature '2' =   "), std::string::npos) << length;
        EXPECT_NEAR(loggedValue(length, 0), free, 1e-6);
    }
    // The metre and the kilometre layer drawn together.
    model::LayerTable[layers[0]].Visible = true;
    view::ClearMessageLog();
    tool(10);
    drag(px(600000 / 1000.0, 3900000 / 1000.0), px(630000 / 1000.0, 3940000 / 1000.0));
    EXPECT_TRUE(logHas(" *** Free Distance can not be measured: the layers drawn state different units"))
        << view::MessageLogText();
    EXPECT_FALSE(logHas("Free Distance =   ")) << view::MessageLogText();
}

// ---- Drawing resumed, Properties, Stop Edit, rotate-scale ----------------------------------------

TEST_F(EditMenuTest, AddNewPartStartsTheNextPartAtTheClickedPointAndDrawingGoesOn) {
    const long layer = makeLayer("gons", "Polygon", {square(0, 0)});
    addPart(layer, 1, square(0, 20));
    // Vertex 1 of the second square is (0, 30), the point at which the new part has to begin.
    target(layer, 1, 1, 1);
    openMenu(true);
    form->menuItem("mnuContinueDrawingNewPart")->trigger();
    const model::ShpFeature& f = model::LayerTable[layer].Shape.Features[1];
    ASSERT_EQ(f.NumParts, 3);
    // The new part holds just the point taken from the target; the next vertex comes with the
    // pointer.
    EXPECT_EQ(part(layer, 1, 2).NumPoints, 1);
    EXPECT_EQ(part(layer, 1, 2).Points[0].X, 0);
    EXPECT_EQ(part(layer, 1, 2).Points[0].Y, 30);
    const view::MapViewStateRecord& s = view::MapViewState;
    EXPECT_EQ(s.ToolMode, 12);
    EXPECT_TRUE(s.MapMouseState.DrawingOpen);
    EXPECT_EQ(s.CreateTarget.Part, 2);
    EXPECT_TRUE(form->MapToolbarButtons[12]->isChecked());
    // The next clicks add to the new part.
    move(px(15, 35));
    click(px(15, 35));
    // The starting point and the clicked one. The pointer has not moved since the click, so no
    // rubber vertex is counted here.
    EXPECT_EQ(part(layer, 1, 2).NumPoints, 2);
}

TEST_F(EditMenuTest, PropertiesLogsTheVertexWithNineDecimalsAndStopEditClearsTheTarget) {
    // These fractions can be held exactly in binary, so the nine decimals in the log show no
    // rounding. The large value also brings out the digit groups.
    const long layer = makeLayer("lines", "PolyLine", {{{1000.5, 2.25}, {1234567.125, -3.5}}});
    target(layer, 1, 0, 1);
    openMenu(true);
    // Arms the rotate-scale so that Stop Edit has an armed tool to clear as well as the target;
    // the check on EditVertexState below would otherwise prove nothing.
    form->StartRotateScale();
    form->menuItem("mnuGetVertexProperties")->trigger();
    EXPECT_TRUE(logHas("Properties of Layer lines.shp , Feature No 1 , Part No 0 , Vertex No 1 , Lon or X = "
                       "1,234,567.125000000 , Lat or Y = -3.500000000\r\n"));
    form->menuItem("mnuStopEdit")->trigger();
    const view::MapViewStateRecord& s = view::MapViewState;
    EXPECT_EQ(s.EditTarget.Kind, 0);
    EXPECT_EQ(s.ViewRecord.ViewAction, 11);
    EXPECT_EQ(s.EditVertexState[2][0].Kind, 0);
    openMenu(true);
    EXPECT_EQ(requested(), std::set<std::string>{"mnuMoveSettings"});
}

TEST_F(EditMenuTest, RotateScaleTurnsAboutThePivotAndAnsweringNoLogsBothFactorsAs100) {
    const long layer = makeLayer("gons", "Polygon", {square(10, 10)});
    target(layer, 1, 0, 0); // (10, 10)
    openMenu(true);
    form->menuItem("mnuSetPivotPoint")->trigger();
    EXPECT_TRUE(logHas("Set Pivot Point to Lon or X = 10.000000000 , Lat or Y = 10.000000000\r\n"));
    // The start lies at (20, 10) and the end below at (10, 20), both 10 away from the pivot (10,
    // 10). The turn is therefore 90 degrees and the distance gives no scaling.
    target(layer, 1, 0, 3); // (20, 10)
    openMenu(true);
    EXPECT_EQ(caption("mnuRotateScale"), "Start Rotate-Scale");
    form->menuItem("mnuRotateScale")->trigger();
    // Read without opening the menu again, so the command itself has changed the caption. Another
    // vertex than the start then turns it into Complete, once the menu opens on it.
    EXPECT_EQ(caption("mnuRotateScale"), "Stop Rotate-Scale");
    target(layer, 1, 0, 1); // (10, 20): a quarter turn
    openMenu(true);
    EXPECT_EQ(caption("mnuRotateScale"), "Complete Rotate-Scale");
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    form->menuItem("mnuRotateScale")->trigger();
    EXPECT_EQ(dialogs.expectAllAnswered(), "");
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].title, " Scale with Rotate Message Box ");
    EXPECT_TRUE(
        logHas("Rotate-Scale Feature 1 in gons.shp   Angle = 90.   ScaleX = 100. %   ScaleY = 100. % \r\n"))
        << view::MessageLogText();
    // Vertex 3 was (20, 10). A quarter turn about (10, 10) takes it to (10, 20), within the
    // rounding of sine and cosine.
    EXPECT_NEAR(part(layer, 1).Points[3].X, 10, 1e-9);
    EXPECT_NEAR(part(layer, 1).Points[3].Y, 20, 1e-9);
    EXPECT_EQ(view::MapViewState.EditVertexState[2][0].Kind, 0);
    ASSERT_EQ(steps().size(), 1u);
    // Asks only that the line begins with these words: rfind with position 0 can find them at the
    // start or not at all.
    EXPECT_EQ(steps()[0].redo.rfind("Rotate Vertex", 0), 0u);
}

TEST_F(EditMenuTest, TheMoveWindowsOpenForTheTargetWhateverRunsElsewhereAndStopEditClosesThem) {
    const long layer = squares();
    const long other = makeLayer("lines", "PolyLine", {{{0, 50}, {10, 50}}});
    target(layer, 4, 0, 1);
    openMenu(true);
    // Only the target's layer counts: a function running on another layer leaves the command free.
    model::SetLayerBusy(other, true, "Build");
    form->menuItem("mnuMoveDistance")->trigger();
    EXPECT_TRUE(editing::MoveFormOpen);
    EXPECT_EQ(editing::MoveMode, 1);
    // The pointer is kept because the next command has to change this same window; its title is
    // read again through it after Move to X,Y.
    QWidget* move = form->ToolWindowInstances["frmMove"];
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->windowTitle().toStdString(), "Move Distance Feature 4 in squares.shp");
    form->menuItem("mnuMoveToXY")->trigger(); // the open window takes the new mode
    EXPECT_EQ(editing::MoveMode, 2);
    EXPECT_EQ(move->windowTitle().toStdString(), "Move to X,Y Feature 4 in squares.shp");
    model::SetLayerBusy(other, false, "");

    form->menuItem("mnuStopEdit")->trigger();
    EXPECT_FALSE(editing::MoveFormOpen);
    EXPECT_FALSE(move->isVisible());

    // Stop Edit has cleared the target, so it is set again before the second round, in which the
    // target's own layer is the busy one and the command has to refuse.
    target(layer, 4, 0, 1);
    openMenu(true);
    model::SetLayerBusy(layer, true, "Build");
    form->menuItem("mnuMoveToXY")->trigger();
    model::SetLayerBusy(layer, false, "");
    EXPECT_FALSE(editing::MoveFormOpen);
    EXPECT_TRUE(logHas(" *** Move to XY Feature 4 in layer squares.shp has been canceled *** "));

    form->menuItem("mnuMoveSettings")->trigger();
    EXPECT_TRUE(view::MoveSettingsOpen);
    form->menuItem("mnuRotateAngle")->trigger();
    EXPECT_TRUE(editing::RotateFormOpen);
    EXPECT_EQ(form->ToolWindowInstances["frmRotateAngle"]->windowTitle().toStdString(),
              "Rotate-Scale Feature 4 in squares.shp");
}

TEST_F(EditMenuTest, CombinePolylineJoinsTheLineEndingAtTheVertexAndUndoes) {
    // The two lines share the point (10, 0), the end of the first and the start of the second.
    const long layer = makeLayer("lines", "PolyLine", {{{0, 0}, {10, 0}}, {{10, 0}, {20, 5}}});
    const std::string before = bits(layer);
    editFeatureAt(px(5, 0));
    move(px(10, 0));
    ASSERT_EQ(view::MapViewState.ViewRecord.ViewAction, 15);
    form->popupMenu = [](QMenu* menu) { emit menu->aboutToShow(); };
    click(px(10, 0), {}, Qt::RightButton);
    EXPECT_EQ(caption("mnuCombineFeatures"), "Combine Polyline");
    ASSERT_TRUE(form->menuItem("mnuCombineFeatures")->isEnabled());
    form->menuItem("mnuCombineFeatures")->trigger();
    // At the shared point either line may have been picked, so the test takes the one the menu
    // went by. With the records 1 and 2, 3 - f is the other one.
    const long f = view::MapViewState.EditMenuTarget.Feature, other = 3 - f;
    EXPECT_TRUE(logHas("Combine Features " + std::to_string(f) + " and " + std::to_string(other) +
                       " in layer lines.shp\r\n"));
    EXPECT_TRUE(model::IsFeatureDeleted(layer, other));
    // Two points from each line with the shared one kept once: 2 + 2 - 1 = 3.
    EXPECT_EQ(part(layer, f).NumPoints, 3);
    ASSERT_EQ(steps().size(), 1u);
    EXPECT_EQ(steps()[0].undo,
              "UnCombine Feature " + quoted(layer) + " " + std::to_string(f) + " " + std::to_string(other));
    form->menuItem("mnuUndo")->trigger();
    EXPECT_EQ(savedBits(layer), before);
}

TEST_F(EditMenuTest, CombinePolygonTakesTwoClicksOnTheSharedEdgeAndUndoes) {
    // The squares have the edge from (10, 0) to (10, 10) in common. The two right clicks below go
    // to its two ends, one to start the combine and one to complete it.
    const long layer = makeLayer("gons", "Polygon", {square(0, 0), square(10, 0)});
    const std::string before = savedBits(layer);
    form->popupMenu = [](QMenu* menu) { emit menu->aboutToShow(); };
    editFeatureAt(px(5, 5));
    ASSERT_EQ(view::MapViewState.EditTarget.Feature, 1);
    move(px(10, 0));
    click(px(10, 0), {}, Qt::RightButton);
    EXPECT_EQ(caption("mnuCombineFeatures"), "Start Combining Polygon");
    form->menuItem("mnuCombineFeatures")->trigger();
    EXPECT_EQ(view::MapViewState.EditVertexState[1][0].Kind, 1);
    // The first command only marks where the shared edge begins; the features are joined, and the
    // one step recorded, with the second.
    EXPECT_TRUE(steps().empty());

    move(px(10, 10));
    click(px(10, 10), {}, Qt::RightButton);
    EXPECT_EQ(caption("mnuCombineFeatures"), "Complete Combining Polygon");
    form->menuItem("mnuCombineFeatures")->trigger();
    EXPECT_TRUE(logHas("Combine Features 1 and 2 in layer gons.shp\r\n"));
    EXPECT_TRUE(model::IsFeatureDeleted(layer, 2));
    EXPECT_EQ(view::MapViewState.EditVertexState[1][0].Kind, 0);
    ASSERT_EQ(steps().size(), 1u);
    EXPECT_EQ(steps()[0].undo, "UnCombine Feature " + quoted(layer) + " 1 2");
    // Saved before the Undo, so that the Redo at the end can be held against the result of the
    // first run.
    const std::string combined = savedBits(layer);
    form->menuItem("mnuUndo")->trigger();
    EXPECT_EQ(savedBits(layer), before);
    form->menuItem("mnuRedo")->trigger();
    EXPECT_EQ(savedBits(layer), combined);
}

} // namespace
} // namespace mainwindow_testing
