#pragma once
// A started main window with small layers of known geometry, made through the program (a new
// shapefile filled by the command language), and mouse scripts on the canvas with modifier keys.
#include "main_window_fixture.h"

#include "model/command_tokeniser.h"
#include "platform/controls/picture_box.h"
#include "view/drawing_pass.h"
#include "view/map_view_state.h"
#include "view/undo_store.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace mainwindow_testing {

using Ring = std::vector<std::pair<double, double>>;

class CanvasEditingFixture : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        start();
    }

    // A new layer of the type word (Polygon, PolyLine, Point, ...) named name.shp in the test's
    // folder, one single-part feature per ring. The view shows every layer afterwards.
    long makeLayer(const std::string& name, const char* type, const std::vector<Ring>& features) {
        std::string path = temp.file(name + ".shp");
        form->MakeNewShapeFile(type, path);
        form->AddShape(path, false);
        const long layer = model::LayerCount;
        for (const Ring& ring : features) {
            run("ADD Feature '" + path + "' 0 " + num(ring[0].first) + " " + num(ring[0].second));
            const long f = model::LayerTable[layer].Shape.FeatureCount;
            for (std::size_t i = 1; i < ring.size(); ++i)
                run("ADD Vertex '" + path + "' " + std::to_string(f) + " 0 " + num(ring[i].first) + " " +
                    num(ring[i].second));
        }
        model::ActiveLayer = 1;
        view::ZoomFullExtent();
        view::InitUndoList();
        return layer;
    }
    void run(const std::string& line) {
        model::ParseArgStr(line);
        form->ArgStrExecute();
    }
    // A number as the undo lines write it.
    static std::string num(double v) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17G", v);
        return buffer;
    }
    static std::string quoted(long layer) { return "'" + model::LayerTable[layer].Path + "'"; }

    // ---- Canvas pixels and map points of the window shown ----
    static QPoint px(double x, double y) {
        const view::MapViewStateRecord& s = view::MapViewState;
        return {static_cast<int>(std::lround((x - s.MapWindowExtent.Left) / s.UnitsPerPixel)),
                static_cast<int>(std::lround((s.MapWindowExtent.Top - y) / s.UnitsPerPixel))};
    }
    static view::PointXY mapAt(QPoint p) {
        const view::MapViewStateRecord& s = view::MapViewState;
        return {s.MapWindowExtent.Left + p.x() * s.UnitsPerPixel,
                s.MapWindowExtent.Top - p.y() * s.UnitsPerPixel};
    }

    // ---- Mouse scripts on EditPic ----
    platform::PictureBox* canvas() const { return form->EditPic; }
    void press(QPoint p, Qt::KeyboardModifiers keys = {}, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mousePress(canvas(), b, keys, p);
    }
    void release(QPoint p, Qt::KeyboardModifiers keys = {}, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseRelease(canvas(), b, keys, p);
    }
    void click(QPoint p, Qt::KeyboardModifiers keys = {}, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseClick(canvas(), b, keys, p);
    }
    void doubleClick(QPoint p, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseDClick(canvas(), Qt::LeftButton, keys, p);
    }
    // A move with the buttons held (none: a hover).
    void move(QPoint p, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers keys = {}) {
        QMouseEvent m(QEvent::MouseMove, QPointF(p), QPointF(canvas()->mapToGlobal(p)), Qt::NoButton, held,
                      keys);
        QApplication::sendEvent(canvas(), &m);
    }
    // Press at from, one step halfway, the last step at to, release there.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
        press(from, keys);
        move((from + to) / 2, Qt::LeftButton, keys);
        move(to, Qt::LeftButton, keys);
        release(to, keys);
    }
    void tool(int button) { form->MapToolbarButtons[button]->trigger(); }
    // The edit tool with the top-most feature under p as its target.
    void editFeatureAt(QPoint p) {
        tool(11);
        click(p);
    }

    // ---- What was recorded ----
    struct Step {
        std::string redo, undo;
        bool operator==(const Step&) const = default;
    };
    static std::vector<Step> steps() {
        const view::UndoListRecord& u = view::MapViewState.UndoList;
        std::vector<Step> out;
        for (long i = 1; i < u.UndoCount; ++i)
            out.push_back({u.Steps[static_cast<std::size_t>(i)].RedoText,
                           u.Steps[static_cast<std::size_t>(i)].UndoText});
        return out;
    }

    // ---- Geometry, bit for bit ----
    static const model::ShpPart& part(long layer, long f, long p = 0) {
        return model::LayerTable[layer]
            .Shape.Features[static_cast<std::size_t>(f)]
            .Parts[static_cast<std::size_t>(p)];
    }
    static const model::ShpPoint& vertex(long layer, long f, long v) {
        return part(layer, f).Points[static_cast<std::size_t>(v)];
    }
    static std::string hex(double v) {
        unsigned char b[8];
        std::memcpy(b, &v, 8);
        std::string out;
        char two[3];
        for (unsigned char c : b) {
            std::snprintf(two, sizeof two, "%02x", c);
            out += two;
        }
        return out;
    }
    // The live features of a layer, every point as the bytes of its two doubles.
    static std::string bits(long layer) {
        std::string out;
        const model::LayerShpState& s = model::LayerTable[layer].Shape;
        for (long f = 1; f <= s.FeatureCount; ++f) {
            const model::ShpFeature& feature = s.Features[static_cast<std::size_t>(f)];
            if (feature.ShapeType == 0) continue;
            for (long p = 0; p < feature.NumParts; ++p) {
                const model::ShpPart& pt = feature.Parts[static_cast<std::size_t>(p)];
                for (long v = 0; v < pt.NumPoints; ++v)
                    out += hex(pt.Points[static_cast<std::size_t>(v)].X) +
                           hex(pt.Points[static_cast<std::size_t>(v)].Y) + " ";
                out += "|";
            }
            out += "\n";
        }
        return out;
    }
    // The same, of the layer saved to its file and read by pyshp.
    std::string savedBits(long layer) {
        model::SaveLayerCmd(layer);
        const std::string script = temp.file("bits.py");
        testing_support::writeFileText(
            script, "import shapefile, struct, sys\n"
                    "for s in shapefile.Reader(sys.argv[1]).shapes():\n"
                    "    if s.shapeType == 0: continue\n"
                    "    ends = list(s.parts[1:]) + [len(s.points)]\n"
                    "    start = 0\n"
                    "    line = ''\n"
                    "    for e in ends:\n"
                    "        for x, y in s.points[start:e]:\n"
                    "            line += struct.pack('<d', x).hex() + struct.pack('<d', y).hex() + ' '\n"
                    "        line += '|'\n"
                    "        start = e\n"
                    "    print(line)\n");
        return testing_support::runCommand("/usr/bin/python3 " + script + " '" +
                                           model::LayerTable[layer].Path + "'");
    }
};

} // namespace mainwindow_testing
