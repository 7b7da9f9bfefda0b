// What a command does to a feature being drawn: menu and toolbar commands (and Save Layer of the
// table and Edit Feature windows) given while the create tool has a feature open leave only the
// clicked vertices in the layer's files (read back by pyshp),
// and the drawing goes on afterwards; a drawn polygon ring is saved closed (GDAL reads it without a
// warning) and runs as its place in the feature asks (a part drawn inside is a hole); Save Project As into a
// folder that cannot be written keeps the project it had; the exit question names what a Yes saves, and Yes,
// No and Cancel each do what they say.
#include "canvas_editing_fixture.h"

#include "model/file_services.h"
#include "model/path_services.h"
#include "tables/frmEditFeature.h"
#include "tables/frmTable.h"
#include "view/message_log.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace mainwindow_testing {
namespace {

using platform::DialogKind;
using platform::DialogReply;
using platform::MessageResult;

using Points = std::vector<view::PointXY>;

class DrawingInProgressTest : public CanvasEditingFixture {
protected:
    // A line layer with one feature, saved, the only layer selected in the list.
    void roads(const std::string& name = "roads") {
        layer = makeLayer(name, "PolyLine", {{{0, 0}, {100, 100}}});
        model::SaveLayerCmd(layer);
        model::ProjectModified = false;
        placePixels();
        form->LayerList->SetSelected(static_cast<int>(layer), true);
    }
    // Two vertices clicked, the pointer moved on (the rubber vertex follows it there).
    void drawTwoVertices() {
        tool(12);
        click(a);
        click(b);
        move(pointer);
        ASSERT_EQ(part(layer, 2).NumPoints, 3);
    }
    QAction* item(const char* name) const { return form->menuItem(name); }
    // A menu item is enabled as its menu opens.
    void trigger(QAction* action) {
        ASSERT_TRUE(action);
        for (QObject* o : action->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(o)) emit menu->aboutToShow();
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
    }
    // A fresh window and fresh dialogs for the next case of a table.
    void restart() {
        TearDown();
        dialogs = platform::ScriptedDialogs{};
        SetUp();
    }

    // Each shape of the saved file as its points, read by pyshp; exact (repr round-trips).
    std::vector<Points> saved(const std::string& shp) {
        const std::string script = temp.file("points.py");
        testing_support::writeFileText(script, "import shapefile, sys\n"
                                               "for s in shapefile.Reader(sys.argv[1]).shapes():\n"
                                               "    print(' '.join(repr(v) for p in s.points for v in p))\n");
        std::istringstream lines(
            testing_support::runCommand("/usr/bin/python3 " + script + " '" + shp + "'"));
        std::vector<Points> out;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            Points points;
            for (double x, y; words >> x >> y;)
                points.push_back({x, y});
            out.push_back(points);
        }
        return out;
    }
    static Points mapPoints(std::initializer_list<QPoint> pixels) {
        Points out;
        for (QPoint p : pixels)
            out.push_back(mapAt(p));
        return out;
    }
    static std::string text(const Points& points) {
        std::string out;
        for (const view::PointXY& p : points)
            out += "(" + num(p.X) + " " + num(p.Y) + ")";
        return out;
    }
    std::string savedText(long feature) { return savedText(model::LayerTable[layer].Path, feature); }
    std::string savedText(const std::string& shp, long feature) {
        const std::vector<Points> shapes = saved(shp);
        if (static_cast<long>(shapes.size()) < feature) return "no feature " + std::to_string(feature);
        return text(shapes[static_cast<std::size_t>(feature - 1)]);
    }
    static std::string fileBytes(const std::string& path) {
        const std::vector<std::uint8_t> bytes = testing_support::readFileBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }

    long layer = 0;
    int round = 0;
    // The clicked pixels, the pointer's last place and the pixel that continues the drawing; set once
    // the view shows the layer.
    QPoint a, b, pointer, d;
    void placePixels() {
        a = px(20, 30);
        b = px(60, 40);
        pointer = px(90, 90);
        d = px(70, 80);
    }
};

// ---- Commands given during a drawing ---------------------------------------------------------------

void closeModalSoon() {
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
}

