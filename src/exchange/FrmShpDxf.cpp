/*
 * Drives the export of a shape layer to a DXF file from a window with a layer, a selection
 * criterion, a label option and a target path. The layer and the path together decide whether
 * Convert is enabled. Convert runs the writer between the frame's startRun and finishRun, and the
 * enabling rule is applied again once the run has ended.
 */
#include "exchange/FrmShpDxf.h"

#include "exchange/dxf_writer.h"
#include "exchange/export_file_request.h"
#include "exchange/tool_window_flags.h"
#include "model/current_dir.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/shape_types.h"
#include "platform/dialogs.h"
#include "view/message_log.h"
#include "view/save_file_dialog.h"

#include "platform/controls/named_control.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace exchange {

namespace {

using platform::trimmedText;

using platform::label;

} // namespace

FrmShpDxf::FrmShpDxf(QWidget* owner)
    : ToolWindowFrame(owner, ShpDxfFormOpen, "Convert Shape Layer to Autocad Dxf File") {
    setWindowTitle("Convert Shape Layer to Autocad Dxf File");
    // Every layer but image layers.
    FrmcmbLyr = makeLayerCombo("FrmcmbLyr", {1, 3, 5, 8, 11, 13, 15, 18, 21, 23, 25, 28, 31, 100});
    cmdCrt = makeCriteriaCombo();
    IsLabeled = new QCheckBox("Apply Label settings in Layer Properties menu", this);
    IsLabeled->setObjectName("IsLabeled");
    ToDxf = new QLineEdit(this);
    ToDxf->setObjectName("ToDxf");
    lockWhileRunning({IsLabeled, ToDxf});

    // Terminate is the frame's question about the busy layer.
    routeCommands(
        "Browse", "Convert", [this](int k) { Cmd_Click(k); }, false);
    // Each change of the path, typed or set by code, passes through the enabling rule.
    connect(ToDxf, &QLineEdit::textChanged, this, [this] { ToDxf_Change(); });

    auto* grid = new QGridLayout(this);
    const int commands = layOutRows(
        grid, 0, 3,
        {{label("From Layer", "lblFromLayer", this), FrmcmbLyr},
         {label("Creteria", "lblCriteria", this), cmdCrt},
         {nullptr, IsLabeled},
         {label("Autocad Dxf File", "lblDxfFile", this), ToDxf, Cmd[0]},
         {label("Note : ", "lblNote", this),
          label("Convert Shape to Autocad Dxf is a very powerfull tool, So please use it carefully. ",
                "lblNoteText", this)}});
    layOutCommands(grid, commands, 3);

    // Comes after the layer combo is built and laid out, and before the first enabling of the
    // commands.
    startOnSelectedLayer();

    Form_Load();
    Cmd[0]->setEnabled(true);
    // The text signal is already connected, so this change runs the enabling rule; the blank
    // counts as no path once trimmed.
    ToDxf->setText(" ");
}

// Left alone during a run. Without a layer, Terminate is switched off too, but the rule never
// switches it on.
void FrmShpDxf::ApplyEnablingRule() {
    if (FunctionRunning) return;
    const bool chosen = itemData(FrmcmbLyr) != 0;
    cmdCrt->setEnabled(chosen);
    Cmd[1]->setEnabled(chosen && !trimmedText(ToDxf).empty());
    if (!chosen) Cmd[2]->setEnabled(false);
}

void FrmShpDxf::FrmcmbLyr_Click() {
    ApplyEnablingRule();
}

void FrmShpDxf::ToDxf_Change() {
    ApplyEnablingRule();
}

// Only Browse and Convert have actions here, since Terminate is left to the frame.
void FrmShpDxf::Cmd_Click(int index) {
    runCmdClick(index, {[this] { browse(); }, [this] { convert(); }});
}

// The chosen layer goes into the request for the save dialog. An empty result means no file was
// chosen and keeps the path already entered.
void FrmShpDxf::browse() {
    const std::string path =
        view::AskSaveFile(ExportFileRequest(itemData(FrmcmbLyr), "Make New AutoCad Dxf File", "dxf",
                                            "Dxf files (*.dxf)|*.dxf|All files (*.*)|*.*"),
                          "dxf");
    if (!path.empty()) ToDxf->setText(QString::fromStdString(path));
}

void FrmShpDxf::convert() {
    const long layer = itemData(FrmcmbLyr);
    if (layer == 0) return;
    // When the frame declines to start, nothing has been changed yet, so finishRun is not called.
    if (!startRun(" *** Convert Shape Layer to Autocad Dxf File has been canceled *** ")) return;
    // Any exception ends in a log message instead of leaving the function, so finishRun below is
    // reached after a failed export as well.
    try {
        const std::string path = model::ChangeFileExt(trimmedText(ToDxf), "dxf");
        ToDxf->setText(QString::fromStdString(path));
        ExportLayerToDxf(layer, static_cast<int>(itemData(cmdCrt)), path, IsLabeled->isChecked(),
                         &progressPanel());
    } catch (...) {
        view::LogMessage(" *** Error in Cmd_Click *** ");
    }
    finishRun();
    // Has to follow finishRun, because the rule does nothing while FunctionRunning is set.
    ApplyEnablingRule();
}

} // namespace exchange
