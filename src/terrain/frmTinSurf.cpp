#include "terrain/frmTinSurf.h"

#include "model/busy_stop.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/shape_layer_files.h"
#include "model/shape_types.h"
#include "platform/do_events.h"
#include "terrain/tin_builder.h"
#include "terrain/tool_window_flags.h"
#include "view/message_log.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace terrain {

namespace {

const char* const CanceledNotice = " *** Build Tin Surface(s) has been canceled *** ";

} // namespace

frmTinSurf::frmTinSurf(QWidget* owner)
    : SurfaceToolWindow(owner, SurfaceFormsOpen[0], "Build Tin Surface(s)") {
    setWindowTitle("Build Tin Surface(s)");

    frmLayerFrame = named(new QFrame(this), "frmLayerFrame");
    frmLayerFrame->setFrameShape(QFrame::StyledPanel);
    HcmbLyr = makeLayerCombo("HcmbLyr");
    HeightField = named(new QComboBox(this), "HeightField");
    HcmdCrt = makeCriteriaCombo();
    HcmdCrt->setObjectName("HcmdCrt");

    makeSurfOptions(2);

    toLayerFrame = named(new QFrame(this), "toLayerFrame");
    toLayerFrame->setFrameShape(QFrame::StyledPanel);
    ToShpLyr = named(new QLineEdit(this), "ToShpLyr");
    lockWhileRunning({HeightField, ToShpLyr});

    makeCmd0("Browse");
    Cmd[1]->setText("Build");
    for (int k = 0; k <= 1; ++k)
        connect(Cmd[static_cast<std::size_t>(k)], &QPushButton::clicked, this, [this, k] { Cmd_Click(k); });
    // Terminate stops the surface run as well as the height layer's loading.
    disconnect(Cmd[2], &QPushButton::clicked, this, nullptr);
    connect(Cmd[2], &QPushButton::clicked, this, [this] { Cmd_Click(2); });
    connect(HcmbLyr, &QComboBox::currentIndexChanged, this, [this] { HcmbLyr_Click(); });
    connect(HeightField, &QComboBox::currentIndexChanged, this, [this] { HeightField_Click(); });
    connect(ToShpLyr, &QLineEdit::textChanged, this, [this] { ToShpLyr_Change(); });

    const char* captions[] = {"Height Layer", "Height Field", "Height Creteria", "Tin Surface Layer",
                              "Note : "};
    for (int k = 0; k < 5; ++k)
        lbl[static_cast<std::size_t>(k)] = named(new QLabel(captions[k], this), QString("lbl(%1)").arg(k));

    layOutLayerRows(frmLayerFrame, HcmbLyr, HeightField, HcmdCrt);
    auto* toGrid = new QGridLayout(toLayerFrame);
    toGrid->addWidget(lbl[3], 0, 0);
    toGrid->addWidget(ToShpLyr, 0, 1);
    toGrid->addWidget(Cmd[0], 0, 2);

    auto* grid = new QGridLayout(this);
    grid->addWidget(frmLayerFrame, 0, 0, 1, 3);
    grid->addWidget(SurfOptionFrame, 1, 0, 1, 3);
    grid->addWidget(toLayerFrame, 2, 0, 1, 3);
    layOutFooter(grid, 3, lbl[4],
                 "Building Tin Surface Analysis is a very powerfull tool, So please use it carefully. ");

    Form_Load();
    Cmd[0]->setEnabled(true);
    SurfOption[1]->setChecked(true);
    SurfOption_Click(1);
}

void frmTinSurf::HcmbLyr_Click() {
    if (FunctionRunning) return;
    const long layer = itemData(HcmbLyr);
    fillHeightField(HeightField, layer);
    const bool chosen = layer > 0 && model::IsLayerSlot(layer);
    HcmdCrt->setEnabled(chosen);
    HeightField->setEnabled(chosen);
    HeightField_Click();
}

void frmTinSurf::HeightField_Click() {
    ApplyEnablingRule();
}

void frmTinSurf::ToShpLyr_Change() {
    ApplyEnablingRule();
}

void frmTinSurf::ApplyEnablingRule() {
    if (FunctionRunning || !HeightField || !ToShpLyr) return;
    const bool can = itemData(HcmbLyr) != 0 && !trimmedText(ToShpLyr).empty() && heightChosen(HeightField);
    Cmd[1]->setEnabled(can);
    const bool chosen = itemData(HcmbLyr) != 0;
    HcmdCrt->setEnabled(chosen);
    HeightField->setEnabled(chosen);
}

void frmTinSurf::Cmd_Click(int index) {
    runCmdClick(index, {[this] { browseNewShape("NewTin", ToShpLyr); }, [this] { build(); },
                        [this] { terminate(); }});
}

void frmTinSurf::build() {
    const long layer = itemData(HcmbLyr);
    if (layer <= 0) return;
    if (SurfaceState.SurfaceBusy) {
        view::LogMessage(CanceledNotice);
        return;
    }
    const long criteria = itemData(HcmdCrt);
    const long field = static_cast<long>(HeightField->currentData().toLongLong());
    const int method = chosenMethod();
    runAction("Cmd_Click", CanceledNotice, [&] {
        SurfaceState.SurfaceStop = false;
        const std::string path = model::ChangeFileExt(trimmedText(ToShpLyr), "shp");
        ToShpLyr->setText(QString::fromStdString(path));
        MakeTinShapeFile(path);
        if (model::ShpIOError != 0 || model::DbfError != 0) {
            view::LogMessage(CanceledNotice);
            return;
        }
        BuildTinSurfaceLayer(layer, criteria, field, path, method, form_);
    });
}

void frmTinSurf::terminate() {
    const long layer = itemData(HcmbLyr);
    if (!FunctionRunning || !confirmTerminate(layer, "Build Tin Surface(s)")) return;
    model::SetLayerStop(layer, true);
    SurfaceState.SurfaceStop = true;
    platform::DoEvents();
}

} // namespace terrain
