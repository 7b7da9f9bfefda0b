#include "terrain/frmTinSurf.h"

#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/shape_layer_files.h"
#include "model/shape_types.h"
#include "platform/dialogs.h"
#include "platform/do_events.h"
#include "platform/text_codec.h"
#include "terrain/tin_builder.h"
#include "terrain/tool_window_flags.h"
#include "view/message_log.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace terrain {

namespace {

const char* const CanceledNotice = " *** Build Tin Surface(s) has been canceled *** ";

template <typename W> W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

std::string trimmedText(const QLineEdit* box) {
    return box->text().trimmed().toStdString();
}

} // namespace

frmTinSurf::frmTinSurf(QWidget* owner) : ToolWindowFrame(owner, SurfaceFormsOpen[0], "Build Tin Surface(s)") {
    setWindowTitle("Build Tin Surface(s)");
    form_.Panel = &progressPanel();

    frmLayerFrame = named(new QFrame(this), "frmLayerFrame");
    frmLayerFrame->setFrameShape(QFrame::StyledPanel);
    HcmbLyr = makeLayerCombo("HcmbLyr");
    HeightField = named(new QComboBox(this), "HeightField");
    HcmdCrt = makeCriteriaCombo();
    HcmdCrt->setObjectName("HcmdCrt");

    SurfOptionFrame = named(new QGroupBox(this), "SurfOptionFrame");
    auto* options = new QVBoxLayout(SurfOptionFrame);
    SurfOption[1] = named(new QRadioButton("Build Surface by Delaunay Triangulation Method", SurfOptionFrame),
                          "SurfOption(1)");
    SurfOption[2] = named(new QRadioButton("Build Surface by Matrix Triangulation Method", SurfOptionFrame),
                          "SurfOption(2)");
    for (int k = 1; k <= 2; ++k) {
        options->addWidget(SurfOption[static_cast<std::size_t>(k)]);
        connect(SurfOption[static_cast<std::size_t>(k)], &QRadioButton::clicked, this,
                [this, k] { SurfOption_Click(k); });
    }

    toLayerFrame = named(new QFrame(this), "toLayerFrame");
    toLayerFrame->setFrameShape(QFrame::StyledPanel);
    ToShpLyr = named(new QLineEdit(this), "ToShpLyr");
    lockWhileRunning({HeightField, ToShpLyr, SurfOptionFrame});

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
    auto* note = named(
        new QLabel("Building Tin Surface Analysis is a very powerfull tool, So please use it carefully. ",
                   this),
        "lblNoteText");
    note->setWordWrap(true);

    auto* layerGrid = new QGridLayout(frmLayerFrame);
    layerGrid->addWidget(lbl[0], 0, 0);
    layerGrid->addWidget(HcmbLyr, 0, 1);
    layerGrid->addWidget(lbl[1], 1, 0);
    layerGrid->addWidget(HeightField, 1, 1);
    layerGrid->addWidget(lbl[2], 2, 0);
    layerGrid->addWidget(HcmdCrt, 2, 1);
    auto* toGrid = new QGridLayout(toLayerFrame);
    toGrid->addWidget(lbl[3], 0, 0);
    toGrid->addWidget(ToShpLyr, 0, 1);
    toGrid->addWidget(Cmd[0], 0, 2);

    auto* grid = new QGridLayout(this);
    grid->addWidget(frmLayerFrame, 0, 0, 1, 3);
    grid->addWidget(SurfOptionFrame, 1, 0, 1, 3);
    grid->addWidget(toLayerFrame, 2, 0, 1, 3);
    grid->addWidget(lbl[4], 3, 0);
    grid->addWidget(note, 3, 1, 1, 2);
    grid->addWidget(Cmd[1], 4, 1);
    grid->addWidget(Cmd[2], 4, 2);
    grid->addWidget(ProgBar, 5, 0, 1, 3);
    grid->addWidget(txtFunc, 6, 0, 1, 3);

    Form_Load();
    Cmd[0]->setEnabled(true);
    SurfOption[1]->setChecked(true);
    SurfOption_Click(1);
}

