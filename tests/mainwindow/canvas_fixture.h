#pragma once
// A started main window with the North Carolina counties (longitude/latitude) opened as its first
// layer, as the user opens one: the zoom-in tool chosen, the map at its full extent and the canvas
// enabled. Mouse, key and wheel events go to the real canvas and window.
#include "main_window_fixture.h"

#include "platform/controls/picture_box.h"
#include "view/map_view_state.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <string>
#include <vector>

namespace mainwindow_testing {

class CanvasFixture : public MainWindowFixture {
protected:
    template <class Form = mainwindow::frmMap> Form& startWithLayer(int layers = 1) {
        Form& f = start<Form>();
        for (int i = 0; i < layers; ++i) {
            testing_support::TempDir& dir = i == 0 ? temp : extra;
            f.AddShape(dir.copyIn(testing_support::testDataDir() / "shp" / "nc" / "nc.shp"), false);
        }
        EXPECT_EQ(model::LayerCount, layers) << view::MessageLogText();
        // Every popup is recorded instead of shown.
        f.popupMenu = [this](QMenu* menu) { popups.push_back(menu->objectName().toStdString()); };
        return f;
    }

    platform::PictureBox* canvas() const { return form->EditPic; }
    static double upp() { return view::MapViewState.UnitsPerPixel; }
    static const view::MapWindowExtentRecord& window() { return view::MapViewState.MapWindowExtent; }
    static view::PointXY centre() {
        const auto& w = window();
        return {(w.Left + w.Right) / 2, (w.Top + w.Bottom) / 2};
    }
    // The map point under a canvas pixel in the window shown now.
    static view::PointXY mapAt(QPoint p) {
        return {window().Left + p.x() * upp(), window().Top - p.y() * upp()};
    }

    void press(Qt::MouseButton button, QPoint p) { QTest::mousePress(canvas(), button, {}, p); }
    void release(Qt::MouseButton button, QPoint p) { QTest::mouseRelease(canvas(), button, {}, p); }
    // A move with the button held, at p in the canvas's own pixels.
    void moveHeld(Qt::MouseButton button, QPoint p) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(canvas()->mapToGlobal(p)), Qt::NoButton,
                         button, Qt::NoModifier);
        QApplication::sendEvent(canvas(), &move);
    }
    // Press at from, drag to to, release there (pixels of the canvas as it stood at the press).
    // A canvas that follows the pointer (pan) moves under it, so the later events are given in the
    // pixels of the moved canvas, as a real pointer reaches it.
    void drag(Qt::MouseButton button, QPoint from, QPoint to) {
        press(button, from);
        moveHeld(button, to - canvas()->pos());
        release(button, to - canvas()->pos());
    }
    // One notch of the wheel over the main window: 120 away from the user, -120 towards.
    void wheel(int delta) {
        QWheelEvent turn(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form.get(), &turn);
    }
    void clickToolbar(int button) { form->MapToolbarButtons[button]->trigger(); }

    std::vector<std::string> popups;
    testing_support::TempDir extra;
};

} // namespace mainwindow_testing
