// An edit undone and redone through the Edit menu leaves the same set on disk wherever a Save Layer
// falls between the steps: every record's shape and deletion mark, and GDAL's feature count, read
// back in other processes. And a drawing tool that the user did not ask to extend a feature starts a
// new one, whatever Divide, Combine, Undo, Redo and Stop Edit did before. On real layers (the North
// Carolina counties, the storm tracks).
#include "canvas_editing_fixture.h"

#include "editing/feature_split.h"
#include "editing/frmDivideGon.h"
#include "model/feature_access.h"
#include "model/layer_set_save.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "view/drawing_pass.h"
#include "view/picking.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <filesystem>

namespace mainwindow_testing {
namespace {

namespace fs = std::filesystem;

class EditReplaySaveTest : public CanvasEditingFixture {
protected:
    // A fresh copy of the set in a folder of its own, opened as the next layer.
    long openCopy(const std::string& fixture, int run) {
        const fs::path from = testing_support::testDataDir() / "shp" / fixture;
        const fs::path folder = fs::path(temp.path()) / ("run" + std::to_string(run));
        fs::create_directories(folder);
        for (const char* ext : {".shp", ".shx", ".dbf", ".prj"}) {
            const fs::path source = fs::path(from).replace_extension(ext);
            if (fs::exists(source))
                fs::copy_file(source, folder / source.filename(), fs::copy_options::overwrite_existing);
        }
        // The copies of earlier runs lie under the new one: hidden, so that the canvas picks this one.
        for (long k = 1; k <= model::LayerCount; ++k)
            model::LayerTable[k].Visible = false;
        form->AddShape((folder / from.filename()).string(), false);
        view::ZoomFullExtent();
        view::InitUndoList();
        return model::LayerCount;
    }
    // EditTarget on vertex v of part 0 of feature f, as the pointer over it leaves it.
    static void target(long layer, long f, long v) {
        view::PickHit& t = view::MapViewState.EditTarget;
        const model::ShpPart& pt = part(layer, f, 0);
        t.Kind = view::HitVertex;
        t.Layer = static_cast<std::int32_t>(layer);
        t.ShapeType = static_cast<std::int32_t>(model::LayerTable[layer].Shape.Features[f].ShapeType);
        t.Feature = static_cast<std::int32_t>(f), t.Part = 0;
        t.Vertex = static_cast<std::int32_t>(v);
        t.X = pt.Points[static_cast<std::size_t>(v)].X;
        t.Y = pt.Points[static_cast<std::size_t>(v)].Y;
        view::MapViewState.ViewRecord.ViewAction = 15;
    }
    // The window shown around (x, y), half wide enough for a few pixels between a county's vertices.
    static void zoomAround(double x, double y, double half = 1e-5) {
        view::ViewRecord& v = view::MapViewState.ViewRecord;
        v.TargetXMin = x - half, v.TargetXMax = x + half;
        v.TargetYMin = y - half, v.TargetYMax = y + half;
        view::RedrawToWindow();
    }
    // The vertex v of feature f's first part, on the canvas.
    static QPoint at(long layer, long f, long v) {
        const model::ShpPoint& p = part(layer, f, 0).Points[static_cast<std::size_t>(v)];
        return px(p.X, p.Y);
    }
    // A point a few pixels to the right of the edge from vertex v to v + 1 (inside an outer ring,
    // which runs clockwise), at its middle.
    static QPoint insideEdge(long layer, long f, long v) {
        const QPoint a = at(layer, f, v), b = at(layer, f, v + 1);
        const QPoint middle = (a + b) / 2, along = b - a;
        const double length = std::hypot(along.x(), along.y());
        // Screen y runs down: the right of (dx, dy) is (-dy, dx).
        return middle + QPoint(static_cast<int>(std::lround(-along.y() * 6 / length)),
                               static_cast<int>(std::lround(along.x() * 6 / length)));
    }
    // The Edit menu opened as the canvas popup, then its item chosen.
    void choose(const char* item) {
        view::MapViewState.MapMouseState.PopupFromCanvas = -1;
        emit form->mnuEdit->aboutToShow();
        QAction* a = form->menuItem(item);
        ASSERT_TRUE(a->isEnabled()) << item;
        a->trigger();
    }
    // The set as other programs read it: each record's deletion mark, shape type and points (pyshp and
    // the raw table), and GDAL's feature count.
    std::string onDisk(long layer) {
        const std::string path = model::LayerTable[layer].Path;
        const std::string script = temp.file("records.py");
        testing_support::writeFileText(
            script, "import shapefile, struct, sys\n"
                    "r = shapefile.Reader(sys.argv[1])\n"
                    "d = open(sys.argv[1][:-4] + '.dbf', 'rb').read()\n"
                    "head = struct.unpack('<H', d[8:10])[0]; size = struct.unpack('<H', d[10:12])[0]\n"
                    "for i, s in enumerate(r.shapes()):\n"
                    "    mark = chr(d[head + i * size])\n"
                    "    print(i + 1, repr(mark), s.shapeType, list(s.parts),\n"
                    "          ''.join(struct.pack('<dd', x, y).hex() for x, y in s.points))\n");
        const std::string listed =
            testing_support::runCommand("ogrinfo -ro -al -q '" + path + "' | grep -c '^OGRFeature'");
        return testing_support::runCommand("/usr/bin/python3 " + script + " '" + path + "'") + "GDAL lists " +
               listed;
    }