TEST_F(DrawingInProgressTest, EveryCommandDuringADrawingLeavesOnlyTheClickedVerticesAndTheDrawingGoesOn) {
    struct Command {
        const char* name;
        std::function<void()> run; // its dialogs answered beforehand
        bool saves;                // it writes the layer itself; otherwise the test saves it afterwards
    };
    const Command commands[] = {
        {"Layers > Save Layer", [this] { trigger(item("mnuSaveLayer")); }, true},
        {"layer toolbar Save Map",
         [this] {
             dialogs.reply(DialogReply::saveFile(temp.file("map" + std::to_string(round) + ".qvx")));
             trigger(form->LayerToolbarButtons[3]);
         },
         true},
        {"File > Save Project As",
         [this] {
             dialogs.reply(DialogReply::saveFile(temp.file("other" + std::to_string(round) + ".qvx")));
             trigger(item("mnuSaveAs"));
         },
         true},
        {"layer toolbar Undo, Redo",
         [this] {
             trigger(form->LayerToolbarButtons[10]);
             trigger(form->LayerToolbarButtons[11]);
         },
         false},
        {"Edit > Undo, Redo",
         [this] {
             trigger(item("mnuUndo"));
             trigger(item("mnuRedo"));
         },
         false},
        {"View > Custom Scale",
         [this] {
             closeModalSoon();
             trigger(item("mnuMapScaleCustom"));
         },
         false},
        {"map toolbar Full Extent", [this] { trigger(form->MapToolbarButtons[1]); }, false},
        {"table window Save Layer",
         [this] {
             form->OpenAttributeTable(layer, 0);
             auto* table =
                 qobject_cast<tables::frmTable*>(form->TableWindows[static_cast<std::size_t>(layer)].data());
             ASSERT_NE(table, nullptr);
             table->mnuSaveLayer_Click();
         },
         true},
        {"Edit Feature Save Layer",
         [this] {
             tables::frmEditFeature::OpenEditFeature(layer, 1, form.get());
             tables::frmEditFeature::instance(form.get())->mnuSaveLayer_Click();
         },
         true},
    };
    // The rubber vertex follows the pointer, or an earlier command (a zoom) has taken it off already.
    for (const bool rubberTakenOff : {false, true}) {
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(c.name) + (rubberTakenOff ? ", rubber vertex taken off" : ""));
            restart();
            roads("roads" + std::to_string(++round));
            drawTwoVertices();
            if (rubberTakenOff) trigger(form->MapToolbarButtons[1]);
            c.run();
            if (!c.saves) model::SaveLayerCmd(layer);
            EXPECT_EQ(savedText(2), text(mapPoints({a, b})));
            EXPECT_TRUE(view::MapViewState.MapMouseState.DrawingOpen);

            // The drawing goes on from the clicked vertices.
            move(d);
            click(d);
            doubleClick(d);
            model::SaveLayerCmd(layer);
            EXPECT_EQ(savedText(2), text(mapPoints({a, b, d})));
            EXPECT_EQ(dialogs.expectAllAnswered(), "");
        }
    }
}

