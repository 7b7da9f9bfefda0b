/*
 * Builds the window that converts a whole layer between geographic and UTM coordinates, and runs
 * the conversion. cmbLyr_Click judges from the layer's bounding box which side it is on, enables
 * only the arrow leading away from that side, and proposes system, zone and hemisphere from the
 * layer's .prj. convert reads those choices back from the controls, calls ConvertLayerCoords and
 * learns the outcome from the shared flags CoordsConvertFailed, CoordsConvertRefused and
 * CoordsConvertStopped. It ends in cmbLyr_Click again, because the layer may have changed sides.
 */
#include "coords/frmCoords.h"

#include "coords/combo_list_qt.h"
#include "coords/conversion_source.h"
#include "coords/coordinate_calculator.h"
#include "coords/layer_conversion.h"
#include "coords/tool_window_flags.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "model/spheroid_table.h"
#include "model/utm.h"
#include "platform/text_codec.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include "platform/controls/named_control.h"
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace coords {

namespace {

using platform::named;

// Hidden at first. convert shows the label of the side whose zone is not 1 to 60, and hides both
// after a conversion that went through.
QLabel* errorLabel(QWidget* parent, const QString& name) {
    auto* label = named(new QLabel("Error", parent), name);
    label->setStyleSheet("color: red");
    label->setVisible(false);
    return label;
}

// A latitude of exactly 0 counts as North.
std::string zoneText(double lat, double lon) {
    return std::to_string(model::GetUTMZone(lat, lon)) + " " + (lat < 0 ? "South" : "North");
}

} // namespace

frmCoords::frmCoords(QWidget* owner) : ToolWindowFrame(owner, CoordsFormOpen, "Coordinates System") {
    setObjectName("frmCoords");
    setWindowTitle("Convert Vector and Raster Layer Coordinates System");
    // Like every tool window, it opens on the layer selected in the layer list.
    startOnSelectedLayer();

    Frame3 = named(new QGroupBox(this), "Frame3");
    auto* layerRow = new QHBoxLayout(Frame3);
    layerRow->addWidget(named(new QLabel("Layer", Frame3), "Lbl(0)"));
    cmbLyr = makeLayerCombo("cmbLyr");
    // The result of a run on one layer is no word about the next one chosen.
    connect(cmbLyr, &QComboBox::currentIndexChanged, this, [this] {
        if (!FunctionRunning) progressPanel().setStatusText("");
    });
    layerRow->addWidget(cmbLyr, 1);

    // One side per direction: k = 1 the geographic side, k = 0 the UTM side.
    auto buildSide = [this](QGroupBox* inner, int k, QGridLayout* grid, int row) {
        grid->addWidget(named(new QLabel("Zone", inner), QString("Label10(%1)").arg(k)), row, 0);
        ZoneTxt[k] = named(new QLineEdit(inner), QString("ZoneTxt(%1)").arg(k));
        grid->addWidget(ZoneTxt[k], row, 1);
        grid->addWidget(named(new QLabel("( 1 - 60 )", inner), QString("Label11(%1)").arg(k)), row, 2);
        zoneErr[k] = errorLabel(inner, QString("zoneErr(%1)").arg(k));
        grid->addWidget(zoneErr[k], row, 3);
        grid->addWidget(named(new QLabel("Hemisphere", inner), QString("Label12(%1)").arg(k)), row + 1, 0);
        // The group makes N and S of one side exclude each other, so checking one clears the
        // other.
        auto* group = new QButtonGroup(inner);
        // The UTM side (k = 0) takes entries 0 and 1 of Hemisphere, the geographic side (k = 1)
        // entries 2 and 3; the even entry is N.
        const int n = k == 0 ? 0 : 2;
        for (int j = 0; j < 2; ++j) {
            Hemisphere[n + j] =
                named(new QRadioButton(j == 0 ? "N" : "S", inner), QString("Hemisphere(%1)").arg(n + j));
            group->addButton(Hemisphere[n + j]);
            grid->addWidget(Hemisphere[n + j], row + 1, 1 + j);
        }
        Hemisphere[n]->setChecked(true);
        // editingFinished comes from Return or from leaving the box, not from setText, so the
        // zones that cmbLyr_Click and convert write do not pass through the filter.
        connect(ZoneTxt[k], &QLineEdit::editingFinished, this, [this, k] { ZoneTxt_Validate(k); });
    };

    GeoFrame = named(new QGroupBox(this), "GeoFrame");
    GeoFrame2 = named(new QGroupBox(GeoFrame), "GeoFrame2");
    auto* geoOuter = new QVBoxLayout(GeoFrame);
    geoOuter->addWidget(GeoFrame2);
    auto* geoGrid = new QGridLayout(GeoFrame2);
    geoGrid->addWidget(named(new QLabel("Geographic", GeoFrame2), "Label3"), 0, 0, 1, 4);
    buildSide(GeoFrame2, 1, geoGrid, 1);
    // buildSide has filled rows 1 and 2 of this grid, so the corner zones start at row 3.
    geoGrid->addWidget(named(new QLabel("Left - Bottom Zone", GeoFrame2), "Label4"), 3, 0, 1, 2);
    ZoneLbl[0] = named(new QLabel(" ", GeoFrame2), "ZoneLbl(0)");
    geoGrid->addWidget(ZoneLbl[0], 3, 2, 1, 2);
    geoGrid->addWidget(named(new QLabel("Right - Top Zone ", GeoFrame2), "Label5"), 4, 0, 1, 2);
    ZoneLbl[1] = named(new QLabel(GeoFrame2), "ZoneLbl(1)");
    geoGrid->addWidget(ZoneLbl[1], 4, 2, 1, 2);

    UtmFrame = named(new QGroupBox(this), "UtmFrame");
    UtmFrame2 = named(new QGroupBox(UtmFrame), "UtmFrame2");
    auto* utmOuter = new QVBoxLayout(UtmFrame);
    utmOuter->addWidget(UtmFrame2);
    auto* utmGrid = new QGridLayout(UtmFrame2);
    utmGrid->addWidget(named(new QLabel("UTM Spheroid", UtmFrame2), "Label7"), 0, 0);
    Coordcmb = named(new QComboBox(UtmFrame2), "Coordcmb");
    utmGrid->addWidget(Coordcmb, 0, 1, 1, 3);
    buildSide(UtmFrame2, 0, utmGrid, 1);

    makeCmd0("<<");
    Cmd[1]->setText(">>");
    connect(Cmd[0], &QPushButton::clicked, this, [this] { Cmd_Click(0); });
    connect(Cmd[1], &QPushButton::clicked, this, [this] { Cmd_Click(1); });
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Cmd[0]);
    buttons->addWidget(Cmd[1]);
    buttons->addStretch();

    auto* frames = new QHBoxLayout;
    frames->addWidget(GeoFrame, 1);
    frames->addLayout(buttons);
    frames->addWidget(UtmFrame, 1);

    auto* note = new QHBoxLayout;
    note->addWidget(named(new QLabel("Note : ", this), "Label1"));
    auto* noteText =
        named(new QLabel("Convert Layer Coordinates System is a very powerfull tool, So please use it "
                         "carefully. To undo Convert, Do not Save Changes and Reload layer from "
                         "layers menu",
                         this),
              "Label2");
    noteText->setWordWrap(true);
    note->addWidget(noteText, 1);

    auto* all = new QVBoxLayout(this);
    all->addWidget(Frame3);
    all->addLayout(frames);
    all->addWidget(Cmd[2], 0, Qt::AlignHCenter);
    all->addWidget(ProgBar);
    all->addWidget(txtFunc);
    all->addLayout(note);
    // Only the inputs are named here: the arrows, Cmd[2] and the progress widgets lie outside
    // these three boxes.
    lockWhileRunning({Frame3, UtmFrame2, GeoFrame2});

    // The systems from record 1 on; the measuring system preselected (WGS 84 when none is set).
    const auto& settings = view::MapViewState.MapProjectionSettings;
    QtComboList list(Coordcmb);
    model::FillSpheroidCombo(list, 1);
    const long measuring = settings.MeasureCrs >= 1 ? settings.MeasureCrs : model::WGS84System;
    // The list starts at record 1, so record n stands at position n - 1: record 3 is selected with
    // index 2. The same step is taken for the systems cmbLyr_Click proposes.
    Coordcmb->setCurrentIndex(static_cast<int>(measuring) - 1);
    ZoneTxt[0]->setText(QString::number(settings.MeasureZone));
    // A stored hemisphere of 255 means south; every other value selects N.
    Hemisphere[settings.MeasureHemisphere == 255 ? 1 : 0]->setChecked(true);
    Form_Load();
}