    struct Kind {
        const char* name;
        const char* fixture;
        std::function<void(long)> edit;
        int added;   // features GDAL counts beyond the original after the edit
        long edited; // the record the edit changes (0: another layer than the counties)
    };
    // The edit kinds of the counties and the storm tracks, each made from the Edit menu or the canvas.
    std::vector<Kind> editKinds() {
        const auto dividePolygon = [this](long layer) {
            // The first chord of county 3 from its vertex 0 that lies inside it.
            const long n = part(layer, 3, 0).NumPoints;
            long to = 2;
            while (to < n - 2 && !editing::DivideFeatureAtVertexRefusal(layer, 3, 0, 0, to).empty())
                ++to;
            ASSERT_LT(to, n - 2);
            target(layer, 3, 0);
            choose("mnuDivideFeature");
            target(layer, 3, to);
            choose("mnuDivideFeature");
        };
        return {
            {"divide a county", "nc/nc.shp", dividePolygon, 1, 3},
            {"divide a storm track", "storms/storms_xyz.shp",
             [this](long layer) {
                 target(layer, 2, 2);
                 choose("mnuDivideFeature");
             },
             1, 0},
            {"delete a county", "nc/nc.shp",
             [this](long layer) {
                 target(layer, 5, 0);
                 choose("mnuDeleteFeature");
             },
             -1, 5},
            {"delete a vertex", "nc/nc.shp",
             [this](long layer) {
                 target(layer, 7, 2);
                 choose("mnuDeleteVertex");
             },
             0, 7},
            {"combine two counties", "nc/nc.shp",
             [this](long layer) {
                 // County 5 and a neighbour, joined on an edge they share: the edit tool on county 5, then
                 // the edge's two ends clicked on the canvas (each seen close up, one vertex a pixel).
                 const model::ShpPart& a = part(layer, 5, 0);
                 const auto shares = [&](long f, const model::ShpPoint& p, const model::ShpPoint& q) {
                     const model::ShpPart& b = part(layer, f, 0);
                     for (long w = 0; w + 1 < b.NumPoints; ++w) {
                         const auto& u = b.Points[static_cast<std::size_t>(w)];
                         const auto& t = b.Points[static_cast<std::size_t>(w + 1)];
                         if ((u == p && t == q) || (u == q && t == p)) return true;
                     }
                     return false;
                 };
                 long v = -1;
                 for (long w = 0; v < 0 && w + 1 < a.NumPoints; ++w)
                     for (long f = 1; f <= model::LayerTable[layer].Shape.FeatureCount; ++f)
                         if (f != 5 && shares(f, a.Points[static_cast<std::size_t>(w)],
                                              a.Points[static_cast<std::size_t>(w + 1)])) {
                             v = w;
                             break;
                         }
                 ASSERT_GE(v, 0);
                 form->popupMenu = [](QMenu* menu) { emit menu->aboutToShow(); };
                 const model::ShpPoint first = a.Points[static_cast<std::size_t>(v)];
                 zoomAround(first.X, first.Y);
                 editFeatureAt(insideEdge(layer, 5, v));
                 ASSERT_EQ(view::MapViewState.EditTarget.Feature, 5);
                 for (const long end : {v, v + 1}) {
                     const model::ShpPoint p = part(layer, 5, 0).Points[static_cast<std::size_t>(end)];
                     zoomAround(p.X, p.Y);
                     move(at(layer, 5, end));
                     click(at(layer, 5, end), {}, Qt::RightButton);
                     form->menuItem("mnuCombineFeatures")->trigger();
                 }
                 ASSERT_EQ(steps().size(), 1u) << view::MessageLogText();
             },
             -1, 5},
            {"add a vertex to a county", "nc/nc.shp",
             [this](long layer) {
                 // The middle of county 7's first edge, under the pointer, and Insert Vertex.
                 const model::ShpPart& a = part(layer, 7, 0);
                 const model::ShpPoint p = a.Points[0], q = a.Points[1];
                 zoomAround((p.X + q.X) / 2, (p.Y + q.Y) / 2);
                 editFeatureAt(insideEdge(layer, 7, 0));
                 ASSERT_EQ(view::MapViewState.EditTarget.Feature, 7);
                 const long before = a.NumPoints;
                 move((at(layer, 7, 0) + at(layer, 7, 1)) / 2);
                 ASSERT_EQ(view::MapViewState.ViewRecord.ViewAction, 14);
                 choose("mnuInsertVertex");
                 ASSERT_EQ(part(layer, 7, 0).NumPoints, before + 1);
                 ASSERT_EQ(steps().size(), 1u) << view::MessageLogText();
             },
             0, 7},
            {"move a county", "nc/nc.shp",
             [this](long layer) {
                 // The county under the middle of county 5's box, dragged by the edit tool.
                 const auto& f = model::LayerTable[layer].Shape.Features[5];
                 const QPoint at = px((f.Xmin + f.Xmax) / 2, (f.Ymin + f.Ymax) / 2);
                 editFeatureAt(at);
                 move(at);
                 drag(at, at + QPoint(25, 10));
                 ASSERT_EQ(steps().size(), 1u) << view::MessageLogText();
             },
             0, 5},
        };
    }
};

// Each edit kind, then Undo, Redo, Undo, Redo from the Edit menu, with a Save Layer after none or one
// of the five steps, and a Save Layer at the end: the set on disk is the same record for record. A
// Redo after a save fills a record the save wrote as deleted; its row is live again.
TEST_F(EditReplaySaveTest, ASaveAnywhereBetweenTheStepsLeavesTheSetTheStepsLeaveWithout) {
    ASSERT_TRUE(testing_support::haveTool("ogrinfo"));
    const std::vector<Kind> kinds = editKinds();
    int run = 0;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        std::string expected;
        long original = 0;
        // -1: no save between the steps.
        for (int saveAfter = -1; saveAfter < 5; ++saveAfter) {
            SCOPED_TRACE("save after step " + std::to_string(saveAfter));
            const long layer = openCopy(k.fixture, run++);
            if (original == 0) original = model::LayerTable[layer].Shape.FeatureCount;
            for (int step = 0; step < 5; ++step) {
                if (step == 0)
                    k.edit(layer);
                else
                    form->menuItem(step % 2 == 1 ? "mnuUndo" : "mnuRedo")->trigger();
                if (step == saveAfter) {
                    model::SaveLayerCmd(layer);
                    ASSERT_FALSE(model::LayerTable[layer].Shape.ShapesModified) << view::MessageLogText();
                }
            }
            model::SaveLayerCmd(layer);
            const std::string now = onDisk(layer);
            if (saveAfter == -1) {
                expected = now;
                EXPECT_NE(now.find("GDAL lists " + std::to_string(original + k.added) + "\n"),
                          std::string::npos)
                    << now;
            } else {
                EXPECT_EQ(now, expected);
            }
        }
    }
}

// The newcomer's day: a square drawn (finished by a double click, by Finish Drawing, or left by
// choosing the edit tool), divided on its diagonal, its pieces combined or not, two Undo and two Redo,
// Stop Edit, Save Layer (here also a save between Undo and Redo); then a second square drawn: it is a
// new feature, the first square's pieces are as the edits left them, and no stored ring holds one
// vertex twice in a row.
TEST_F(EditReplaySaveTest, ASquareDrawnAfterDivideCombineUndoAndRedoIsANewFeature) {
    struct Case {
        const char* finish; // "double click", "Finish Drawing" or "edit tool"
        bool combine;
    } cases[] = {{"double click", true},
                 {"Finish Drawing", true},
                 {"edit tool", true},
                 {"double click", false},
                 {"edit tool", false}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.finish) + (c.combine ? ", combined" : ", divided only"));
        if (round++ > 0) {
            TearDown();
            SetUp();
        }
        const std::string how = c.finish;
        const long layer = makeLayer("parcels", "Polygon", {{{0, 0}, {0, 100}, {100, 100}, {0, 0}}});
        form->popupMenu = [](QMenu* menu) { emit menu->aboutToShow(); };
        const auto drawSquare = [&](double x0, double y0) {
            tool(12);
            for (const auto& [x, y] : std::initializer_list<std::pair<double, double>>{
                     {x0, y0}, {x0, y0 + 30}, {x0 + 30, y0 + 30}, {x0 + 30, y0}})
                click(px(x, y));
            move(px(x0 + 10, y0 + 10));
            if (how == "double click") doubleClick(px(x0 + 30, y0));
            if (how == "Finish Drawing") form->mnuFinishDrawing_Click();
            if (how == "edit tool") tool(11);
        };
        drawSquare(60, 10);
        const long square = 2;
        ASSERT_EQ(model::LayerTable[layer].Shape.FeatureCount, square);

