// The coordinate-system editor: add then Cancel (or the close box) restores the table, add then OK
// keeps it and refills an open calculator, two .prj files from projinfo add two systems, box edits
// of an existing system, removal and the selection it leaves, and the map's references following a
// removal.
#include "coords_fixture.h"

#include "coords/FrmCrdCalc.h"
#include "coords/frmDatum.h"
#include "coords/tool_window_flags.h"
#include "model/layer_table.h"
#include "model/prj_reader.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <tuple>

using namespace coords_testing;

namespace {

// The tuple holds references, so nothing is copied and the record must outlive it. A record field
// that is not listed here is not compared by these tests.
auto fields(const model::SpheroidRecord& r) {
    return std::tie(r.Code, r.Name, r.SemiMajor, r.SemiMinor, r.InvFlattening, r.FalseEasting,
                    r.FalseNorthing, r.FalseNorthingSouth, r.CentralMeridian, r.ScaleFactor,
                    r.LatitudeOfOrigin, r.ShiftDX, r.ShiftDY, r.ShiftDZ, r.RotXSec, r.RotXRad, r.RotYSec,
                    r.RotYRad, r.RotZSec, r.RotZRad, r.ShiftScale);
}

// The size assertion comes first because the loop indexes both tables by the length of the first.
// A failed ASSERT leaves only this helper, and the calling test goes on.
void expectSameTable(const std::vector<model::SpheroidRecord>& a,
                     const std::vector<model::SpheroidRecord>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(fields(a[i]) == fields(b[i]));
    }
}

class FrmDatumTest : public CoordsFixture {
protected:
    void SetUp() override {
        CoordsFixture::SetUp();
        // The reader's state and the modified flag are global. Both start clean, so a set flag
        // later can only come from the test's own steps.
        model::ClearPrjReader();
        model::ProjectModified = false;
    }
    void TearDown() override {
        // The windows go before the base fixture takes down the state they work on. A window that
        // has already deleted itself leaves its QPointer null, and deleting null does nothing.
        delete editor.data();
        delete calculator.data();
        CoordsFixture::TearDown();
    }
    coords::frmDatum& open() {
        editor = new coords::frmDatum(nullptr);
        return *editor;
    }
    void addSystem(coords::frmDatum& d, const char* name) {
        // Entry 0 is the one for a new system, and it must be selected before the boxes are filled
        // and Add, button 0, is pressed. The scale factor is set as well because a system with a
        // scale factor of 0 is refused.
        d.MapProjCmb->setCurrentIndex(0);
        d.CrdName->setText(name);
        d.SMA->setText("6378137");
        d.SMB->setText("6356752.3141");
        d.SF->setText("0.9996");
        d.DatumCmd_Click(0);
    }
    // The reference is into the table's vector, so it must be fetched anew after a system is added
    // or removed.
    model::SpheroidRecord& last() { return model::SpheroidTable.back(); }

    QPointer<coords::frmDatum> editor;
    QPointer<coords::FrmCrdCalc> calculator;
};

TEST_F(FrmDatumTest, AddThenCancelOrCloseRestoresTheTable) {
    // The built-in systems take indices 0 to 23, so this one gets 24 and is entry 1 of the
    // editor's list, after the new-system entry.
    model::AddSpheroidRecord("Kept", "GRS 1980", 6378137, 6356752.314, 0, 500000, 0, 0, 9, 0.9996, 0, 1, 2, 3,
                             0, 0, 0, 0);
    const std::vector<model::SpheroidRecord> before = model::SpheroidTable;
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        coords::frmDatum& d = open();
        EXPECT_TRUE(coords::DatumFormOpen);
        ASSERT_EQ(d.MapProjCmb->count(), 2);
        EXPECT_EQ(d.MapProjCmb->itemText(0), "Configure New Projection System");
        // The table is changed in three ways before leaving: a system is added at 25, "Kept" at 24
        // is edited, and then "Kept" is removed. "Temporary" therefore moves down to 24, and
        // restoring has to undo all of it.
        addSystem(d, "Temporary");
        d.MapProjCmb->setCurrentIndex(1);
        d.FEast->setText("123");
        d.Box_Validate(d.FEast);
        d.DatumCmd_Click(2);
        EXPECT_EQ(model::SpheroidTable[24].Name, "Temporary");
        if (closeBox)
            d.close();
        else
            d.DatumCmd_Click(4);
        expectSameTable(model::SpheroidTable, before);
        // Leaving the editor also gives up its saved copy of the table, which is back to a single
        // record.
        EXPECT_EQ(model::SpheroidTableSaved.size(), 1u);
        EXPECT_FALSE(coords::DatumFormOpen);
        EXPECT_FALSE(model::ProjectModified);
        // The window must be gone before the next round opens another, whether or not its close
        // has already scheduled a deletion.
        delete editor.data();
    }
}

