// The calculator window: its boxes go through the conversions and come back, the group errors show,
// and the close box clears the open flag.
#include "coords_fixture.h"

#include "coords/FrmCrdCalc.h"
#include "coords/tool_window_flags.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace coords_testing;

namespace {

class FrmCrdCalcTest : public CoordsFixture {};

TEST_F(FrmCrdCalcTest, ConvertButtonsFillTheOtherGroups) {
    // No measuring system is set, so the window is expected to open on table entry 23.
    view::MapViewState.MapProjectionSettings.MeasureCrs = 0;
    QPointer<coords::FrmCrdCalc> w = new coords::FrmCrdCalc(nullptr);
    EXPECT_TRUE(coords::CrdCalcFormOpen);
    EXPECT_EQ(w->Coordcmb->currentData().toLongLong(), 23);
    EXPECT_EQ(w->Coordcmb->itemText(0), "Airy 1930");
    w->LatTxt->setText("-33.5");
    w->LngTxt->setText("18.25");
    // Button 1 converts from the decimal degrees. -33.5 gives -33 degrees and -30 minutes, with
    // the sign on both parts. Longitude 18.25 lies 198.25 degrees east of the antimeridian, and
    // 198.25 / 6 = 33.04, so the zone is 34.
    QTest::mouseClick(w->CalculateCmd[1], Qt::LeftButton);
    EXPECT_EQ(w->LatDTxt->text(), "-33");
    EXPECT_EQ(w->LatMTxt->text(), "-30.");
    EXPECT_EQ(w->ZoneTxt->text(), "34");
    EXPECT_EQ(w->ZoneLtr->text(), "H");
    EXPECT_TRUE(w->Hemisphere[1]->isChecked());
    screenshot(*w, "FrmCrdCalc_converted");
    // Kept so the failed conversion below can be shown to leave X and Y alone.
    const QString x = w->XXTxt->text(), y = w->YYTxt->text();
    w->LatTxt->clear();
    QTest::mouseClick(w->CalculateCmd[2], Qt::LeftButton);
    EXPECT_EQ(w->LatTxt->text(), "-33.500000000");
    EXPECT_EQ(w->LngTxt->text(), "18.250000000");
    w->LatSTxt->setText("60");
    QTest::mouseClick(w->CalculateCmd[0], Qt::LeftButton);
    EXPECT_TRUE(w->DMSErr->isVisibleTo(w));
    EXPECT_EQ(w->XXTxt->text(), x);
    EXPECT_EQ(w->YYTxt->text(), y);
    w->close();
    EXPECT_FALSE(coords::CrdCalcFormOpen);
    // The closed window is deleted through a deferred event, which has to be sent by hand here
    // before the QPointer can turn null.
    QTest::qWait(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

} // namespace
