#include "terrain/frmContour.h"

#include "model/busy_stop.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/shape_layer_files.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "terrain/contour_builder.h"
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

const char* const Operation = "Contour Surface(s) Analysis";
const char* const CanceledNotice = " *** Contour Surface(s) Analysis has been canceled *** ";

float boxNumber(const QLineEdit* box) {
    return static_cast<float>(platform::ParseLocaleNumberLenient(box->text().trimmed().toStdString()));
}

} // namespace

frmContour::frmContour(QWidget* owner) : SurfaceToolWindow(owner, SurfaceFormsOpen[1], Operation) {
    setWindowTitle(Operation);

    frmLayerFrame = named(new QFrame(this), "frmLayerFrame");
    frmLayerFrame->setFrameShape(QFrame::StyledPanel);
    FrmcmbLyr = makeLayerCombo("FrmcmbLyr");
    HeightField = named(new QComboBox(this), "HeightField");
    cmdCrt = makeCriteriaCombo();
    makeSurfOptions(3, "Do not Build Surface, and Use Height Layer as Surface");

    // The frame of the two numbers keeps its given name; it is not the frame's tolerance group.
    auto* numberFrame = named(new QFrame(this), "ToleranceFrame");
    numberFrame->setFrameShape(QFrame::StyledPanel);
    ContInterval = named(new QLineEdit("1", this), "ContInterval");
    BaseContour = named(new QLineEdit("0", this), "BaseContour");
    watchNumberBox(ContInterval);
    watchNumberBox(BaseContour);

    toLayerFrame = named(new QFrame(this), "toLayerFrame");
    toLayerFrame->setFrameShape(QFrame::StyledPanel);
    ToShpLyr = named(new QLineEdit(this), "ToShpLyr");
    lockWhileRunning({HeightField, ContInterval, BaseContour, ToShpLyr});

    makeCmd0("Browse");
    Cmd[1]->setText("Build");
    for (int k = 0; k <= 1; ++k)
        connect(Cmd[static_cast<std::size_t>(k)], &QPushButton::clicked, this, [this, k] { Cmd_Click(k); });
    disconnect(Cmd[2], &QPushButton::clicked, this, nullptr);
    connect(Cmd[2], &QPushButton::clicked, this, [this] { Cmd_Click(2); });
    connect(FrmcmbLyr, &QComboBox::currentIndexChanged, this, [this] { FrmcmbLyr_Click(); });
    connect(HeightField, &QComboBox::currentIndexChanged, this, [this] { HeightField_Click(); });
    connect(ToShpLyr, &QLineEdit::textChanged, this, [this] { ToShpLyr_Change(); });
    connect(ContInterval, &QLineEdit::textChanged, this, [this] { ContInterval_Change(); });

    const char* captions[] = {"Height Layer",     "Height Field",  "Height Creteria",
                              "Contour Interval", "Base Contour",  "Unit (s)",
                              "Unit (s)",         "Contour Layer", "Note : "};
    for (int k = 0; k < 9; ++k) {
        auto* label = named(new QLabel(captions[k], this), QString("lbl(%1)").arg(k));
        if (k < static_cast<int>(lbl.size())) lbl[static_cast<std::size_t>(k)] = label;
    }

    layOutLayerRows(frmLayerFrame, FrmcmbLyr, HeightField, cmdCrt);
    auto* numbers = new QGridLayout(numberFrame);
    numbers->addWidget(lbl[3], 0, 0);
    numbers->addWidget(ContInterval, 0, 1);
    numbers->addWidget(lbl[5], 0, 2);
    numbers->addWidget(lbl[4], 1, 0);
    numbers->addWidget(BaseContour, 1, 1);
    numbers->addWidget(lbl[6], 1, 2);
    auto* toGrid = new QGridLayout(toLayerFrame);
    toGrid->addWidget(lbl[7], 0, 0);
    toGrid->addWidget(ToShpLyr, 0, 1);
    toGrid->addWidget(Cmd[0], 0, 2);

    auto* grid = new QGridLayout(this);
    grid->addWidget(frmLayerFrame, 0, 0, 1, 3);
    grid->addWidget(SurfOptionFrame, 1, 0, 1, 3);
    grid->addWidget(numberFrame, 2, 0, 1, 3);
    grid->addWidget(toLayerFrame, 3, 0, 1, 3);
    layOutFooter(grid, 4, lbl[8],
                 "Contour Surface(s) Analysis is a very powerfull tool, So please use it carefully. ");

    Form_Load();
    Cmd[0]->setEnabled(true);
    SurfOption_Click(1);
}

void frmContour::FrmcmbLyr_Click() {
    if (FunctionRunning) return;
    fillHeightField(HeightField, itemData(FrmcmbLyr));
    HeightField_Click();
}

void frmContour::HeightField_Click() {
    ApplyEnablingRule();
}

void frmContour::ToShpLyr_Change() {
    ApplyEnablingRule();
}

void frmContour::ContInterval_Change() {
    ApplyEnablingRule();
}

void frmContour::ApplyEnablingRule() {
    if (FunctionRunning || !HeightField || !ToShpLyr || !ContInterval) return;
    const bool chosen = itemData(FrmcmbLyr) != 0;
    Cmd[1]->setEnabled(chosen && !trimmedText(ToShpLyr).empty() && boxNumber(ContInterval) != 0 &&
                       heightChosen(HeightField));
    for (QWidget* w : {static_cast<QWidget*>(cmdCrt), static_cast<QWidget*>(HeightField),
                       static_cast<QWidget*>(ContInterval), static_cast<QWidget*>(BaseContour)})
        w->setEnabled(chosen);
}

void frmContour::Cmd_Click(int index) {
    runCmdClick(index, {[this] { browseNewShape("NewContour", ToShpLyr); }, [this] { build(); },
                        [this] { terminate(); }});
}

void frmContour::build() {
    const long layer = itemData(FrmcmbLyr);
    if (layer <= 0) return;
    if (SurfaceState.SurfaceBusy) {
        view::LogMessage(CanceledNotice);
        return;
    }
    const long criteria = itemData(cmdCrt);
    const long field = static_cast<long>(HeightField->currentData().toLongLong());
    const float interval = boxNumber(ContInterval);
    const float base = boxNumber(BaseContour);
    const int method = chosenMethod();
    runAction("Cmd_Click", CanceledNotice, [&] {
        SurfaceState.SurfaceStop = false;
        const std::string path = model::ChangeFileExt(trimmedText(ToShpLyr), "shp");
        ToShpLyr->setText(QString::fromStdString(path));
        MakeContourShapeFile(path);
        if (model::ShpIOError != 0 || model::DbfError != 0) {
            view::LogMessage(CanceledNotice);
            return;
        }
        BuildContours(layer, criteria, field, interval, base, path, method, form_);
    });
}

void frmContour::terminate() {
    const long layer = itemData(FrmcmbLyr);
    if (!FunctionRunning || !confirmTerminate(layer, Operation)) return;
    model::SetLayerStop(layer, true);
    SurfaceState.SurfaceStop = true;
    platform::DoEvents();
}

} // namespace terrain