TEST_F(DrawingInProgressTest, CtrlSSavesTheClickedVerticesAndCtrlAAddsALayerFromTheLayerList) {
    roads();
    form->show();
    QApplication::setActiveWindow(form.get());
    drawTwoVertices();
    QTest::keyClick(canvas(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(savedText(2), text(mapPoints({a, b})));

    form->LayerList->setFocus();
    dialogs.reply(DialogReply::cancelled(DialogKind::OpenFile));
    QTest::keyClick(form->LayerList, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].title, "Add Layer");
}

TEST_F(DrawingInProgressTest, CustomScaleNeedsALayer) {
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    form->mnuMapScaleCustom_Click();
    QApplication::processEvents();
    EXPECT_FALSE(shown);
}

// ---- Polygon rings -------------------------------------------------------------------------------

TEST_F(DrawingInProgressTest, ADrawnPolygonIsSavedWithAClosedRingAndOneUndoTakesTheLastClickWithTheClosure) {
    layer = makeLayer("parcels", "Polygon", {{{0, 0}, {0, 100}, {100, 100}, {0, 0}}});
    placePixels();
    const QPoint p1 = px(10, 10), p2 = px(10, 50), p3 = px(50, 50), p4 = px(50, 10);
    tool(12);
    for (QPoint p : {p1, p2, p3, p4})
        click(p);
    move(pointer);
    form->mnuFinishDrawing_Click();
    const Points ring = mapPoints({p1, p2, p3, p4, p1});
    model::SaveLayerCmd(layer);
    EXPECT_EQ(savedText(2), text(ring));
    int rc = -1;
    const std::string info =
        testing_support::runCommand("ogrinfo -ro -al '" + model::LayerTable[layer].Path + "' 2>&1", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(info.find("Non closed ring"), std::string::npos) << info;
    EXPECT_NE(info.find("POLYGON (("), std::string::npos) << info;

    // The closing vertex joins the last click's step: the first Undo takes p4 off with it, a
    // change the map shows (the closing vertex alone would not).
    ASSERT_EQ(steps().size(), 4u);
    view::UndoEdit();
    EXPECT_EQ(part(layer, 2).NumPoints, 3);
    EXPECT_EQ(text({{vertex(layer, 2, 2).X, vertex(layer, 2, 2).Y}}), text(mapPoints({p3})));
    view::UndoEdit();
    EXPECT_EQ(part(layer, 2).NumPoints, 2);
    view::RedoEdit();
    view::RedoEdit();
    model::SaveLayerCmd(layer);
    EXPECT_EQ(savedText(2), text(ring));
}

// A part added to a polygon through the Edit menu, four clicks and Finish Drawing, then Layers >
// Save Layer: drawn inside the polygon (either way round) it is saved as a hole, drawn beside it as
// a second outer ring; pyshp and shapely read a valid polygon.
TEST_F(DrawingInProgressTest, APartDrawnInsideAPolygonIsSavedAsItsHoleAndOneBesideItAsAnOuterRing) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> clicks;
        const char* shapely; // type, valid, polygons, holes
        bool turned;
    } cases[] = {
        {"inside, clockwise", {{30, 30}, {30, 60}, {60, 60}, {60, 30}}, "Polygon True 1 1", true},
        {"inside, counterclockwise", {{30, 30}, {60, 30}, {60, 60}, {30, 60}}, "Polygon True 1 1", false},
        {"beside, counterclockwise",
         {{130, 30}, {160, 30}, {160, 60}, {130, 60}},
         "MultiPolygon True 2 0",
         true},
    };
    const std::string script = temp.file("rings.py");
    testing_support::writeFileText(
        script, "import shapefile, sys\nfrom shapely.geometry import shape\n"
                "g = shape(shapefile.Reader(sys.argv[1]).shape(0))\n"
                "polygons = list(g.geoms) if g.geom_type == 'MultiPolygon' else [g]\n"
                "print(g.geom_type, g.is_valid, len(polygons), sum(len(p.interiors) for p in polygons))\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (round++ > 0) restart();
        // A second feature far east keeps the place beside the first one in view.
        layer = makeLayer("parcels" + std::to_string(round), "Polygon",
                          {{{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}},
                           {{200, 0}, {200, 10}, {210, 10}, {210, 0}, {200, 0}}});
        placePixels();
        editFeatureAt(px(50, 50));
        trigger(item("mnuContinueDrawingNewPart"));
        for (auto [x, y] : c.clicks) {
            move(px(x, y));
            click(px(x, y));
        }
        move(pointer);
        const std::size_t before = steps().size();
        item("mnuFinishDrawing")->trigger();
        ASSERT_EQ(part(layer, 1, 1).NumPoints, 5);
        form->LayerList->SetSelected(static_cast<int>(layer), true);
        trigger(item("mnuSaveLayer"));
        EXPECT_EQ(testing_support::runCommand("/usr/bin/python3 " + script + " '" +
                                              model::LayerTable[layer].Path + "'"),
                  std::string(c.shapely) + "\n");
        // The closing vertex and the turn (when the ring was drawn the other way) join the last
        // click's step; one Undo takes back that click with both, and Redo gives the same ring.
        ASSERT_EQ(steps().size(), before);
        const view::UndoStep& last = view::MapViewState.UndoList.Steps.at(before);
        ASSERT_EQ(last.RedoTail.size(), c.turned ? 2u : 1u);
        if (c.turned) {
            EXPECT_EQ(last.RedoTail.back(), "Invert Part " + quoted(layer) + " 1 1");
        }
        const std::string saved = bits(layer);
        view::UndoEdit();
        EXPECT_EQ(part(layer, 1, 1).NumPoints, 3);
        view::RedoEdit();
        EXPECT_EQ(bits(layer), saved);
    }
}