// Skipped during a run, because cmbLyr_Click would enable an arrow again, disable Cmd[2] and could
// change the chosen system. convert calls cmbLyr_Click itself once the run is finished.
void frmCoords::ApplyEnablingRule() {
    if (FunctionRunning) return;
    cmbLyr_Click();
}

// Without a border the frame marks the side the layer's coordinates are on now; cmbLyr_Click draws
// the other side, or both when no layer is chosen, with one.
void frmCoords::drawFrame(QGroupBox* frame, bool border) {
    // Bordered in the button-face colour, or borderless in the inactive-caption colour.
    frame->setFlat(!border);
    // Without this the frame would not paint the Window colour set below.
    frame->setAutoFillBackground(true);
    QPalette p = frame->palette();
    p.setColor(QPalette::Window, border ? palette().color(QPalette::Button)
                                        : palette().color(QPalette::Inactive, QPalette::Highlight));
    frame->setPalette(p);
}

void frmCoords::cmbLyr_Click() {
    const long layer = itemData(cmbLyr);
    // The first list position and slots below 1 count as no layer: both arrows go off and no zone
    // is shown.
    if (cmbLyr->currentIndex() <= 0 || !model::IsLayerSlot(layer) || layer < 1) {
        Cmd[0]->setEnabled(false);
        Cmd[1]->setEnabled(false);
        drawFrame(GeoFrame, true);
        drawFrame(UtmFrame, true);
        ZoneLbl[0]->clear();
        ZoneLbl[1]->clear();
        return;
    }
    Cmd[2]->setEnabled(false);
    const model::ShpFileHeader& box = model::LayerTable[layer].Shape.ShpHeader;
    // Wider than the geographic range on purpose: ±360 and ±180.
    const bool projected = box.Xmin < -360 || box.Xmax > 360 || box.Ymin < -180 || box.Ymax > 180;
    if (projected) {
        // The system, zone and hemisphere the layer's .prj states: its system of the table where
        // the table has it, and its UTM zone.
        long zone = 0;
        // zone 0 and south false stand for "nothing stated", since PrjTableSystem leaves both
        // alone when the .prj names no UTM zone.
        bool south = false;
        const long stated = PrjTableSystem(layer, zone, south);
        // The system and the zone are tested separately, because a .prj can state a UTM zone on a
        // system the table does not have. The result is then 0 while zone is set, and only the
        // zone and hemisphere are proposed.
        if (stated > 0) Coordcmb->setCurrentIndex(static_cast<int>(stated) - 1);
        // With no zone stated, the refusal below is asked with zone 1 north, merely a valid zone,
        // to learn whether the .prj contradicts UTM at all. A layer without a .prj gets no refusal
        // there and keeps the zone already in the box.
        if (zone > 0) {
            ZoneTxt[0]->setText(QString::number(zone));
            Hemisphere[south ? 1 : 0]->setChecked(true);
        } else if (stated <= 0 && !ConversionPrjRefusal(layer, itemData(Coordcmb), true, 1, false).empty()) {
            // A .prj of another projection (a national grid): no zone is proposed that the conversion
            // would only refuse.
            ZoneTxt[0]->clear();
        }
        // The window says why the conversion cannot take the layer before a run does.
        const long proposedZone = zone > 0 ? zone : 1;
        // The system is read from the combo again, so the test covers what was just proposed
        // above.
        if (const std::string why = ConversionRefusal(layer, itemData(Coordcmb), true, proposedZone, south);
            !why.empty())
            progressPanel().setStatusText(why);
        ZoneLbl[0]->clear();
        ZoneLbl[1]->clear();
        drawFrame(GeoFrame, true);
        drawFrame(UtmFrame, false);
        Cmd[0]->setEnabled(true);
        Cmd[1]->setEnabled(false);
        return;
    }
    // Latitude goes first, so Y is passed before X. The two labels name the zones of the lower
    // left and upper right corners; when they differ, the layer spans more than one zone and the
    // user has to choose one.
    ZoneLbl[0]->setText(QString::fromStdString(zoneText(box.Ymin, box.Xmin)));
    ZoneLbl[1]->setText(QString::fromStdString(zoneText(box.Ymax, box.Xmax)));
    drawFrame(GeoFrame, false);
    drawFrame(UtmFrame, true);
    Cmd[0]->setEnabled(false);
    Cmd[1]->setEnabled(true);
    // The datum the layer's .prj states, where the table has a system on it.
    long zone = 0;
    // zone and south are only needed for the call. A geographic layer takes its hemisphere from
    // its middle latitude below, and its zone box stays as it is.
    bool south = false;
    if (const long stated = PrjTableSystem(layer, zone, south); stated > 0)
        Coordcmb->setCurrentIndex(static_cast<int>(stated) - 1);
    // Read after the proposal above, so that the origin belongs to the system now selected.
    const long crs = itemData(Coordcmb);
    const double origin = model::isSpheroidIndex(crs)
                              ? model::SpheroidTable[static_cast<std::size_t>(crs)].LatitudeOfOrigin
                              : 0;
    // With Ymin -10, Ymax 4 and an origin of 0 the middle is -3, so S (entry 3) is checked.
    Hemisphere[(box.Ymax + box.Ymin) / 2 < origin ? 3 : 2]->setChecked(true);
    // Longitudes and latitudes the conversion cannot take (in grads, on another datum) are named now,
    // not after a run.
    if (const std::string why = ConversionRefusal(layer, crs, false, 1, false); !why.empty())
        progressPanel().setStatusText(why);
}