        // Divide on the diagonal: the edit tool on the square, then its two opposite corners.
        editFeatureAt(px(75, 25));
        ASSERT_EQ(view::MapViewState.EditTarget.Feature, square);
        const model::ShpPart& ring = part(layer, square);
        long a = -1, b = -1;
        for (long v = 0; v < ring.NumPoints; ++v) {
            const auto& p = ring.Points[static_cast<std::size_t>(v)];
            if (p.X < 65 && p.Y < 15 && a < 0) a = v;
            if (p.X > 85 && p.Y > 35) b = v;
        }
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        target(layer, square, a);
        choose("mnuDivideFeature");
        target(layer, square, b);
        choose("mnuDivideFeature");
        ASSERT_EQ(model::LayerTable[layer].Shape.FeatureCount, 3);
        std::size_t edits = steps().size();

        if (c.combine) {
            // The two pieces joined on their shared edge, its two ends clicked on the canvas.
            editFeatureAt(px(85, 15));
            for (const QPoint end : {px(60, 10), px(90, 40)}) {
                move(end);
                click(end, {}, Qt::RightButton);
                form->menuItem("mnuCombineFeatures")->trigger();
            }
            ASSERT_EQ(steps().size(), ++edits) << view::MessageLogText();
            form->menuItem("mnuUndo")->trigger();
        }
        form->menuItem("mnuUndo")->trigger();
        model::SaveLayerCmd(layer);
        form->menuItem("mnuRedo")->trigger();
        if (c.combine) form->menuItem("mnuRedo")->trigger();
        const std::string edited = bits(layer);
        editFeatureAt(px(75, 25));
        form->menuItem("mnuStopEdit")->trigger();
        model::SaveLayerCmd(layer);