// ---- Save Project As -----------------------------------------------------------------------------

TEST_F(DrawingInProgressTest, SaveProjectAsIntoAFolderThatCannotBeWrittenKeepsTheProjectItHad) {
    roads();
    const std::string project = temp.file("kept.qvx");
    dialogs.reply(DialogReply::saveFile(project));
    trigger(item("mnuSave"));
    ASSERT_EQ(model::GetProjectPath(), project);
    const QString caption = form->windowTitle();
    ASSERT_TRUE(caption.endsWith("kept.qvx"));

    dialogs.reply(DialogReply::saveFile(temp.file("no such folder/moved.qvx")));
    trigger(item("mnuSaveAs"));
    EXPECT_EQ(model::GetProjectPath(), project);
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_TRUE(model::ProjectModified);
    const std::string log = view::MessageLogText();
    EXPECT_NE(log.find(" *** Save Project has been canceled *** "), std::string::npos) << log;
    EXPECT_EQ(log.find("Save Project As"), std::string::npos) << log;

    // The next Save writes the project that exists.
    trigger(item("mnuSave"));
    EXPECT_FALSE(model::ProjectModified);
    EXPECT_EQ(model::GetProjectPath(), project);
    EXPECT_EQ(dialogs.expectAllAnswered(), "");
}

// ---- The exit question ---------------------------------------------------------------------------

TEST_F(DrawingInProgressTest, TheExitQuestionNamesTheEditedLayerAndTheProjectAndEachAnswerDoesWhatItSays) {
    for (const MessageResult answer : {MessageResult::Yes, MessageResult::No, MessageResult::Cancel}) {
        SCOPED_TRACE(static_cast<int>(answer));
        restart();
        roads("roads" + std::to_string(++round));
        const std::string shp = model::LayerTable[layer].Path;
        const std::string before = fileBytes(shp) + fileBytes(model::ChangeFileExt(shp, "dbf"));
        drawTwoVertices();

        dialogs.reply(DialogReply::button(answer));
        const std::string project = temp.file("roads map" + std::to_string(round) + ".qvx");
        if (answer == MessageResult::Yes) dialogs.reply(DialogReply::saveFile(project));
        trigger(item("mnuExit"));
        ASSERT_GE(dialogs.calls().size(), 1u);
        EXPECT_EQ(dialogs.calls()[0].title, " Close Project Message Box ");
        EXPECT_EQ(dialogs.calls()[0].buttons, platform::MessageButtons::YesNoCancel);
        EXPECT_EQ(dialogs.calls()[0].text, "  Would you like to save the changes in layer roads" +
                                               std::to_string(round) + ".shp to roads" +
                                               std::to_string(round) + ".shp and to a new project ?   \r\n");
        EXPECT_EQ(dialogs.expectAllAnswered(), "");

        const std::string after = fileBytes(shp) + fileBytes(model::ChangeFileExt(shp, "dbf"));
        if (answer == MessageResult::Cancel) {
            EXPECT_FALSE(form->Unloaded());
            EXPECT_EQ(model::LayerCount, 1);
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_TRUE(form->Unloaded());
        if (answer == MessageResult::No) {
            EXPECT_EQ(after, before);
            continue;
        }
        // Yes: the project and the layer are written; GDAL reads the drawn line as clicked.
        EXPECT_TRUE(model::FileExists(project));
        const std::string info = testing_support::runCommand("ogrinfo -ro -al -q '" + shp + "' 2>&1");
        EXPECT_NE(info.find("LINESTRING (" + std::string()), std::string::npos) << info;
        EXPECT_EQ(savedText(shp, 2), text(mapPoints({a, b})));
    }
}

} // namespace
} // namespace mainwindow_testing
