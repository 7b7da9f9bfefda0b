/*
 * Builds the calculator window by hand and carries its contents to and from the conversion code.
 * The constructor lays out three groups and ends with Form_Load, which fills the system list. A
 * click on a group's button copies all the widgets into one CrdCalcBoxes, has the free function
 * CalculateCmd change that copy, then writes the whole copy back. An event filter shared by the
 * text boxes strips them to number characters as they lose the focus. CrdCalcFormOpen is true from
 * Form_Load until the window is unloaded or destroyed.
 */
#include "coords/FrmCrdCalc.h"

#include "coords/combo_list_qt.h"
#include "coords/tool_window_flags.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "model/spheroid_table.h"
#include "view/map_view_state.h"

#include "platform/controls/named_control.h"
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace coords {

namespace {

using platform::named;

QLabel* errorLabel(QWidget* parent, const char* name) {
    auto* label = named(new QLabel("Error", parent), name);
    label->setStyleSheet("color: red");
    // A child hidden explicitly stays hidden when its window is shown, so the label appears only
    // once showBoxes turns it on.
    label->setVisible(false);
    return label;
}

std::string text(const QLineEdit* box) {
    return box->text().toStdString();
}

void setText(QLineEdit* box, const std::string& t) {
    box->setText(QString::fromStdString(t));
}

} // namespace

FrmCrdCalc::FrmCrdCalc(QWidget* owner) : UnloadOnceForm(owner, Qt::Window) {
    setObjectName("FrmCrdCalc");
    setWindowTitle("Convert Coordinates System Calculator");
    // Boxes made here share the event filter, so a new one gets the number clean-up without
    // further code. A maxLength of 0 keeps Qt's own limit, as for ZoneTxt. The limit also cuts
    // text set from code: a 17-character result shown in LatTxt keeps its first 15.
    auto box = [this](QWidget* parent, const char* name, int maxLength) {
        auto* b = named(new QLineEdit(parent), name);
        if (maxLength > 0) b->setMaxLength(maxLength);
        b->installEventFilter(this);
        return b;
    };
    // The index picks the array slot, the object name and the group that CalculateCmd_Click
    // converts from. It does not follow the layout: the top group has 1, the middle one 0.
    auto button = [this](QWidget* parent, int index) {
        CalculateCmd[index] =
            named(new QPushButton("Convert", parent), QString("CalculateCmd(%1)").arg(index));
        // The index is captured by value because the lambda outlives this call.
        connect(CalculateCmd[index], &QPushButton::clicked, this,
                [this, index] { CalculateCmd_Click(index); });
        return CalculateCmd[index];
    };

    auto* dd = named(new QGroupBox(this), "LoginFrame");
    auto* ddGrid = new QGridLayout(dd);
    ddGrid->addWidget(new QLabel("Geographic", dd), 0, 0);
    ddGrid->addWidget(new QLabel("( Decimal Degrees )", dd), 0, 1);
    ddGrid->addWidget(new QLabel("Lat", dd), 1, 0);
    LatTxt = box(dd, "LatTxt", 15);
    ddGrid->addWidget(LatTxt, 1, 1);
    ddGrid->addWidget(new QLabel("Lon", dd), 2, 0);
    LngTxt = box(dd, "LngTxt", 15);
    ddGrid->addWidget(LngTxt, 2, 1);
    ddGrid->addWidget(button(dd, 1), 3, 1);
    DDErr = errorLabel(dd, "DDErr");
    ddGrid->addWidget(DDErr, 3, 0);

    auto* dms = named(new QGroupBox(this), "Frame1");
    auto* dmsGrid = new QGridLayout(dms);
    dmsGrid->addWidget(new QLabel("Geographic", dms), 0, 0);
    dmsGrid->addWidget(new QLabel("( Degrees Minutes Seconds )", dms), 0, 1, 1, 3);
    dmsGrid->addWidget(new QLabel("Lat", dms), 1, 0);
    LatDTxt = box(dms, "LatDTxt", 3);
    LatMTxt = box(dms, "LatMTxt", 10);
    LatSTxt = box(dms, "LatSTxt", 10);
    dmsGrid->addWidget(LatDTxt, 1, 1);
    dmsGrid->addWidget(LatMTxt, 1, 2);
    dmsGrid->addWidget(LatSTxt, 1, 3);
    dmsGrid->addWidget(new QLabel("Lon", dms), 2, 0);
    // One character more than for the latitude: "-180" needs four, "-90" three.
    LngDTxt = box(dms, "LngDTxt", 4);
    LngMTxt = box(dms, "LngMTxt", 10);
    LngSTxt = box(dms, "LngSTxt", 10);
    dmsGrid->addWidget(LngDTxt, 2, 1);
    dmsGrid->addWidget(LngMTxt, 2, 2);
    dmsGrid->addWidget(LngSTxt, 2, 3);
    dmsGrid->addWidget(button(dms, 0), 3, 3);
    DMSErr = errorLabel(dms, "DMSErr");
    dmsGrid->addWidget(DMSErr, 3, 0);

    auto* utm = named(new QGroupBox(this), "Frame2");
    auto* utmGrid = new QGridLayout(utm);
    utmGrid->addWidget(new QLabel("UTM Spheroid", utm), 0, 0);
    Coordcmb = named(new QComboBox(utm), "Coordcmb");
    utmGrid->addWidget(Coordcmb, 0, 1, 1, 3);
    utmGrid->addWidget(new QLabel("Zone", utm), 1, 0);
    ZoneTxt = box(utm, "ZoneTxt", 0);
    utmGrid->addWidget(ZoneTxt, 1, 1);
    utmGrid->addWidget(new QLabel("( 1 - 60 )", utm), 1, 2);
    // A label, so the event filter never runs its text through KeepNumberChars.
    ZoneLtr = named(new QLabel(utm), "ZoneLtr");
    utmGrid->addWidget(ZoneLtr, 1, 3);
    utmGrid->addWidget(new QLabel("Hemisphere", utm), 2, 0);
    // The group is exclusive: checking one button clears the other, which lets showBoxes set just
    // one of them.
    auto* group = new QButtonGroup(utm);
    for (int j = 0; j < 2; ++j) {
        Hemisphere[j] = named(new QRadioButton(j == 0 ? "N" : "S", utm), QString("Hemisphere(%1)").arg(j));
        group->addButton(Hemisphere[j]);
        utmGrid->addWidget(Hemisphere[j], 2, 1 + j);
    }
    Hemisphere[0]->setChecked(true);
    utmGrid->addWidget(new QLabel("X", utm), 3, 0);
    XXTxt = box(utm, "XXTxt", 20);
    utmGrid->addWidget(XXTxt, 3, 1, 1, 3);
    utmGrid->addWidget(new QLabel("Y", utm), 4, 0);
    YYTxt = box(utm, "YYTxt", 20);
    utmGrid->addWidget(YYTxt, 4, 1, 1, 3);
    utmGrid->addWidget(button(utm, 2), 5, 3);
    zoneErr = errorLabel(utm, "zoneErr");
    utmGrid->addWidget(zoneErr, 5, 0);

    auto* all = new QVBoxLayout(this);
    all->addWidget(dd);
    all->addWidget(dms);
    all->addWidget(utm);
    // Must come after the layout, since Form_Load fills Coordcmb.
    Form_Load();
}

void FrmCrdCalc::Form_Load() {
    CrdCalcFormOpen = true;
    QtComboList list(Coordcmb);
    model::FillSpheroidCombo(list, 1);
    // The measuring system; WGS 84 when none is set, so that a conversion always has a system.
    const long measuring = view::MapViewState.MapProjectionSettings.MeasureCrs;
    // The list begins with record 1, so a system's position is its number less one: system 5 is
    // selected at position 4.
    Coordcmb->setCurrentIndex(static_cast<int>(measuring >= 1 ? measuring : model::WGS84System) - 1);
}

void FrmCrdCalc::refillSystems() {
    refillSystemList(Coordcmb);
}

CrdCalcBoxes FrmCrdCalc::readBoxes() const {
    CrdCalcBoxes b;
    b.LatTxt = text(LatTxt), b.LngTxt = text(LngTxt);
    b.LatDTxt = text(LatDTxt), b.LatMTxt = text(LatMTxt), b.LatSTxt = text(LatSTxt);
    b.LngDTxt = text(LngDTxt), b.LngMTxt = text(LngMTxt), b.LngSTxt = text(LngSTxt);
    b.ZoneTxt = text(ZoneTxt), b.XXTxt = text(XXTxt), b.YYTxt = text(YYTxt);
    b.ZoneLtr = ZoneLtr->text().toStdString();
    b.Hemisphere = Hemisphere[1]->isChecked() ? 1 : 0;
    // The system number comes from the entry's data, not from its position; 0 means that nothing
    // is selected.
    b.Crs = Coordcmb->currentIndex() < 0 ? 0 : static_cast<long>(Coordcmb->currentData().toLongLong());
    // isVisibleTo gives the label's own state even while the window itself is hidden, where
    // isVisible would be false.
    b.DDErr = DDErr->isVisibleTo(this);
    b.DMSErr = DMSErr->isVisibleTo(this);
    b.zoneErr = zoneErr->isVisibleTo(this);
    return b;
}

void FrmCrdCalc::showBoxes(const CrdCalcBoxes& b) {
    setText(LatTxt, b.LatTxt), setText(LngTxt, b.LngTxt);
    setText(LatDTxt, b.LatDTxt), setText(LatMTxt, b.LatMTxt), setText(LatSTxt, b.LatSTxt);
    setText(LngDTxt, b.LngDTxt), setText(LngMTxt, b.LngMTxt), setText(LngSTxt, b.LngSTxt);
    setText(ZoneTxt, b.ZoneTxt), setText(XXTxt, b.XXTxt), setText(YYTxt, b.YYTxt);
    ZoneLtr->setText(QString::fromStdString(b.ZoneLtr));
    // Any value but 1 selects N.
    Hemisphere[b.Hemisphere == 1 ? 1 : 0]->setChecked(true);
    DDErr->setVisible(b.DDErr);
    DMSErr->setVisible(b.DMSErr);
    zoneErr->setVisible(b.zoneErr);
}

void FrmCrdCalc::CalculateCmd_Click(int index) {
    CrdCalcBoxes b = readBoxes();
    // The qualifier is needed: inside the class, plain CalculateCmd names the array of buttons.
    coords::CalculateCmd(b, index);
    showBoxes(b);
}

// A click that moves the focus to a Convert button cleans the box just left before
// CalculateCmd_Click reads it. Text written by showBoxes is not filtered until its box next loses
// the focus.
bool FrmCrdCalc::eventFilter(QObject* watched, QEvent* event) {
    // Every box keeps only number characters when it loses the focus.
    if (event->type() == QEvent::FocusOut)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            box->setText(QString::fromStdString(model::KeepNumberChars(box->text().toStdString())));
    // The base returns false, so the box still handles the event itself.
    return QWidget::eventFilter(watched, event);
}

void FrmCrdCalc::Form_Unload() {
    CrdCalcFormOpen = false;
    // An exception from the main window is dropped here so that deleteLater is still reached.
    try {
        view::MainForm().Show();
        if (model::LayerCount > 0) view::MainForm().EditPicSetFocus();
    } catch (...) {
    }
    // Deletion waits for the event loop, so code still running in this window can finish first.
    deleteLater();
}

} // namespace coords
