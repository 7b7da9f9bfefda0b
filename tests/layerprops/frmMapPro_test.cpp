// The map projection window over three loaded layers: the bytes its buttons write for each unit,
// the zone checks, the completion of unset bytes on opening and the refill of its lists.
#include "layerprops/frmMapPro.h"
#include "layerprops/map_projection.h"
#include "layerprops_fixture.h"
#include "model/spheroid_table.h"
#include "view/view_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <array>

using namespace layerprops;

namespace {

using Bytes = std::array<int, 8>;

Bytes storedBytes() {
    const view::MapProjectionSettingsRecord& s = view::MapViewState.MapProjectionSettings;
    return {s.MapUnit,     s.MapCrs,     s.MapZone,     s.MapHemisphere,
            s.MeasureUnit, s.MeasureCrs, s.MeasureZone, s.MeasureHemisphere};
}

void store(const Bytes& b) {
    view::MapProjectionSettingsRecord& s = view::MapViewState.MapProjectionSettings;
    std::uint8_t* fields[] = {&s.MapUnit,     &s.MapCrs,     &s.MapZone,     &s.MapHemisphere,
                              &s.MeasureUnit, &s.MeasureCrs, &s.MeasureZone, &s.MeasureHemisphere};
    for (std::size_t i = 0; i < 8; ++i)
        *fields[i] = static_cast<std::uint8_t>(b[i]);
}

class MapProWindowTest : public layerprops_testing::LayerPropsFixture {
protected:
    void SetUp() override {
        LayerPropsFixture::SetUp();
        model::InitSpheroidTable();
        MapProFormOpen = false;
        view::MapViewStateRecord& s = view::MapViewState;
        s.MapPixelSize = {800, 600};
        s.MapWindowExtent = {-84.0, -75.0, 37.0, 33.0};
    }
    void TearDown() override {
        delete window.data();
        model::ClearCoordinateSystems();
        LayerPropsFixture::TearDown();
    }
    frmMapPro& open() {
        window = new frmMapPro(nullptr);
        return *window;
    }
    // The unit as a user picks it from the list.
    void chooseUnit(int unit) {
        window->MapUnit->setCurrentIndex(unit);
        window->MapUnit_Click();
    }
    void leave(QLineEdit* box) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(box, &out);
    }

    QPointer<frmMapPro> window;
};