// Only filters the characters; whether the zone lies in 1 to 60 is tested in convert.
void frmCoords::ZoneTxt_Validate(int index) {
    ZoneTxt[index]->setText(
        QString::fromStdString(model::KeepNumberChars(ZoneTxt[index]->text().toStdString())));
}

void frmCoords::Cmd_Click(int index) {
    if (index == 2) {
        Cmd2_Click();
        return;
    }
    convert(index == 1);
    // Reached after every arrow click, also when startRun declined or the conversion failed.
    endClick();
}

void frmCoords::convert(bool toUtm) {
    const long layer = itemData(cmbLyr);
    // The name is needed for the messages before the layer is known to be usable, so a number that
    // is no layer slot gives an empty one.
    const std::string name = model::IsLayerSlot(layer) ? model::LayerTable[layer].Name : std::string();
    const std::string system = Coordcmb->currentText().toStdString();
    const std::string direction =
        toUtm ? " from Geographic to " + system : " from " + system + " to Geographic";
    // The cancel message is built beforehand and handed to startRun. When that returns false,
    // nothing has been started, so finishRun is not called.
    if (!startRun(" *** Converting Coordinates System in Layer " + name + direction +
                  " has been canceled *** "))
        return;
    // Zone and hemisphere are read from the side the layer is on now: the geographic one (1) for
    // ">>", the UTM one (0) for "<<".
    const int side = toUtm ? 1 : 0;
    const int other = 1 - side;
    // A layer that is not loaded falls through to finishRun without a conversion or a message
    // here.
    if (model::LayerTable[layer].LoadState != model::LayerNotLoaded) {
        // The zone is rounded first, then it must name one of the 60 zones.
        const long zone = zoneOfText(ZoneTxt[side]->text().toStdString());
        if (validZone(zone)) {
            const long crs = itemData(Coordcmb);
            const bool south = Hemisphere[toUtm ? 3 : 1]->isChecked();
            try {
                // The first system is the source and the second the target, with 0 standing for
                // geographic: ">>" passes 0 and crs, "<<" passes crs and 0.
                ConvertLayerCoords(layer, toUtm ? 0 : crs, toUtm ? crs : 0, zone, south, &progressPanel());
            } catch (...) {
                // An exception is reported like any other failure, and finishRun below is still
                // reached.
                CoordsConvertFailed = true;
            }
            if (CoordsConvertFailed) {
                // A refusal named its reason and the cancel: a third line naming the chosen system as
                // the layer's would say what the refusal just denied.
                if (!CoordsConvertRefused)
                    view::LogMessage(" *** Converting Coordinates System in Layer " + name + direction +
                                     " has been canceled *** ");
            } else if (CoordsConvertStopped) {
                // A stopped conversion leaves the layer as it was: nothing was converted.
                view::LogMessage(" *** Converting Coordinates System in Layer " + name + direction +
                                 " has been terminated *** ");
            } else {
                // The converted layer can go back with the same choice.
                ZoneTxt[other]->setText(ZoneTxt[side]->text());
                const int from = toUtm ? 2 : 0, to = toUtm ? 0 : 2;
                // Both lines are needed. Qt ignores unchecking the checked button of an exclusive
                // group, so with the target on N and the source on S the first line changes
                // nothing, and the second checks S and thereby clears N.
                Hemisphere[to]->setChecked(Hemisphere[from]->isChecked());
                Hemisphere[to + 1]->setChecked(Hemisphere[from + 1]->isChecked());
                zoneErr[0]->setVisible(false);
                zoneErr[1]->setVisible(false);
                view::LogMessage("Converting Coordinates System in Layer " + name +
                                 (toUtm ? direction : direction + " "));
            }
        } else {
            // A zone outside 1 to 60 only shows the label; no conversion is tried and nothing is
            // logged here.
            zoneErr[side]->setVisible(true);
        }
    }
    finishRun();
    // Reads the layer's box again: once ">>" has moved it beyond ±360 and ±180, "<<" is the arrow
    // enabled.
    cmbLyr_Click();
}

} // namespace coords