void frmTinSurf::HcmbLyr_Click() {
    if (FunctionRunning) return;
    const QSignalBlocker quiet(HeightField);
    HeightField->clear();
    const long layer = itemData(HcmbLyr);
    const bool chosen = layer > 0 && model::IsLayerSlot(layer);
    if (!chosen) {
        HeightField->addItem("None", -1);
    } else {
        const long type = model::LayerTable[layer].Shape.WorkShapeType;
        const bool zType = type == 11 || type == 13 || type == 15 || type == 18;
        if (zType)
            HeightField->addItem("Shape Z Value", 0);
        else
            HeightField->addItem("None", -1);
        // Every field is offered, whatever its type.
        const long fields = model::LayerTable[layer].Table.FieldCount;
        for (long k = 1; k <= fields; ++k)
            HeightField->addItem(QString::fromStdString(platform::textFromFileBytes(
                                     model::GetFieldName(layer, static_cast<int>(k)))),
                                 static_cast<qlonglong>(k));
    }
    HcmdCrt->setEnabled(chosen);
    HeightField->setEnabled(chosen);
    HeightField->setCurrentIndex(0);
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
    const bool can = itemData(HcmbLyr) != 0 && !trimmedText(ToShpLyr).empty() &&
                     HeightField->currentIndex() >= 0 && HeightField->currentData().toLongLong() != -1;
    Cmd[1]->setEnabled(can);
    const bool chosen = itemData(HcmbLyr) != 0;
    HcmdCrt->setEnabled(chosen);
    HeightField->setEnabled(chosen);
}

void frmTinSurf::SurfOption_Click(int index) {
    if (index < 1 || index > 2) return;
    method_ = index;
    for (int k = 1; k <= 2; ++k) {
        QFont font = SurfOption[static_cast<std::size_t>(k)]->font();
        font.setBold(k == index);
        SurfOption[static_cast<std::size_t>(k)]->setFont(font);
    }
    SurfOption[static_cast<std::size_t>(index)]->setChecked(true);
}

void frmTinSurf::Cmd_Click(int index) {
    runCmdClick(index, {[this] { browse(); }, [this] { build(); }, [this] { terminate(); }});
}

void frmTinSurf::browse() {
    view::LockLayerList();
    platform::FileDialogRequest request;
    request.title = "Make New Shape Layer";
    request.defaultExt = "shp";
    request.filter = "Layer files (*.shp)|*.shp|All files (*.*)|*.*";
    request.filterIndex = 1;
    request.initialFolder = model::CurrentDir;
    request.fileName = model::MakeUniqueFileName(model::CurrentDir, "NewTin", "shp");
    request.overwritePrompt = true;
    const platform::FileDialogResult chosen = platform::dialogs().saveFile(request);
    if (chosen.accepted && !chosen.fileName().empty()) {
        model::CurrentDir = model::GetFileDir(chosen.fileName());
        ToShpLyr->setText(QString::fromStdString(model::ChangeFileExt(chosen.fileName(), "shp")));
    }
    view::UnlockLayerList();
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
    const int method = method_;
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
    if (!FunctionRunning || layer <= 0 || !model::IsLayerSlot(layer)) return;
    const model::LayerRecord& r = model::LayerTable[layer];
    const std::string prompt =
        "  Would you like to Terminate " + r.BusyFunction + " Function in layer " + r.Name + " ?   \r\n";
    if (platform::dialogs().messageBox(prompt, r.Name + " : Build Tin Surface(s) Message Box ",
                                       platform::MessageButtons::YesNo,
                                       platform::MessageIcon::Question) == platform::MessageResult::Yes) {
        model::SetLayerStop(layer, true);
        SurfaceState.SurfaceStop = true;
        platform::DoEvents();
    }
}

void frmTinSurf::closeEvent(QCloseEvent* event) {
    // The first close during the run stops it; an idle window stops nothing.
    if (!UnloadRequested && FunctionRunning) SurfaceState.SurfaceStop = true;
    ToolWindowFrame::closeEvent(event);
}

} // namespace terrain