TEST_F(FrmDatumTest, AddThenOkKeepsTheSystemAndRefillsAnOpenCalculator) {
    calculator = new coords::FrmCrdCalc(nullptr);
    // A selection other than the default, so that the last check can tell whether refilling the
    // list preserved it.
    calculator->Coordcmb->setCurrentIndex(5);
    coords::frmDatum& d = open();
    addSystem(d, "");
    EXPECT_EQ(model::SpheroidTable.size(), 24u) << "a blank name adds nothing";
    addSystem(d, "Site grid");
    // List entries start at table index 24, so entry 1 is the system just added. With an existing
    // system selected, Remove is offered and Add is not.
    EXPECT_EQ(d.MapProjCmb->currentIndex(), 1);
    EXPECT_FALSE(d.DatumCmd[0]->isEnabled());
    EXPECT_TRUE(d.DatumCmd[2]->isEnabled());
    // Button 3 is OK, which keeps the table, marks the project as modified and refills the open
    // calculator's list.
    d.DatumCmd_Click(3);
    EXPECT_TRUE(model::ProjectModified);
    EXPECT_EQ(last().Name, "Site grid");
    QComboBox* list = calculator->Coordcmb;
    EXPECT_EQ(list->itemText(list->count() - 1), "Site grid");
    // The item's data is the index in the table, not the position in the list.
    EXPECT_EQ(list->itemData(list->count() - 1).toLongLong(), 24);
    EXPECT_EQ(list->currentIndex(), 5);
}

TEST_F(FrmDatumTest, TwoPrjFilesFromProjinfoAddTwoSystems) {
    ASSERT_TRUE(testing_support::haveTool("projinfo"));
    std::vector<std::string> paths;
    for (const char* code : {"27700", "2193"}) {
        const std::string path = temp.file(std::string("epsg") + code + ".prj");
        testing_support::writeFileText(
            path, testing_support::runCommand(std::string("projinfo -q -o WKT1_ESRI EPSG:") + code));
        paths.push_back(path);
    }
    coords::frmDatum& d = open();
    // The reply is queued first because pressing button 1 opens the file dialog, which takes its
    // answer from this script.
    dialogs.reply(platform::DialogReply::openFiles(paths));
    d.DatumCmd_Click(1);
    ASSERT_EQ(model::SpheroidTable.size(), 26u);
    const model::SpheroidRecord& gb = model::SpheroidTable[24];
    EXPECT_EQ(gb.Name, "British_National_Grid");
    EXPECT_DOUBLE_EQ(gb.SemiMajor, 6377563.396);
    EXPECT_DOUBLE_EQ(gb.FalseEasting, 400000);
    // The .prj states a single false northing, and the southern value takes it too.
    EXPECT_DOUBLE_EQ(gb.FalseNorthingSouth, -100000);
    EXPECT_DOUBLE_EQ(gb.CentralMeridian, -2);
    const model::SpheroidRecord& nz = model::SpheroidTable[25];
    EXPECT_EQ(nz.Name, "NZGD_2000_New_Zealand_Transverse_Mercator");
    EXPECT_DOUBLE_EQ(nz.CentralMeridian, 173);
    EXPECT_DOUBLE_EQ(nz.FalseNorthing, 10000000);
    // The second is selected and shown.
    EXPECT_EQ(d.MapProjCmb->currentIndex(), 2);
    EXPECT_EQ(d.CrdName->text(), "NZGD_2000_New_Zealand_Transverse_Mercator");
    EXPECT_EQ(d.FEast->text(), "1600000");
    EXPECT_FALSE(d.DatumCmd[1]->isEnabled());
    screenshot(d, "frmDatum_prj_loaded");
}

