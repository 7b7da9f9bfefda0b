#include "terrain/frmAreaVol.h"

#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "terrain/area_volume.h"
#include "terrain/tool_window_flags.h"
#include "view/message_log.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace terrain {

namespace {

const char* const Operation = "Calculate Area and Volume of Surface(s)";
const char* const CanceledNotice = " *** Calculate Area and Volume of Surface(s) has been canceled *** ";

} // namespace

frmAreaVol::frmAreaVol(QWidget* owner) : SurfaceToolWindow(owner, SurfaceFormsOpen[3], Operation) {
    setWindowTitle(Operation);

    frmLayerFrame = named(new QFrame(this), "frmLayerFrame");
    frmLayerFrame->setFrameShape(QFrame::StyledPanel);
    HcmbLyr = makeLayerCombo("HcmbLyr");
    HeightField = named(new QComboBox(this), "HeightField");
    HcmdCrt = makeCriteriaCombo();
    HcmdCrt->setObjectName("HcmdCrt");
    makeSurfOptions(3, "Do not Build Surface, and Use Height Layer as Surface ");

    toLayerFrame = named(new QFrame(this), "toLayerFrame");
    toLayerFrame->setFrameShape(QFrame::StyledPanel);
    UpDwn[0] = named(new QRadioButton("Above Plane", toLayerFrame), "UpDwn(0)");
    UpDwn[1] = named(new QRadioButton("Below Plane", toLayerFrame), "UpDwn(1)");
    UpDwn[0]->setChecked(true);
    HghtPlan = named(new QLineEdit("0", this), "HghtPlan");
    HghtPlan->selectAll();
    watchNumberBox(HghtPlan);
    ToOutTxt = named(new QPlainTextEdit(this), "ToOutTxt");
    lockWhileRunning({HeightField, HghtPlan, ToOutTxt});

    Cmd[1]->setText("Calculate");
    connect(Cmd[1], &QPushButton::clicked, this, [this] { Cmd_Click(1); });
    disconnect(Cmd[2], &QPushButton::clicked, this, nullptr);
    connect(Cmd[2], &QPushButton::clicked, this, [this] { Cmd_Click(2); });
    connect(HcmbLyr, &QComboBox::currentIndexChanged, this, [this] { HcmbLyr_Click(); });
    connect(HeightField, &QComboBox::currentIndexChanged, this, [this] { HeightField_Click(); });

    const char* captions[] = {"Height Layer", "Height Field", "Height Creteria", "Heihgt of Plane",
                              "Note : "};
    for (int k = 0; k < 5; ++k)
        lbl[static_cast<std::size_t>(k)] = named(new QLabel(captions[k], this), QString("lbl(%1)").arg(k));

    layOutLayerRows(frmLayerFrame, HcmbLyr, HeightField, HcmdCrt);
    auto* planeGrid = new QGridLayout(toLayerFrame);
    planeGrid->addWidget(lbl[3], 0, 0);
    planeGrid->addWidget(HghtPlan, 0, 1);
    planeGrid->addWidget(UpDwn[0], 1, 0);
    planeGrid->addWidget(UpDwn[1], 1, 1);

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

void frmAreaVol::HeightField_Click() {
    ApplyEnablingRule();
}

void frmAreaVol::ApplyEnablingRule() {
    if (FunctionRunning || !HeightField) return;
    const bool chosen = itemData(HcmbLyr) != 0;
    Cmd[1]->setEnabled(chosen && heightChosen(HeightField));
    HcmdCrt->setEnabled(chosen);
    HeightField->setEnabled(chosen);
}

void frmAreaVol::Cmd_Click(int index) {
    runCmdClick(index, {[] {}, [this] { calculate(); }, [this] { terminate(); }});
}

void frmAreaVol::calculate() {
    const long layer = itemData(HcmbLyr);
    if (layer <= 0) return;
    if (SurfaceState.SurfaceBusy) {
        view::LogMessage(CanceledNotice);
        return;
    }
    const long criteria = itemData(HcmdCrt);
    const long field = static_cast<long>(HeightField->currentData().toLongLong());
    const float plane =
        static_cast<float>(platform::ParseLocaleNumberLenient(HghtPlan->text().trimmed().toStdString()));
    const int side = UpDwn[0]->isChecked() ? 1 : -1;
    const int method = chosenMethod();
    runAction("Cmd_Click", CanceledNotice, [&] {
        SurfaceState.SurfaceStop = false;
        std::string report;
        CalcSurfaceAreaVolume(
            layer, criteria, field, plane, report, side, method, form_,
            [this](const std::string& text) { ToOutTxt->setPlainText(QString::fromStdString(text)); });
    });
}

void frmAreaVol::terminate() {
    const long layer = itemData(HcmbLyr);
    if (!FunctionRunning || !confirmTerminate(layer, Operation)) return;
    model::SetLayerStop(layer, true);
    SurfaceState.SurfaceStop = true;
    platform::DoEvents();
}

} // namespace terrain
