// The editing tools on the canvas driven by mouse scripts: the lines each edit records, Undo and
// Redo of them through the interpreter (the saved files read back by pyshp, bit for bit), the
// modifier keys and the move settings, the create tool with its points, circles, image footprints
// and mask records, the drawing popup and Finish Drawing.
#include "canvas_editing_fixture.h"

#include "analysis/polygon_rings.h"
#include "editing/frmMoveSettings.h"
#include "editing/move_engine.h"
#include "mainwindow/canvas_tools.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "platform/vb_runtime.h"
#include "tables/tool_window_flags.h"
#include "view/message_log.h"
#include "view/snapping.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRadioButton>
#include <cstring>

namespace mainwindow_testing {
namespace {

// Adds to the fixture the two-square scene and the cleanup of the move engine's state. A typical
// test builds layers, picks a tool, plays a mouse script, then compares vertex bytes and recorded
// command lines, often with an undo and redo at the end. The order matters: makeLayer zooms to the
// full extent and empties the undo list, so pixels are worked out after the last layer is made and
// steps() counts the test's own edits. The first layer made is the active one, which the create
// tool draws in.
class CanvasEditingTest : public CanvasEditingFixture {
protected:
    void TearDown() override {
        // The move state lives in the editing namespace rather than in the window, so it would
        // carry over into the next test. It is cleared before the base class tears its part down.
        editing::ClearMoveState();
        CanvasEditingFixture::TearDown();
    }
    // Two squares side by side sharing the edge x = 10: A (layer 1) and B (layer 2).
    void twoSquares() {
        // Vertices count from 0 and the fifth closes the ring. The shared corner (10, 10) is
        // vertex 2 here and vertex 1 in square B, which is why the expected command lines name
        // different vertex numbers for one corner.
        a = makeLayer("squareA", "Polygon", {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}});
        b = makeLayer("squareB", "Polygon", {{{10, 0}, {10, 10}, {20, 10}, {20, 0}, {10, 0}}});
    }
    static bool logHas(const std::string& text) {
        // Searches the whole log text, so a match may come from an earlier message than the last
        // one.
        return view::MessageLogText().find(text) != std::string::npos;
    }
    void undo() { view::UndoEdit(); }
    void redo() { view::RedoEdit(); }
    // Layer numbers as makeLayer returns them, counted from 1; 0 means the test has not made that
    // layer.
    long a = 0, b = 0;
};

// ---- Edit tool ----------------------------------------------------------------------------------

TEST_F(CanvasEditingTest, ShiftVertexDragMovesTheSharedVertexOfBothLayersAndReplaysExactly) {
    twoSquares();
    const std::string before = bits(a) + bits(b);
    // The click that picks the target is itself a press and release at one pixel. It records
    // nothing, so the drag below is step one.
    editFeatureAt(px(5, 5));
    ASSERT_EQ(view::MapViewState.EditTarget.Layer, a);
    // px rounds to a whole pixel, so the vertex can't land on 10.7, 11.3 exactly. The expected
    // position is taken back from the pixel with mapAt, which allows the exact comparisons below.
    const QPoint to = px(10.7, 11.3);
    drag(px(10, 10), to, Qt::ShiftModifier);
    const view::PointXY p = mapAt(to);
    EXPECT_EQ(vertex(a, 1, 2).X, p.X);
    EXPECT_EQ(vertex(a, 1, 2).Y, p.Y);
    EXPECT_EQ(vertex(b, 1, 1).X, p.X);
    EXPECT_EQ(vertex(b, 1, 1).Y, p.Y);
    // One group per gathered vertex, entry 0 (the edit target) not among them; a trailing blank.
    const std::string at = num(p.X) + " " + num(p.Y);
    ASSERT_EQ(steps().size(), 1u);
    // After the path come feature 1, part 0, the vertex number and the new point. The last two
    // numbers are the modifier and the move scope: across these tests the modifier reads 0 for no
    // key, 1 for Shift, 2 for Ctrl and 4 for Alt.
    EXPECT_EQ(steps()[0].redo, "MoveTo Vertex " + quoted(a) + " 1 0 2 " + at + " 1 0 MoveTo Vertex " +
                                   quoted(b) + " 1 0 1 " + at + " 1 0 ");
    // The undo line holds the old absolute position, not an offset, so both vertices return to
    // exactly 10 10.
    EXPECT_EQ(steps()[0].undo, "MoveTo Vertex " + quoted(a) + " 1 0 2 10 10 1 0 MoveTo Vertex " + quoted(b) +
                                   " 1 0 1 10 10 1 0 ");

    const std::string moved = bits(a) + bits(b);
    undo();
    EXPECT_EQ(bits(a) + bits(b), before);
    redo();
    // The redone geometry is read from the saved file, while moved was taken from memory before
    // the undo. One comparison thus covers both the replay and the writing of the file.
    EXPECT_EQ(savedBits(a) + savedBits(b), moved);
}

TEST_F(CanvasEditingTest, FeatureDragRecordsTheMoveLenPairAndReplaysExactly) {
    twoSquares();
    view::SetMoveScope(2); // recorded as it stands; without Ctrl the feature moves
    editFeatureAt(px(5, 5));
    const std::string before = bits(a);
    // (4, 4) lies inside the square, away from its edges and corners, so the drag takes hold of
    // the feature and not of a vertex or segment.
    const QPoint from = px(4, 4), to = px(6.5, 2.25);
    drag(from, to);
    const view::PointXY p = mapAt(from), q = mapAt(to);
    // Vertex 1 starts at (0, 10), so its new x is the bare pointer shift and its new y is 10 plus
    // the shift. The shift is a difference of two map points, hence a tolerance here instead of an
    // exact match.
    EXPECT_NEAR(vertex(a, 1, 1).X, q.X - p.X, 1e-12);
    EXPECT_NEAR(vertex(a, 1, 1).Y, 10 + q.Y - p.Y, 1e-12);
    const std::string head = "MoveLen Vertex " + quoted(a) + " 1 0 ";
    ASSERT_EQ(steps().size(), 1u);
    // MoveLen names no vertex; it gives a start and an end point, and undo is the same line with
    // the two swapped. The closing 0 2 is no modifier key and scope 2, which is written although
    // the scope had no part in this drag.
    EXPECT_EQ(steps()[0],
              (Step{head + num(p.X) + " " + num(p.Y) + " " + num(q.X) + " " + num(q.Y) + " 0 2",
                    head + num(q.X) + " " + num(q.Y) + " " + num(p.X) + " " + num(p.Y) + " 0 2"}));
    const std::string moved = bits(a);
    undo();
    // The undo applies a shift, yet the bytes must match the original, not merely come close.
    EXPECT_EQ(bits(a), before);
    redo();
    EXPECT_EQ(savedBits(a), moved);
}

TEST_F(CanvasEditingTest, AReleaseAtThePressPixelRecordsNothingButAnAltGuideCommits) {
    // The slanted top edge from (0, 10) to (10, 12) gives the Alt guide something to straighten.
    // In a true square the corner would already be right-angled and the Alt click would move
    // nothing.
    a = makeLayer("quad", "Polygon", {{{0, 0}, {0, 10}, {10, 12}, {10, 0}, {0, 0}}});
    const std::string before = bits(a);
    struct Case {
        const char* what;
        double x, y;
        // The ViewAction expected from hovering: 13 inside the feature, 14 over a segment, 15 over
        // a vertex.
        int mode;
    } cases[] = {{"inside", 5, 5, 13}, {"segment", 10, 6, 14}, {"vertex", 10, 12, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editFeatureAt(px(5, 5));
        // The hover comes before the click because it sets the ViewAction checked on the next
        // line.
        move(px(c.x, c.y));
        EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, c.mode);
        click(px(c.x, c.y));
        EXPECT_TRUE(steps().empty());
        EXPECT_EQ(bits(a), before);
    }
    // Alt squares the corner at vertex 1: vertex 2 turns about it onto the horizontal y = 10.
    editFeatureAt(px(5, 5));
    click(px(10, 12), Qt::AltModifier);
    ASSERT_EQ(steps().size(), 1u);
    EXPECT_NEAR(vertex(a, 1, 2).Y, 10, 1e-9);
    // The turn keeps the length of the edge: from (0, 10) to (10, 12) is hypot(10, 2), about
    // 10.198, so the vertex ends near (10.198, 10).
    EXPECT_NEAR(vertex(a, 1, 2).X, std::hypot(10, 2), 1e-9);
    EXPECT_EQ(steps()[0].redo, "MoveTo Vertex " + quoted(a) + " 1 0 2 " + num(vertex(a, 1, 2).X) + " " +
                                   num(vertex(a, 1, 2).Y) + " 4 0 ");
}

TEST_F(CanvasEditingTest, CtrlVertexDragWithScopeThisFeatureMovesTheWholeFeatureOntoThePointer) {
    twoSquares();
    view::SetMoveScope(2);
    editFeatureAt(px(5, 5));
    const QPoint to = px(12.3, 14.1);
    drag(px(10, 10), to, Qt::ControlModifier);
    const view::PointXY p = mapAt(to);
    // The grabbed vertex takes the pointer's map point itself, so it matches exactly. The other
    // vertices are shifted by the same distance and are compared with a tolerance.
    EXPECT_EQ(vertex(a, 1, 2).X, p.X);
    EXPECT_EQ(vertex(a, 1, 2).Y, p.Y);
    // Vertex 0 started at (0, 0), ten units left of and below the grabbed corner, and must keep
    // that offset.
    EXPECT_NEAR(vertex(a, 1, 0).X, p.X - 10, 1e-12);
    EXPECT_NEAR(vertex(a, 1, 0).Y, p.Y - 10, 1e-12);
    EXPECT_EQ(vertex(b, 1, 1).X, 10); // not gathered without Shift
    ASSERT_EQ(steps().size(), 1u);
    // One group for the grabbed vertex is enough, although the whole feature moved: the closing 2
    // 2 stands for Ctrl and scope 2, from which the replay moves the rest.
    EXPECT_EQ(steps()[0].redo,
              "MoveTo Vertex " + quoted(a) + " 1 0 2 " + num(p.X) + " " + num(p.Y) + " 2 2 ");
    undo();
    // On undo the grabbed vertex is set to its recorded 10 exactly, while vertex 0 follows by a
    // shift and may differ in the last digits.
    EXPECT_NEAR(vertex(a, 1, 0).X, 0, 1e-12);
    EXPECT_EQ(vertex(a, 1, 2).X, 10);
}

TEST_F(CanvasEditingTest, CtrlFeatureDragAtThisVertexTicksThisPartInTheOpenMoveSettings) {
    twoSquares();
    editing::frmMoveSettings settings;
    settings.show();
    // The drag below is expected to change a radio button in this window, so the test stops here
    // unless the open flag is set.
    ASSERT_TRUE(view::MoveSettingsOpen);
    editFeatureAt(px(5, 5));
    const QPoint from = px(5, 5), to = px(7, 6);
    drag(from, to, Qt::ControlModifier);
    // The drag changes both the button and the stored setting; checking both shows that the window
    // and the setting agree.
    EXPECT_TRUE(settings.findChild<QRadioButton*>("movSetOpt(1)")->isChecked());
    EXPECT_EQ(view::MoveScopeSetting, 1);
    // The line records This Part, which its replay moves; This Vertex would move nothing.
    ASSERT_EQ(steps().size(), 1u);
    // The last four characters are the modifier 2 for Ctrl and the scope 1.
    EXPECT_EQ(steps()[0].redo.substr(steps()[0].redo.size() - 4), " 2 1");
    const std::string moved = bits(a);
    undo();
    EXPECT_NEAR(vertex(a, 1, 0).X, 0, 1e-12);
    redo();
    EXPECT_EQ(bits(a), moved);
    settings.close();
}

TEST_F(CanvasEditingTest, CtrlScopesThreeAndFiveKeepTheSelectionsTheirReplayNeeds) {
    struct Case {
        int scope;
        // Layer numbers in the order the step lists them. Scope 3 keeps the two squares that meet
        // at the dragged corner; scope 5 also keeps layer 3, whose point at (50, 50) is nowhere
        // near it.
        std::vector<long> kept;
    } cases[] = {{3, {1, 2}}, {5, {1, 2, 3}}};
    twoSquares();
    const long far = makeLayer("far", "Point", {{{50, 50}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope);
        // Empties the list so that this pass's drag is again step 1. The squares are not put back,
        // so the second pass starts from where the first one left them.
        view::InitUndoList();
        view::SetMoveScope(c.scope);
        editFeatureAt(px(5, 5));
        drag(px(10, 10), px(10.5, 10.5), Qt::ShiftModifier | Qt::ControlModifier);
        ASSERT_EQ(steps().size(), 1u);
        // Recorded steps start at index 1, as in steps().
        const view::UndoStep& step = view::MapViewState.UndoList.Steps[1];
        std::vector<long> kept;
        for (const view::UndoLayerSelection& sel : step.LayerSelections)
            if (sel.Layer != 0) kept.push_back(sel.Layer);
        EXPECT_EQ(kept, c.kept);
    }
    (void)far;
}

TEST_F(CanvasEditingTest, DragsMoveAndRecordNothingWhileTheMoveWindowIsOpen) {
    twoSquares();
    editFeatureAt(px(5, 5));
    const std::string before = bits(a) + bits(b);
    // Set after the target is picked, so the drags meet a valid edit target and the flag alone
    // must stop them. The flag stands in for the window, which is never created.
    editing::MoveFormOpen = true;
    drag(px(10, 10), px(12, 12), Qt::ShiftModifier);
    // The first drag takes hold of a vertex, this one of the inside, so both kinds of move are
    // covered.
    drag(px(4, 4), px(6, 6));
    EXPECT_EQ(bits(a) + bits(b), before);
    EXPECT_TRUE(steps().empty());
}

TEST_F(CanvasEditingTest, ShiftDoubleClickOnASegmentInsertsTheVertexOnTheOtherLayersVertex) {
    a = makeLayer("square", "Polygon", {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}});
    // The offset is in pixels, not map units, so the pin stays close enough to the edge for the
    // pointer to count as on the segment at this zoom.
    const double off = 1.2 * view::MapViewState.UnitsPerPixel; // a pixel or so beside the edge
    const long pin = makeLayer("pin", "Point", {{{4.25, 10 + off}}});
    editFeatureAt(px(5, 5));
    const QPoint at = px(4.25, 10 + off);
    move(at);
    ASSERT_EQ(view::MapViewState.ViewRecord.ViewAction, 14);
    click(at, Qt::ShiftModifier);
    doubleClick(at, Qt::ShiftModifier);
    // The square had 5 points with the closing one. The new point sits between (0, 10), vertex 1,
    // and (10, 10), so it takes index 2 and the later ones move up.
    ASSERT_EQ(part(a, 1).NumPoints, 6);
    // Exactly the pin's coordinates and not those of the pointer, which was rounded to a pixel:
    // this is what shows that Shift snapped.
    EXPECT_EQ(vertex(a, 1, 2).X, 4.25);
    EXPECT_EQ(vertex(a, 1, 2).Y, 10 + off);
    // The pointer has not moved, but a vertex now lies under it, so the action changes from
    // segment to vertex.
    EXPECT_EQ(view::MapViewState.ViewRecord.ViewAction, 15);
    ASSERT_EQ(steps().size(), 1u);
    // The click before the double-click adds no step. Undo needs the index alone, while redo
    // carries the snapped point with all its digits.
    EXPECT_EQ(steps()[0], (Step{"Insert Vertex " + quoted(a) + " 1 0 2 4.25 " + num(10 + off),
                                "Delete Vertex " + quoted(a) + " 1 0 2"}));
    EXPECT_TRUE(
        logHas("Insert Vertex 4.25 , " + platform::GeneralNumberText(10 + off) + " in layer square.shp"));
    const std::string inserted = bits(a);
    undo();
    EXPECT_EQ(part(a, 1).NumPoints, 5);
    redo();
    EXPECT_EQ(savedBits(a), inserted);
    (void)pin;
}

// ---- Create tool --------------------------------------------------------------------------------

TEST_F(CanvasEditingTest, DrawnPolylineRecordsEachFixedVertexAndFinishesAsTheEditTarget) {
    // The existing line is feature 1, so the drawn one becomes feature 2. Its extent of 0 to 100
    // also keeps the points used below inside the view.
    a = makeLayer("roads", "PolyLine", {{{0, 0}, {100, 100}}});
    tool(12);
    const QPoint p1 = px(20, 30), p2 = px(90, 95), beyond = px(99, 99);
    click(p1);
    move(beyond);
    ASSERT_EQ(part(a, 2).NumPoints, 2); // the rubber vertex follows the pointer
    EXPECT_EQ(vertex(a, 2, 1).X, mapAt(beyond).X);
    click(p2);
    // Double-clicking where the last vertex was just fixed ends the line without adding a third
    // point.
    doubleClick(p2);
    const view::PointXY m1 = mapAt(p1), m2 = mapAt(p2);
    ASSERT_EQ(part(a, 2).NumPoints, 2);
    EXPECT_EQ(vertex(a, 2, 1).X, m2.X);
    ASSERT_EQ(steps().size(), 2u);
    // An ADD line names no vertex, as the point goes to the end of the part; the matching undo
    // names the index it got, here 0. The two blanks before the coordinates are part of the
    // compared text.
    EXPECT_EQ(steps()[0], (Step{"ADD Vertex " + quoted(a) + " 2 0  " + num(m1.X) + " " + num(m1.Y),
                                "Delete Vertex " + quoted(a) + " 2 0 0"}));
    EXPECT_EQ(steps()[1], (Step{"ADD Vertex " + quoted(a) + " 2 0  " + num(m2.X) + " " + num(m2.Y),
                                "Delete Vertex " + quoted(a) + " 2 0 1"}));
    const view::MapViewStateRecord& s = view::MapViewState;
    EXPECT_FALSE(s.MapMouseState.DrawingOpen);
    EXPECT_EQ(s.EditTarget.Layer, a);
    EXPECT_EQ(s.EditTarget.Feature, 2);
    const model::ShpFileHeader& box = model::LayerTable[a].Shape.ShpHeader;
    EXPECT_LE(box.Xmin, m1.X);
    EXPECT_GE(box.Ymax, m2.Y);

    const std::string drawn = bits(a);
    undo();
    undo();
    // The second undo takes away the last remaining vertex, after which the feature counts as
    // deleted.
    EXPECT_TRUE(model::IsFeatureDeleted(a, 2));
    redo();
    redo();
    EXPECT_EQ(savedBits(a), drawn);
}

TEST_F(CanvasEditingTest, AToolChangeOrAnArrowKeyTakesTheRubberVertexOffAndDrawingResumes) {
    a = makeLayer("parcels", "Polygon", {{{0, 0}, {0, 100}, {100, 100}, {0, 0}}});
    tool(12);
    click(px(10, 10));
    move(px(50, 20));
    ASSERT_EQ(part(a, 2).NumPoints, 2);
    tool(2);
    EXPECT_EQ(part(a, 2).NumPoints, 1); // the stored part ends at the clicked point
    EXPECT_TRUE(view::MapViewState.MapMouseState.DrawingOpen);
    // Returning to the tool and moving adds the rubber vertex again to the same unfinished part,
    // with no new click needed.
    tool(12);
    move(px(50, 20));
    EXPECT_EQ(part(a, 2).NumPoints, 2);

    // A key release is sent without a press before it, since the release alone must take the
    // rubber vertex off.
    QKeyEvent left(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(canvas(), &left);
    EXPECT_EQ(part(a, 2).NumPoints, 1);
    EXPECT_TRUE(view::MapViewState.MapMouseState.DrawingOpen);
    move(px(60, 70));
    click(px(60, 70));
    doubleClick(px(60, 70));
    ASSERT_EQ(part(a, 2).NumPoints, 3); // the ring closes on its first vertex
    // The tolerance of one map unit allows for rounding the clicks to whole pixels.
    EXPECT_NEAR(vertex(a, 2, 0).X, 10, 1);
    EXPECT_NEAR(vertex(a, 2, 1).Y, 70, 1);
    EXPECT_EQ(vertex(a, 2, 2).X, vertex(a, 2, 0).X);
    EXPECT_EQ(vertex(a, 2, 2).Y, vertex(a, 2, 0).Y);
    EXPECT_EQ(steps().size(), 2u); // the closing vertex joins the second click's step
}

TEST_F(CanvasEditingTest, APointLayerCompletesInOneClick) {
    a = makeLayer("wells", "Point", {{{0, 0}}, {{10, 10}}});
    tool(12);
    // Press and release are sent apart to show that the point is complete on the press; the
    // release must not add another.
    press(px(3, 4));
    const view::MapViewStateRecord& s = view::MapViewState;
    EXPECT_FALSE(s.MapMouseState.DrawingOpen);
    EXPECT_EQ(s.EditTarget.Feature, 3);
    release(px(3, 4));
    EXPECT_EQ(model::LayerTable[a].Shape.FeatureCount, 3);
    EXPECT_EQ(part(a, 3).NumPoints, 1);
    EXPECT_EQ(vertex(a, 3, 0).X, mapAt(px(3, 4)).X);
    ASSERT_EQ(steps().size(), 1u);
    EXPECT_EQ(steps()[0].undo, "Delete Vertex " + quoted(a) + " 3 0 0");
}

TEST_F(CanvasEditingTest, CircleModeDrawsARingThroughTheSecondClickAsOneUndoStep) {
    // Made before the marks so that it is the active layer, the one the circle is drawn in.
    a = makeLayer("rings", "Polygon", {{{-20, -20}, {-20, 20}, {20, 20}, {-20, -20}}});
    makeLayer("marks", "Point", {{{0, 0}}, {{3, 4}}});
    QAction* circle = form->menuItem("mnuAddNewCircleActiveLayer");
    tool(12);
    form->mnuAddNewCircleActiveLayer_Click();
    EXPECT_EQ(circle->text(), "Cancel Drawing Circle in Active Layer");
    // Shift snaps both clicks onto the marks, so the centre and the rim are exact.
    click(px(0, 0), Qt::ShiftModifier);
    move(px(3, 4));
    click(px(3, 4), Qt::ShiftModifier);

    ASSERT_EQ(model::LayerTable[a].Shape.FeatureCount, 2);
    const model::ShpPart& ring = part(a, 2);
    // Vertices 0 to 72: the ring starts at the rim click (3, 4) and ends there again, which makes
    // 72 sides.
    ASSERT_EQ(ring.NumPoints, 73);
    for (long v = 0; v < ring.NumPoints; ++v)
        EXPECT_NEAR(std::hypot(vertex(a, 2, v).X, vertex(a, 2, v).Y), 5, 1e-12) << v;
    EXPECT_NEAR(vertex(a, 2, 0).X, 3, 1e-12);
    EXPECT_NEAR(vertex(a, 2, 72).Y, 4, 1e-12);
    EXPECT_LT(analysis::RingSignedArea2(ring), 0) << "a polygon of its own runs clockwise";
    // The circle is recorded as a whole feature, not vertex by vertex. Undo marks the feature
    // deleted and redo brings it back, so its points need not be in the command text.
    EXPECT_EQ(steps(), (std::vector<Step>{
                           {"UNDelete Feature " + quoted(a) + " 2", "Delete Feature " + quoted(a) + " 2"}}));
    EXPECT_TRUE(logHas("Drawing Circle in Active Layer with Raduies = 5"));
    EXPECT_FALSE(view::MapViewState.MapMouseState.DrawingOpen);
    // The circle mode lasts for one circle: after the second click it is off and the menu text is
    // back to Start.
    EXPECT_FALSE(view::MapViewState.MapMouseState.DrawingCommands);
    EXPECT_EQ(circle->text(), "Start Drawing Circle in Active Layer");
    undo();
    EXPECT_TRUE(model::IsFeatureDeleted(a, 2));
    redo();
    EXPECT_FALSE(model::IsFeatureDeleted(a, 2));
}

TEST_F(CanvasEditingTest, AMaskRecordTakesTwoClicksAndItsNewRecordValues) {
    a = makeLayer("layout", "MaskLayout", {});
    ASSERT_EQ(model::LayerTable[a].Shape.WorkShapeType, 100);
    tool(12);
    // Pixels are given directly because the layer has no features whose extent could place map
    // points in the view.
    click(QPoint(100, 100));
    EXPECT_TRUE(view::MapViewState.MapMouseState.DrawingOpen);
    move(QPoint(300, 200));
    // The second click completes the record with no double-click, and each of the two clicks
    // leaves a step.
    click(QPoint(300, 200));
    EXPECT_FALSE(view::MapViewState.MapMouseState.DrawingOpen);
    EXPECT_EQ(part(a, 1).NumPoints, 2);
    EXPECT_EQ(steps().size(), 2u);
    // Records count from 0 and features from 1, so feature 1 has record 0. GetDbfFieldText takes
    // no record number, so the record is read first.
    model::ReadDbfRecord(a, 0);
    EXPECT_EQ(platform::TrimBlanks(model::GetDbfFieldText(a, model::FindFieldIndex(a, "Visible"))), "Y");
    EXPECT_EQ(platform::TrimBlanks(model::GetDbfFieldText(a, model::FindFieldIndex(a, "Shape"))), "POLYLINE");
}

TEST_F(CanvasEditingTest, AnImageFootprintTakesTwoClicksAndWritesItsControlPoint) {
    // The picture is copied into the test's folder, so what the drawing writes does not touch the
    // shared test data.
    form->AddShape(temp.copyIn(testing_support::testDataDir() / "raster" / "stars-geomatrix.tif"), false);
    a = model::LayerCount;
    ASSERT_EQ(model::LayerTable[a].LoadState, model::LayerImageLoaded) << view::MessageLogText();
    // The layer does not come from makeLayer, so the active layer, the zoom and the empty undo
    // list are set up by hand. The list is cleared last, just before the edits.
    model::ActiveLayer = a;
    view::ZoomFullExtent();
    view::InitUndoList();
    // The number the new feature will get, one past the existing count; its table record is then n
    // - 1.
    const long n = model::LayerTable[a].Shape.FeatureCount + 1;
    tool(12);
    const QPoint p1(200, 150), p2(420, 330);
    click(p1);
    EXPECT_TRUE(view::MapViewState.MapMouseState.DrawingOpen);
    move(p2);
    click(p2);
    EXPECT_FALSE(view::MapViewState.MapMouseState.DrawingOpen);
    ASSERT_EQ(model::LayerTable[a].Shape.FeatureCount, n);
    const view::PointXY m1 = mapAt(p1), m2 = mapAt(p2);
    EXPECT_EQ(steps().size(), 2u);
    std::vector<std::string> fields;
    model::ReadDbfRecord(a, n - 1);
    for (int k = 1; k <= 5; ++k)
        fields.push_back(platform::TrimBlanks(model::GetDbfFieldText(a, k)));
    // The first five fields are the feature number, then x and y of the first click and x and y of
    // the second, as GeneralNumberText writes them.
    EXPECT_EQ(fields,
              (std::vector<std::string>{std::to_string(n), platform::GeneralNumberText(m1.X),
                                        platform::GeneralNumberText(m1.Y), platform::GeneralNumberText(m2.X),
                                        platform::GeneralNumberText(m2.Y)}));
    EXPECT_NEAR(vertex(a, n, 0).X, m1.X, 1e-9);
    EXPECT_NEAR(vertex(a, n, 1).Y, m2.Y, 1e-9);
}

// ---- Finish Drawing and the drawing popup --------------------------------------------------------

TEST_F(CanvasEditingTest, FinishDrawingChangesNothingWithoutADrawingOrOnImageAndMaskFeatures) {
    a = makeLayer("roads", "PolyLine", {{{0, 0}, {100, 100}}});
    tool(12);
    click(px(20, 30));
    move(px(40, 50));
    view::MapMouseStateRecord& mouse = view::MapViewState.MapMouseState;
    view::PickHit& c = view::MapViewState.CreateTarget;
    // Taken with the rubber vertex still on the line, so a finish that wrongly went ahead would
    // show as a missing point.
    const std::string before = bits(a);
    struct Case {
        const char* what;
        bool open;
        int type;
    } cases[] = {{"nothing drawn", false, 3}, {"image", true, 99}, {"mask layout", true, 100}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The drawing is real, but its state is overwritten to imitate each case. In the first the
        // target is still a polyline and only the closed flag can stop the finish; in the others
        // the flag is on and the type must stop it.
        mouse.DrawingOpen = k.open ? -1 : 0;
        c.ShapeType = k.type;
        form->mnuFinishDrawing_Click();
        EXPECT_EQ(bits(a), before);
        EXPECT_EQ(mouse.DrawingOpen != 0, k.open);
    }
}

TEST_F(CanvasEditingTest, TheDrawingPopupShowsItsItemsOnlyWhilePoppedUpAndFinishingEndsTheCircleMode) {
    a = makeLayer("roads", "PolyLine", {{{0, 0}, {100, 100}}});
    std::vector<std::string> shown;
    // Replaces showing the menu with a recorder, so no popup waits for a user. The items are read
    // inside the call because their visibility holds only while the menu is up.
    form->popupMenu = [&](QMenu* menu) {
        std::string line = menu->objectName().toStdString();
        for (const char* name : {"mnuFinishDrawing", "mnuAddNewCircleActiveLayer",
                                 "mnuAddNewVertexEditingPart", "mnuAddNewPartEditingFeature"}) {
            QAction* item = form->menuItem(name);
            // Two characters per item: v for visible and e for enabled, with a dash for not. So v-
            // is an item shown but greyed out.
            line += std::string(" ") + (item->isVisible() ? "v" : "-") + (item->isEnabled() ? "e" : "-");
        }
        shown.push_back(line);
    };
    tool(12);
    click(px(20, 30), {}, Qt::RightButton); // not drawing: only the circle mode can start
    form->mnuAddNewCircleActiveLayer_Click();
    click(px(20, 30));
    move(px(40, 50));
    click(px(40, 50), {}, Qt::RightButton); // drawing: finish, and cancel the circle mode
    // Between the two popups just the first item changes, from greyed to enabled, because a
    // drawing has begun. The vertex and part items stay greyed in both.
    EXPECT_EQ(shown, (std::vector<std::string>{"mnuView v- ve v- v-", "mnuView ve ve v- v-"}));
    EXPECT_FALSE(form->menuItem("mnuFinishDrawing")->isVisible());

    form->menuItem("mnuFinishDrawing")->trigger();
    EXPECT_FALSE(view::MapViewState.MapMouseState.DrawingOpen);
    EXPECT_EQ(form->menuItem("mnuAddNewCircleActiveLayer")->text(), "Start Drawing Circle in Active Layer");
    // Finishing takes the rubber vertex off and leaves the one clicked point. No circle is made
    // from it, yet the feature still becomes the edit target.
    EXPECT_EQ(part(a, 2).NumPoints, 1);
    EXPECT_EQ(view::MapViewState.EditTarget.Feature, 2);
}

// ---- Screenshot ---------------------------------------------------------------------------------

// A vertex being dragged: the feature in its new shape with its vertex marks on the overlay, the
// map picture under it unchanged. Saved for review; on an X server (the Xvfb run) under its own name.
TEST_F(CanvasEditingTest, CanvasScreenshotOfAVertexBeingDragged) {
    twoSquares();
    form->show();
    editFeatureAt(px(5, 5));
    // Kept from before the press, to show later that the drag left the map picture alone.
    const QImage map = canvas()->image();
    press(px(10, 10), Qt::ShiftModifier);
    move(px(12.5, 7.5), Qt::LeftButton, Qt::ShiftModifier);
    // Lets pending paint events run, so the grab shows the state in the middle of the drag.
    QApplication::processEvents();
    const QPixmap shot = form->grab();
    // shownImage includes the overlay and image does not, so the two differ while a vertex is
    // being dragged.
    EXPECT_NE(canvas()->shownImage(), canvas()->image());
    EXPECT_EQ(canvas()->image(), map);
    QDir().mkpath("screenshots");
    const bool x11 = QGuiApplication::platformName() == "xcb";
    EXPECT_TRUE(
        shot.save(x11 ? "screenshots/canvas_vertex_drag_xvfb.png" : "screenshots/canvas_vertex_drag.png"));
    release(px(12.5, 7.5), Qt::ShiftModifier);
    // The button was held through the whole script, and the gesture ends as a single step.
    EXPECT_EQ(steps().size(), 1u);
}

} // namespace
} // namespace mainwindow_testing
