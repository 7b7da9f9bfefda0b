#include "terrain/frm2Dto3D.h"

#include "model/busy_stop.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/shape_layer_files.h"
#include "platform/do_events.h"
#include "terrain/convert_3d.h"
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

const char* const CanceledNotice = " *** Convert 2D to 3D Surface(s) Analysis has been canceled *** ";

} // namespace

frm2Dto3D::frm2Dto3D(QWidget* owner)
    : SurfaceToolWindow(owner, SurfaceFormsOpen[2], "Convert 2D to 3D Surface Analysis") {
    setWindowTitle("Convert 2D to 3D Surface(s) Analysis");

    frmLayerFrame = named(new QFrame(this), "frmLayerFrame");
    frmLayerFrame->setFrameShape(QFrame::StyledPanel);
    // The 2D layer's combo is the frame's first layer combo, so its busy test comes first.
    F2DcmbLyr = makeLayerCombo("F2DcmbLyr");
    HcmbLyr = makeLayerCombo("HcmbLyr");
    HeightField = named(new QComboBox(this), "HeightField");
    HcmdCrt = makeCriteriaCombo();
    HcmdCrt->setObjectName("HcmdCrt");
    f2DcmdCrt = makeCriteriaCombo();
    f2DcmdCrt->setObjectName("f2DcmdCrt");
    makeSurfOptions(3, "Do not Build Surface, and Use Height Layer as Surface ");

    toLayerFrame = named(new QFrame(this), "toLayerFrame");
    toLayerFrame->setFrameShape(QFrame::StyledPanel);
    ToShpLyr = named(new QLineEdit(this), "ToShpLyr");
    lockWhileRunning({HeightField, ToShpLyr});

    makeCmd0("Browse");
    Cmd[1]->setText("Convert");
    for (int k = 0; k <= 1; ++k)
        connect(Cmd[static_cast<std::size_t>(k)], &QPushButton::clicked, this, [this, k] { Cmd_Click(k); });
    disconnect(Cmd[2], &QPushButton::clicked, this, nullptr);
    connect(Cmd[2], &QPushButton::clicked, this, [this] { Cmd_Click(2); });
    connect(HcmbLyr, &QComboBox::currentIndexChanged, this, [this] { HcmbLyr_Click(); });
    connect(F2DcmbLyr, &QComboBox::currentIndexChanged, this, [this] { F2DcmbLyr_Click(); });
    connect(HeightField, &QComboBox::currentIndexChanged, this, [this] { HeightField_Click(); });
    connect(ToShpLyr, &QLineEdit::textChanged, this, [this] { ToShpLyr_Change(); });

    const char* captions[] = {"Height Layer",     "Height Field", "Height Creteria", "From 2D Layer",
                              "From 2D Creteria", "To 3D Layer",  "Note : "};
    for (int k = 0; k < 7; ++k)
        lbl[static_cast<std::size_t>(k)] = named(new QLabel(captions[k], this), QString("lbl(%1)").arg(k));
    // The frame of the 2D layer keeps its given name.
    auto* fromFrame = named(new QFrame(this), "ToleranceFrame");
    fromFrame->setFrameShape(QFrame::StyledPanel);

    layOutLayerRows(frmLayerFrame, HcmbLyr, HeightField, HcmdCrt);
    auto* fromGrid = new QGridLayout(fromFrame);
    fromGrid->addWidget(lbl[3], 0, 0);
    fromGrid->addWidget(F2DcmbLyr, 0, 1);
    fromGrid->addWidget(lbl[4], 1, 0);
    fromGrid->addWidget(f2DcmdCrt, 1, 1);
    auto* toGrid = new QGridLayout(toLayerFrame);
    toGrid->addWidget(lbl[5], 0, 0);
    toGrid->addWidget(ToShpLyr, 0, 1);
    toGrid->addWidget(Cmd[0], 0, 2);

    auto* grid = new QGridLayout(this);
    grid->addWidget(frmLayerFrame, 0, 0, 1, 3);
    grid->addWidget(fromFrame, 1, 0, 1, 3);
    grid->addWidget(SurfOptionFrame, 2, 0, 1, 3);
    grid->addWidget(toLayerFrame, 3, 0, 1, 3);
    layOutFooter(
        grid, 4, lbl[6],

        "Convert 2D to 3D Surface(s) Analysis is a very powerfull tool, So please use it carefully. ");

    Form_Load();
    Cmd[0]->setEnabled(true);
    SurfOption_Click(1);
}

void frm2Dto3D::HcmbLyr_Click() {
    if (FunctionRunning) return;
    fillHeightField(HeightField, itemData(HcmbLyr));
    HeightField_Click();
}

void frm2Dto3D::F2DcmbLyr_Click() {
    ApplyEnablingRule();
}

void frm2Dto3D::HeightField_Click() {
    ApplyEnablingRule();
}

void frm2Dto3D::ToShpLyr_Change() {
    ApplyEnablingRule();
}

void frm2Dto3D::ApplyEnablingRule() {
    if (FunctionRunning || !HeightField || !ToShpLyr || !f2DcmdCrt) return;
    const bool height = itemData(HcmbLyr) != 0;
    const bool source = itemData(F2DcmbLyr) != 0;
    Cmd[1]->setEnabled(height && source && !trimmedText(ToShpLyr).empty() && heightChosen(HeightField));
    HcmdCrt->setEnabled(height);
    HeightField->setEnabled(height);
    f2DcmdCrt->setEnabled(source);
}

void frm2Dto3D::Cmd_Click(int index) {
    runCmdClick(index, {[this] { browseNewShape("New2Dto3D", ToShpLyr); }, [this] { convert(); },
                        [this] { terminate(); }});
}

void frm2Dto3D::convert() {
    const long heightLayer = itemData(HcmbLyr);
    const long sourceLayer = itemData(F2DcmbLyr);
    if (heightLayer <= 0 || sourceLayer <= 0) return;
    if (SurfaceState.SurfaceBusy) {
        view::LogMessage(CanceledNotice);
        return;
    }
    const long heightCriteria = itemData(HcmdCrt);
    const long sourceCriteria = itemData(f2DcmdCrt);
    const long field = static_cast<long>(HeightField->currentData().toLongLong());
    const int method = chosenMethod();
    runAction("Cmd_Click", CanceledNotice, [&] {
        SurfaceState.SurfaceStop = false;
        const std::string path = model::ChangeFileExt(trimmedText(ToShpLyr), "shp");
        ToShpLyr->setText(QString::fromStdString(path));
        Make3DShapeFile(sourceLayer, path);
        if (model::ShpIOError != 0 || model::DbfError != 0) {
            view::LogMessage(CanceledNotice);
            return;
        }
        Convert2DTo3D(heightLayer, heightCriteria, field, sourceLayer, sourceCriteria, path, method, form_);
    });
}

void frm2Dto3D::terminate() {
    const long heightLayer = itemData(HcmbLyr);
    const long sourceLayer = itemData(F2DcmbLyr);
    // The question names the 2D layer; the stop goes to both layers.
    if (!FunctionRunning || !confirmTerminate(sourceLayer, "Convert 2D to 3D Surface Analysis")) return;
    if (heightLayer > 0) model::SetLayerStop(heightLayer, true);
    model::SetLayerStop(sourceLayer, true);
    SurfaceState.SurfaceStop = true;
    platform::DoEvents();
}

} // namespace terrain