// From the defaults, each unit with its group's system, zone and hemisphere and then "Ok": the
// group that defines the projection is copied into the other one.
TEST_F(MapProWindowTest, OkWritesTheBytesOfTheChosenUnit) {
    struct Case {
        int unit, group, listIndex;
        const char* zone;
        bool south;
        Bytes expected;
    } cases[] = {
        {1, 0, 22, "36", false, {1, 23, 36, 0, 1, 23, 36, 0}},
        {0, 1, 10, "33", true, {0, 11, 33, 255, 1, 11, 33, 255}},
        {1, 0, 3, "60.5", true, {1, 4, 60, 255, 1, 4, 60, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        store({0, 0, 0, 0, 0, 0, 0, 0});
        model::ProjectModified = false;
        view::MapViewState.MapScale = -1;
        frmMapPro& w = open();
        EXPECT_TRUE(MapProFormOpen);
        chooseUnit(c.unit);
        w.MapCoords[static_cast<std::size_t>(c.group)]->setCurrentIndex(c.listIndex);
        w.ZoneTxt[static_cast<std::size_t>(c.group)]->setText(c.zone);
        w.Hemisphere[static_cast<std::size_t>(2 * c.group + (c.south ? 1 : 0))]->setChecked(true);
        w.Propcmd[0]->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed window goes
        EXPECT_EQ(storedBytes(), c.expected);
        EXPECT_TRUE(model::ProjectModified);
        EXPECT_GT(view::MapViewState.MapScale, 0);
        EXPECT_FALSE(MapProFormOpen);
        EXPECT_TRUE(window.isNull());
    }
}

// Apply with the stored settings unchanged writes nothing and marks nothing, but the scale is
// computed again; Cancel writes nothing.
TEST_F(MapProWindowTest, AnUnchangedApplyOnlyRecomputesTheScale) {
    const Bytes settings = {1, 23, 36, 255, 1, 23, 36, 255};
    store(settings);
    view::UpdateMapScale(800, 600, -84.0, 37.0, -75.0, 33.0);
    const double scale = view::MapViewState.MapScale;
    view::MapViewState.MapScale = 0;
    model::ProjectModified = false;
    frmMapPro& w = open();
    EXPECT_EQ(w.MapCoords[0]->currentIndex(), 22);
    EXPECT_EQ(w.ZoneTxt[0]->text(), "36");
    EXPECT_TRUE(w.Hemisphere[1]->isChecked());
    w.Propcmd[2]->click();
    EXPECT_EQ(storedBytes(), settings);
    EXPECT_FALSE(model::ProjectModified);
    EXPECT_EQ(view::MapViewState.MapScale, scale);
    EXPECT_TRUE(MapProFormOpen); // Apply keeps the window open

    w.ZoneTxt[0]->setText("12");
    w.Propcmd[1]->click();
    QApplication::processEvents();
    EXPECT_EQ(storedBytes(), settings);
    EXPECT_FALSE(MapProFormOpen);
}

// A zone that is no whole number 1..60 once rounded shows "Error" beside its box and nothing is
// written; the map's box is checked first, then the measuring one.
TEST_F(MapProWindowTest, ZonesOutsideOneToSixtyShowErrorAndWriteNothing) {
    const Bytes settings = {0, 23, 5, 0, 1, 23, 5, 0};
    store(settings);
    model::ProjectModified = false;
    frmMapPro& w = open();
    chooseUnit(1);
    for (const char* zone : {"70", "0", "60.6", "0.4", "abc", "-3"}) {
        SCOPED_TRACE(zone);
        w.ZoneTxt[0]->setText(zone);
        leave(w.ZoneTxt[0]);
        w.Propcmd[2]->click();
        EXPECT_FALSE(w.zoneErr[0]->isHidden());
        EXPECT_EQ(storedBytes(), settings);
        EXPECT_FALSE(model::ProjectModified);
    }
    EXPECT_EQ(w.ZoneTxt[0]->text(), "-3");
    w.ZoneTxt[0]->setText("abc");
    leave(w.ZoneTxt[0]);
    EXPECT_EQ(w.ZoneTxt[0]->text(), "0");

    w.ZoneTxt[0]->setText("60");
    chooseUnit(0);
    w.ZoneTxt[1]->setText("61");
    w.Propcmd[0]->click();
    EXPECT_TRUE(w.zoneErr[0]->isHidden());
    EXPECT_FALSE(w.zoneErr[1]->isHidden());
    EXPECT_EQ(storedBytes(), settings);
    EXPECT_TRUE(MapProFormOpen);

    w.ZoneTxt[1]->setText("60");
    w.Propcmd[2]->click();
    EXPECT_TRUE(w.zoneErr[1]->isHidden());
    EXPECT_EQ(storedBytes(), (Bytes{0, 23, 60, 0, 1, 23, 60, 0}));
}

// A project without a map system opens with the measuring one in the map's group; the completed
// bytes mark nothing. The unit decides which group can be edited, and a changed table refills
// both lists with their selections kept.
TEST_F(MapProWindowTest, OpeningCompletesUnsetBytesAndTheUnitChoosesTheEditableGroup) {
    store({1, 0, 0, 0, 1, 12, 0, 255});
    model::ProjectModified = false;
    frmMapPro& w = open();
    EXPECT_EQ(storedBytes(), (Bytes{1, 12, 1, 255, 1, 12, 1, 255}));
    EXPECT_FALSE(model::ProjectModified);
    EXPECT_EQ(w.MapCoords[0]->count(), static_cast<int>(model::LastBuiltinSystem));
    EXPECT_EQ(w.MapCoords[0]->currentIndex(), 11);
    EXPECT_EQ(w.MapCoords[0]->currentData().toInt(), 12);
    EXPECT_EQ(w.ZoneTxt[0]->text(), "1");
    EXPECT_TRUE(w.Hemisphere[1]->isChecked());
    EXPECT_EQ(w.MapUnit->currentIndex(), 1);
    EXPECT_FALSE(w.MapCoords[0]->isHidden());
    EXPECT_FALSE(w.MapCoords[1]->isEnabled());
    EXPECT_FALSE(w.MapUnitlbl->isEnabled());

    chooseUnit(0);
    for (QWidget* hidden : {static_cast<QWidget*>(w.MapCoords[0]), static_cast<QWidget*>(w.ZoneTxt[0]),
                            static_cast<QWidget*>(w.Hemisphere[0]), static_cast<QWidget*>(w.Hemisphere[1])})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_TRUE(w.MapCoords[1]->isEnabled());
    EXPECT_TRUE(w.ZoneTxt[1]->isEnabled());
    EXPECT_EQ(w.MapCoords[1]->currentIndex(), 11);

    model::AddSpheroidRecord("Local grid", "LG", 6378137.0, 6356752.3142, 0, 500000, 0, 10000000, 9999,
                             0.9996, 0, 0, 0, 0, 0, 0, 0, 0);
    w.MapCoords[1]->setCurrentIndex(20);
    RefreshMapProLists();
    EXPECT_EQ(w.MapCoords[1]->count(), static_cast<int>(model::LastBuiltinSystem) + 1);
    EXPECT_EQ(w.MapCoords[1]->itemText(23).toStdString(), "Local grid");
    EXPECT_EQ(w.MapCoords[1]->currentIndex(), 20);
    EXPECT_EQ(w.MapCoords[0]->currentIndex(), 11);
}

// The window for review (tests/CMakeLists.txt runs it again on an X server).
TEST_F(MapProWindowTest, MapProjectionWindowScreenshot) {
    store({1, 23, 36, 0, 1, 23, 36, 0});
    frmMapPro& w = open();
    w.show();
    QApplication::processEvents();
    QDir().mkpath("screenshots");
    const QPixmap shot = w.grab();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save("screenshots/frmMapPro.png"));
}

} // namespace
