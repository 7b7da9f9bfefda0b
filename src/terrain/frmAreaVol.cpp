/*
 * Runs the area and volume calculation for a height surface against a horizontal plane, and shows
 * the report as text in the window, so no output name is asked for. A new height layer refills the
 * height fields, and ApplyEnablingRule allows Calculate once a layer and a height source are
 * chosen. calculate then reads the boxes into locals and starts the run, whose text comes back
 * through a callback.
 */
#include "terrain/frmAreaVol.h"

#include "model/layer_table.h"
#include "platform/vb_runtime.h"
#include "terrain/area_volume.h"
#include "terrain/tool_window_flags.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace terrain {

namespace {

// Serves as the window title, as the name given to the base class and as the name passed on by
// Terminate, so one edit changes all three.
const char* const Operation = "Calculate Area and Volume of Surface(s)";
const char* const CanceledNotice = " *** Calculate Area and Volume of Surface(s) has been canceled *** ";

} // namespace

frmAreaVol::frmAreaVol(QWidget* owner) : SurfaceToolWindow(owner, SurfaceFormsOpen[3], Operation) {
    setWindowTitle(Operation);

    frmLayerFrame = makePanel("frmLayerFrame");
    HcmbLyr = makeLayerCombo("HcmbLyr");
    HeightField = named(new QComboBox(this), "HeightField");
    HcmdCrt = makeCriteriaCombo();
    HcmdCrt->setObjectName("HcmdCrt");
    makeSurfOptions(3, "Do not Build Surface, and Use Height Layer as Surface ");

    toLayerFrame = makePanel("toLayerFrame");
    // Both buttons need the same parent: Qt makes radio buttons exclusive among siblings. With
    // "Above Plane" checked at the start, one of the two stays checked, and calculate needs to
    // test just the first.
    UpDwn[0] = named(new QRadioButton("Above Plane", toLayerFrame), "UpDwn(0)");
    UpDwn[1] = named(new QRadioButton("Below Plane", toLayerFrame), "UpDwn(1)");
    UpDwn[0]->setChecked(true);
    HghtPlan = named(new QLineEdit("0", this), "HghtPlan");
    HghtPlan->selectAll();
    watchNumberBox(HghtPlan);
    ToOutTxt = named(new QPlainTextEdit(this), "ToOutTxt");
    lockWhileRunning({HeightField, HghtPlan, ToOutTxt});

    // No text is given for the first button, as there is no file to browse for; Calculate keeps
    // index 1 and Terminate index 2, as in the other surface windows.
    routeCommands(nullptr, "Calculate", [this](int k) { Cmd_Click(k); });
    connect(HcmbLyr, &QComboBox::currentIndexChanged, this, [this] { HcmbLyr_Click(); });
    connect(HeightField, &QComboBox::currentIndexChanged, this, [this] { HeightField_Click(); });

    makeLabels({"Height Layer", "Height Field", "Height Creteria", "Heihgt of Plane", "Note : "});

    layOutLayerRows(frmLayerFrame, HcmbLyr, HeightField, HcmdCrt);
    layOutRows(toLayerFrame, 2, {{lbl[3], HghtPlan}, {UpDwn[0], UpDwn[1]}});

    auto* grid = new QGridLayout(this);
    grid->addWidget(frmLayerFrame, 0, 0, 1, 3);
    grid->addWidget(SurfOptionFrame, 1, 0, 1, 3);
    grid->addWidget(toLayerFrame, 2, 0, 1, 3);
    grid->addWidget(ToOutTxt, 3, 0, 1, 3);
    layOutFooter(grid, 4, lbl[4],
                 "Calculate Area and Voume of Surface(s) is a very powerfull tool, So please use "
                 "it carefully. ");

    Form_Load();
    SurfOption_Click(1);
}

void frmAreaVol::HcmbLyr_Click() {
    if (FunctionRunning) return;
    fillHeightField(HeightField, itemData(HcmbLyr));
    HeightField_Click();
}

void frmAreaVol::ApplyEnablingRule() {
    if (FunctionRunning || !HeightField) return;
    const bool chosen = itemData(HcmbLyr) != 0;
    Cmd[1]->setEnabled(chosen && heightChosen(HeightField));
    HcmdCrt->setEnabled(chosen);
    HeightField->setEnabled(chosen);
}

void frmAreaVol::Cmd_Click(int index) {
    // The empty action holds place 0, so that the other two stay at 1 and 2.
    runCmdClick(index, {[] {}, [this] { calculate(); },
                        [this] { terminateSurfaceRun(itemData(HcmbLyr), Operation); }});
}

void frmAreaVol::calculate() {
    const long layer = itemData(HcmbLyr);
    if (layer <= 0) return;
    const long criteria = itemData(HcmdCrt);
    const long field = heightSource(HeightField);
    // The plane is narrowed to float, about seven significant digits: 16777217 becomes 16777216.
    const float plane =
        static_cast<float>(platform::ParseLocaleNumberLenient(HghtPlan->text().trimmed().toStdString()));
    const int side = UpDwn[0]->isChecked() ? 1 : -1;
    const int method = chosenMethod();
    // The text reaches the window through the callback, and setPlainText replaces what an earlier
    // call left there. The string report lives just for this run.
    runSurface(CanceledNotice, [&] {
        std::string report;
        CalcSurfaceAreaVolume(
            layer, criteria, field, plane, report, side, method, form_,
            [this](const std::string& text) { ToOutTxt->setPlainText(QString::fromStdString(text)); });
    });
}

} // namespace terrain