TEST_F(FrmDatumTest, BoxesOfAnExistingSystemStoreWhenLeft) {
    coords::frmDatum& d = open();
    addSystem(d, "Grid");
    d.Trans[4]->setText("1");
    // Setting the text alone is not enough for this test: Box_Validate is called directly in place
    // of the focus leaving the box, and it stores the value.
    d.Box_Validate(d.Trans[4]);
    EXPECT_DOUBLE_EQ(last().RotXSec, 1);
    // The box holds arc seconds, and the radians are stored beside them: 1 / 3600 * pi / 180 = pi
    // / 648000.
    EXPECT_DOUBLE_EQ(last().RotXRad, model::CoordPi / 648000);
    d.FNorth->setText("12a5");
    d.Box_Validate(d.FNorth);
    // The letter is dropped and the remaining digits are joined, so "12a5" is stored as 125. One
    // box serves both hemispheres, so both northings change.
    EXPECT_EQ(d.FNorth->text(), "125");
    EXPECT_DOUBLE_EQ(last().FalseNorthing, 125);
    EXPECT_DOUBLE_EQ(last().FalseNorthingSouth, 125);
    d.CrdName->setText("Renamed");
    d.Box_Validate(d.CrdName);
    EXPECT_EQ(last().Name, "Renamed");
    // The list entry is renamed along with the record.
    EXPECT_EQ(d.MapProjCmb->itemText(1), "Renamed");
    // Recalculation: equal axes give 0; a box that is no number leaves the target as it was.
    d.SMB->setText(d.SMA->text());
    d.ReCalcAxis_Click(1);
    EXPECT_EQ(d.Flattining->text(), "0");
    // Every character here may occur in a number, but the whole is not one. The semi-minor axis
    // therefore keeps the 6378137 copied into it above.
    d.SMA->setText("1-2");
    d.ReCalcAxis_Click(0);
    EXPECT_EQ(d.SMB->text(), "6378137");
    // A built-in ellipsoid fills the spheroid boxes only; the list returns to "Select Spheroid".
    d.MapSpheroidCmb->setCurrentIndex(1);
    EXPECT_EQ(d.SphName->text(), "Airy 1930");
    EXPECT_EQ(d.SMA->text(), "6377563.396");
    EXPECT_EQ(d.MapSpheroidCmb->currentIndex(), 0);
}

TEST_F(FrmDatumTest, RemovalSelectsTheNeighbourAndTheMapFollowsOnOk) {
    auto& settings = view::MapViewState.MapProjectionSettings;
    coords::frmDatum& d = open();
    // The three systems take table indices 24 to 26 and list entries 1 to 3, so a list entry is
    // its table index minus 23.
    addSystem(d, "A");
    addSystem(d, "B");
    addSystem(d, "C");
    settings.MapCrs = 25;     // B, removed below
    settings.MeasureCrs = 26; // C, moves down to 25
    d.MapProjCmb->setCurrentIndex(2);
    d.DatumCmd_Click(2);
    // C has moved into the place B left, so the same position now shows the next system.
    EXPECT_EQ(d.MapProjCmb->currentIndex(), 2);
    EXPECT_EQ(d.CrdName->text(), "C");
    // Removing the last selects the new last; removing the only one selects the new-system entry
    // and the boxes keep the removed system's values.
    d.DatumCmd_Click(2);
    EXPECT_EQ(d.MapProjCmb->currentIndex(), 1);
    EXPECT_EQ(d.CrdName->text(), "A");
    d.DatumCmd_Click(2);
    EXPECT_EQ(d.MapProjCmb->currentIndex(), 0);
    EXPECT_EQ(d.CrdName->text(), "A");
    EXPECT_FALSE(d.DatumCmd[2]->isEnabled());
    EXPECT_TRUE(d.DatumCmd[0]->isEnabled());
    d.DatumCmd_Click(3);
    // Removed 25 (B, the map's), then 25 (C, was 26), then 24 (A): both fall back to WGS 84.
    EXPECT_EQ(settings.MapCrs, 23);
    EXPECT_EQ(settings.MeasureCrs, 23);
}