        drawSquare(60, 60);
        const long count = model::LayerTable[layer].Shape.FeatureCount;
        ASSERT_EQ(count, 4) << "the second square is a new feature";
        EXPECT_EQ(part(layer, count).NumPoints, how == "edit tool" ? 4 : 5);
        EXPECT_EQ(bits(layer).substr(0, edited.size()), edited) << "the first square is as the edits left it";
        for (long f = 1; f <= count; ++f) {
            if (model::IsFeatureDeleted(layer, f)) continue;
            const model::ShpPart& p = part(layer, f);
            for (long v = 1; v < p.NumPoints; ++v)
                EXPECT_FALSE(
                    p.Points[static_cast<std::size_t>(v)].X == p.Points[static_cast<std::size_t>(v - 1)].X &&
                    p.Points[static_cast<std::size_t>(v)].Y == p.Points[static_cast<std::size_t>(v - 1)].Y)
                    << "feature " << f << " vertex " << v << " repeats the one before";
        }
        model::SaveLayerCmd(layer);
        const std::string disk = onDisk(layer);
        EXPECT_NE(disk.find(c.combine ? "GDAL lists 3\n" : "GDAL lists 4\n"), std::string::npos) << disk;
    }
}

// Each edit of a county, then Divide Polygons On run from its window with a line across that county
// (or across another one): the run records no step, and a step recorded on a county that the run
// then cut is never replayed onto its pieces. Undo and Redo leave the layer as the run left it, and
// so does the set saved and read by other programs. A step whose records the run left alone (a
// county deleted, or cut elsewhere) still fits: Undo takes the edit back and Redo makes it again.
TEST_F(EditReplaySaveTest, AStepIsNeverReplayedOntoPiecesARunCut) {
    ASSERT_TRUE(testing_support::haveTool("ogrinfo"));
    // One record's points, bit for bit.
    const auto record = [](long layer, long f) {
        std::string out;
        const model::ShpFeature& g = model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(f)];
        out += std::to_string(g.ShapeType) + ":";
        for (long p = 0; p < g.NumParts; ++p)
            for (long v = 0; v < part(layer, f, p).NumPoints; ++v)
                out += hex(part(layer, f, p).Points[static_cast<std::size_t>(v)].X) +
                       hex(part(layer, f, p).Points[static_cast<std::size_t>(v)].Y);
        return out;
    };
    int run = 100;
    int cutSteps = 0, keptSteps = 0;
    for (const Kind& k : editKinds()) {
        if (k.edited == 0) continue;
        for (const bool across : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (across ? ", cut across it" : ", cut elsewhere"));
            // One map of the counties and the line: each window's combos list them alone.
            if (run++ > 100) {
                TearDown();
                SetUp();
            }
            const long counties = openCopy(k.fixture, run);
            // A line across the county's box (or across county 40's, far from the edits), a box wide
            // on each side, so that a moved county is still crossed.
            const model::ShpFeature& f =
                model::LayerTable[counties].Shape.Features[static_cast<std::size_t>(across ? k.edited : 40)];
            const double y = (f.Ymin + f.Ymax) / 2, w = f.Xmax - f.Xmin;
            const long cuts =
                makeLayer("cut" + std::to_string(run), "PolyLine", {{{f.Xmin - w, y}, {f.Xmax + w, y}}});
            model::LayerTable[cuts].Visible = false;
            view::RedrawToWindow();
            model::SelectFeature(cuts, 1);

            k.edit(counties);
            ASSERT_EQ(steps().size(), 1u) << view::MessageLogText();
            // The records the step names: the edited one, and a divide's new piece.
            std::vector<long> named{k.edited};
            if (k.added > 0) named.push_back(model::LayerTable[counties].Shape.FeatureCount);
            std::vector<std::string> before;
            for (long r : named)
                before.push_back(record(counties, r));
            const std::string edited = bits(counties);
            QPointer<editing::frmDivideGon> window = new editing::frmDivideGon(nullptr);
            window->FrmcmbLyr->setCurrentIndex(static_cast<int>(counties));
            window->tocmbLyr->setCurrentIndex(static_cast<int>(cuts));
            window->Cmd[1]->click();
            delete window;
            const std::string divided = bits(counties);
            ASSERT_TRUE(divided != edited) << view::MessageLogText();
            bool cut = false;
            for (std::size_t i = 0; i < named.size(); ++i)
                cut = cut || record(counties, named[i]) != before[i];

            if (cut) {
                ++cutSteps;
                EXPECT_TRUE(steps().empty());
                for (const char* item : {"mnuUndo", "mnuRedo", "mnuUndo"}) {
                    if (form->menuItem(item)->isEnabled()) form->menuItem(item)->trigger();
                    EXPECT_TRUE(bits(counties) == divided) << item;
                }
                model::SaveLayerCmd(counties);
                const long live = std::count(divided.begin(), divided.end(), '\n');
                EXPECT_NE(onDisk(counties).find("GDAL lists " + std::to_string(live) + "\n"),
                          std::string::npos);
            } else {
                ++keptSteps;
                ASSERT_EQ(steps().size(), 1u);
                form->menuItem("mnuUndo")->trigger();
                EXPECT_TRUE(bits(counties) != divided);
                for (std::size_t i = 0; i < named.size(); ++i)
                    if (k.added <= 0 || i == 0) EXPECT_TRUE(record(counties, named[i]) != before[i]);
                form->menuItem("mnuRedo")->trigger();
                EXPECT_TRUE(bits(counties) == divided);
            }
        }
    }
    // Both ways were met: steps cut and dropped, steps kept and replayed.
    EXPECT_GE(cutSteps, 4);
    EXPECT_GE(keptSteps, 5);
}

// A county divided from the Edit menu, joined again on the canvas: the edit tool on one piece, then
// the cut's two ends clicked, in either order. One piece holds the cut as the edge from its last
// distinct vertex to vertex 0; from either piece the join is offered and gives the county back (its
// vertices and its area), and Undo brings the two pieces back. Then two pieces of a polygon that
// crosses itself, whose union is no single polygon: the join is refused with the reason in the log and
// nothing changes, and no step is left for Undo.
TEST_F(EditReplaySaveTest, ACountyDividedIsJoinedAgainFromEitherPieceAtEitherEndOfTheCut) {
    // A part's distinct vertices, as a sorted list.
    const auto vertices = [](const model::ShpPart& p) {
        std::vector<std::pair<double, double>> out;
        for (long v = 0; v + 1 < p.NumPoints; ++v)
            out.emplace_back(p.Points[static_cast<std::size_t>(v)].X,
                             p.Points[static_cast<std::size_t>(v)].Y);
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto area = [](const model::ShpPart& p) {
        double twice = 0;
        for (long v = 0; v + 1 < p.NumPoints; ++v) {
            const auto& a = p.Points[static_cast<std::size_t>(v)];
            const auto& b = p.Points[static_cast<std::size_t>(v + 1)];
            twice += a.X * b.Y - b.X * a.Y;
        }
        return std::abs(twice) / 2;
    };
    // A point well inside ring (the grid point of its box farthest from every edge), on the canvas.
    const auto inside = [](const model::ShpPart& ring) {
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (long v = 0; v < ring.NumPoints; ++v) {
            const auto& p = ring.Points[static_cast<std::size_t>(v)];
            minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
        }
        double bestX = 0, bestY = 0, best = -1;
        for (int i = 1; i < 40; ++i)
            for (int j = 1; j < 40; ++j) {
                const double x = minX + (maxX - minX) * i / 40, y = minY + (maxY - minY) * j / 40;
                bool in = false;
                double nearest = 1e300;
                for (long v = 0; v + 1 < ring.NumPoints; ++v) {
                    const auto& a = ring.Points[static_cast<std::size_t>(v)];
                    const auto& b = ring.Points[static_cast<std::size_t>(v + 1)];
                    if ((a.Y > y) != (b.Y > y) && x < a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y)) in = !in;
                    const double dx = b.X - a.X, dy = b.Y - a.Y;
                    const double t =
                        std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                    nearest = std::min(nearest, std::hypot(a.X + t * dx - x, a.Y + t * dy - y));
                }
                if (in && nearest > best) best = nearest, bestX = x, bestY = y;
            }
        return std::pair<double, double>{bestX, bestY};
    };
    int run = 200, closingEdgeJoins = 0;
    for (const bool fromNewPiece : {false, true})
        for (const bool farEndFirst : {false, true}) {
            SCOPED_TRACE(
                std::string(fromNewPiece ? "from the new piece" : "from the piece that kept the record") +
                (farEndFirst ? ", far end first" : ", vertex 0 first"));
            if (run++ > 200) {
                TearDown();
                SetUp();
            }
            const long layer = openCopy("nc/nc.shp", run);
            const model::ShpPart original = part(layer, 3, 0);
            const long n = original.NumPoints;
            long to = 2;
            while (to < n - 2 && !editing::DivideFeatureAtVertexRefusal(layer, 3, 0, 0, to).empty())
                ++to;
            ASSERT_LT(to, n - 2);
            const model::ShpPoint ends[2] = {original.Points[0],
                                             original.Points[static_cast<std::size_t>(to)]};
            target(layer, 3, 0);
            choose("mnuDivideFeature");
            target(layer, 3, to);
            choose("mnuDivideFeature");
            const long added = model::LayerTable[layer].Shape.FeatureCount;
            ASSERT_EQ(steps().size(), 1u) << view::MessageLogText();
            const std::string divided = bits(layer);

            const long piece = fromNewPiece ? added : 3, other = fromNewPiece ? 3 : added;
            const model::ShpPart& ring = part(layer, piece, 0);
            // The cut's ends in the piece (a closed ring's last vertex is its vertex 0).
            long at0 = -1, at1 = -1;
            for (long v = 0; v + 1 < ring.NumPoints; ++v) {
                if (ring.Points[static_cast<std::size_t>(v)] == ends[0]) at0 = v;
                if (ring.Points[static_cast<std::size_t>(v)] == ends[1]) at1 = v;
            }
            ASSERT_GE(at0, 0);
            ASSERT_GE(at1, 0);
            if (std::abs(at0 - at1) != 1) ++closingEdgeJoins;

            form->popupMenu = [](QMenu* menu) { emit menu->aboutToShow(); };
            const auto [ix, iy] = inside(ring);
            zoomAround(ix, iy, 0.05);
            editFeatureAt(px(ix, iy));
            ASSERT_EQ(view::MapViewState.EditTarget.Feature, piece);
            const long clicks[2] = {farEndFirst ? at1 : at0, farEndFirst ? at0 : at1};
            const char* captions[2] = {"Start Combining Polygon", "Complete Combining Polygon"};
            for (int c = 0; c < 2; ++c) {
                const model::ShpPoint p = ring.Points[static_cast<std::size_t>(clicks[c])];
                zoomAround(p.X, p.Y);
                move(at(layer, piece, clicks[c]));
                click(at(layer, piece, clicks[c]), {}, Qt::RightButton);
                ASSERT_EQ(form->menuItem("mnuCombineFeatures")->text().toStdString(), captions[c]);
                form->menuItem("mnuCombineFeatures")->trigger();
            }
            ASSERT_EQ(steps().size(), 2u) << view::MessageLogText();
            EXPECT_TRUE(model::IsFeatureDeleted(layer, other));
            const model::ShpPart& joined = part(layer, piece, 0);
            EXPECT_EQ(model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(piece)].NumParts, 1);
            EXPECT_EQ(vertices(joined), vertices(original));
            EXPECT_NEAR(area(joined), area(original), 1e-12 * area(original));
            form->menuItem("mnuUndo")->trigger();
            EXPECT_TRUE(bits(layer) == divided);
        }
    EXPECT_EQ(closingEdgeJoins, 2) << "one piece holds the cut as its closing edge";

    // A bow tie and the square on its right edge: the tie's left triangle only touches the union at
    // the crossing, so the union is two polygons.
    TearDown();
    SetUp();
    const long layer = makeLayer(
        "ties", "Polygon",
        {{{0, 0}, {0, 10}, {10, 0}, {10, 10}, {0, 0}}, {{10, 0}, {10, 10}, {20, 10}, {20, 0}, {10, 0}}});
    const std::string before = bits(layer);
    form->popupMenu = [](QMenu* menu) { emit menu->aboutToShow(); };
    editFeatureAt(px(15, 5));
    ASSERT_EQ(view::MapViewState.EditTarget.Feature, 2);
    for (const QPoint end : {px(10, 0), px(10, 10)}) {
        move(end);
        click(end, {}, Qt::RightButton);
        form->menuItem("mnuCombineFeatures")->trigger();
    }
    EXPECT_TRUE(bits(layer) == before);
    EXPECT_TRUE(steps().empty());
    EXPECT_NE(view::MessageLogText().find(" *** Combine Feature 2 in layer ties.shp has been canceled *** "),
              std::string::npos)
        << view::MessageLogText();
}

} // namespace
} // namespace mainwindow_testing