TEST_F(FrmDatumTest, LaterSystemsMoveDownWhenAnEarlierOneIsRemoved) {
    auto& settings = view::MapViewState.MapProjectionSettings;
    coords::frmDatum& d = open();
    addSystem(d, "A");
    addSystem(d, "B");
    // The map uses B, which lies after the removed system, and measuring uses a built-in one,
    // which lies before it. Only the first reference has to move, from 25 to 24, to stay on the
    // same system.
    settings.MapCrs = 25;
    settings.MeasureCrs = 5;
    d.MapProjCmb->setCurrentIndex(1);
    d.DatumCmd_Click(2);
    d.DatumCmd_Click(3);
    EXPECT_EQ(settings.MapCrs, 24);
    EXPECT_EQ(settings.MeasureCrs, 5);
    EXPECT_EQ(model::SpheroidTable[24].Name, "B");
}

} // namespace

// A system the conversions cannot compute with is neither added nor kept: Add New with the scale
// factor box at its first value 0 (or an axis of 0) adds nothing and says why; a scale factor of 0
// typed into an existing system keeps the window open at that system on OK, and Cancel restores it.
TEST_F(FrmDatumTest, ASystemThatConvertsToNoNumbersIsNeitherAddedNorKept) {
    coords::frmDatum& d = open();
    const std::size_t before = model::SpheroidTable.size();
    const struct {
        // The object name by which the box is found in the window.
        const char* box;
        const char* text;
        const char* reason;
    } cases[] = {{"SF", "0", "its scale factor 0 is not positive"},
                 {"SF", "-1", "its scale factor -1 is not positive"},
                 {"SMA", "0", "its semi-major axis 0 and semi-minor axis 6356752.3141 make no ellipsoid"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + "=" + c.text);
        // All boxes are filled again for each case, and then one is overwritten, so the bad value
        // named by the case is the only reason to refuse.
        d.MapProjCmb->setCurrentIndex(0);
        d.CrdName->setText("Broken");
        d.SMA->setText("6378137");
        d.SMB->setText("6356752.3141");
        d.SF->setText("0.9996");
        d.findChild<QLineEdit*>(c.box)->setText(c.text);
        d.DatumCmd_Click(0);
        EXPECT_EQ(model::SpheroidTable.size(), before);
        // The log is not cleared between cases. The reasons differ in their text, so a line from
        // an earlier case cannot satisfy a later one.
        EXPECT_NE(log().find(std::string("The coordinate system Broken can not be added: ") + c.reason),
                  std::string::npos)
            << log();
    }
    addSystem(d, "Site grid");
    const std::vector<model::SpheroidRecord> added = model::SpheroidTable;
    d.MapProjCmb->setCurrentIndex(1);
    d.SF->setText("0");
    // The 0 is accepted when the box is left, and the system is only checked when OK is pressed.
    d.Box_Validate(d.SF);
    // Moving to another entry first makes the later check meaningful: the editor itself must
    // return to the refused system.
    d.MapProjCmb->setCurrentIndex(0);
    d.DatumCmd_Click(3);
    EXPECT_TRUE(coords::DatumFormOpen) << "OK is refused";
    EXPECT_EQ(d.MapProjCmb->currentIndex(), 1);
    EXPECT_NE(
        log().find("The coordinate system Site grid can not be kept: its scale factor 0 is not positive"),
        std::string::npos)
        << log();
    // Cancel goes back to the table as it was when the editor opened, so the added system goes
    // too, not just the bad scale factor.
    d.DatumCmd_Click(4);
    EXPECT_FALSE(coords::DatumFormOpen);
    EXPECT_EQ(model::SpheroidTable.size(), before);
}
