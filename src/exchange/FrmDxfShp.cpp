/*
 * Drives the conversion of a DXF file into a shapefile from a window with a path, a shape type and
 * three commands. Edits to the path feed one enabling rule, which decides whether Convert is
 * available. Convert settles the file name, asks about replacing existing files and only then runs
 * the import under the frame's lock. Terminate and closing the window both act on the temporary
 * layer slot that the import reports.
 */
#include "exchange/FrmDxfShp.h"

#include "exchange/dxf_reader.h"
#include "exchange/tool_window_flags.h"
#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/file_replacement.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/shape_type_names.h"
#include "platform/dialogs.h"
#include "platform/do_events.h"
#include "view/message_log.h"

#include "platform/controls/named_control.h"
#include <QCloseEvent>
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

// The controls must exist before they are handed to the lock list, the command routing and the
// layout. The frame receives DxfShpFormOpen as this window's open flag.
FrmDxfShp::FrmDxfShp(QWidget* owner) : ToolWindowFrame(owner, DxfShpFormOpen, "DXF") {
    setWindowTitle("Convert Autocad DXF to Shape file");
    DxfFile = new QLineEdit(this);
    DxfFile->setObjectName("DxfFile");
    toTypLyr = new QComboBox(this);
    toTypLyr->setObjectName("toTypLyr");
    for (const auto& [text, code] : model::NewLayerTypeChoices)
        toTypLyr->addItem(text, static_cast<qlonglong>(code));
    runsEnablingRule(toTypLyr);
    lockWhileRunning({DxfFile, toTypLyr});

    // Terminate stops the import's own slot, not a layer of a combo.
    routeCommands("Browse", "Convert", [this](int k) { Cmd_Click(k); });
    connect(DxfFile, &QLineEdit::textChanged, this, [this] { DxfFile_Change(); });

    auto* grid = new QGridLayout(this);
    const int commands = layOutRows(
        grid, 0, 3,
        {{label("DXF File", "lblDxfFile", this), DxfFile, Cmd[0]},
         {label("Shape Type", "lblShapeType", this), toTypLyr},
         {label("Note : ", "lblNote", this),
          label("Convert Autocad DXF to Shape file is converting the following Entities", "lblNoteText",
                this)},
         {nullptr, label("Arc, Block, Circle, Ellipse, Line, Point, Polyline, Solid, Text, Vertex. ",
                         "lblEntities", this)}});
    layOutCommands(grid, commands, 3);

    Form_Load();
    Cmd[0]->setEnabled(true);
    // Set after the text signal is connected, so the change from the empty text runs the enabling
    // rule. A lone blank is trimmed away there, so Convert stays off until a path is entered.
    DxfFile->setText(" ");
}

// Does nothing during a run, so that a text change made by convert() cannot switch the locked
// controls back on.
void FrmDxfShp::ApplyEnablingRule() {
    if (FunctionRunning) return;
    const bool hasPath = !trimmedText(DxfFile).empty();
    Cmd[1]->setEnabled(hasPath && itemData(toTypLyr) != 0);
    toTypLyr->setEnabled(hasPath);
}

void FrmDxfShp::DxfFile_Change() {
    ApplyEnablingRule();
}

void FrmDxfShp::toTypLyr_Click() {
    ApplyEnablingRule();
}

// The position in the list is the button index: 0 browses, 1 converts, 2 terminates.
void FrmDxfShp::Cmd_Click(int index) {
    runCmdClick(index, {[this] { browse(); }, [this] { convert(); }, [this] { terminate(); }});
}

// The layer list stays locked while the file dialog is open and is unlocked whether or not a file
// was chosen.
void FrmDxfShp::browse() {
    view::LockLayerList();
    platform::FileDialogRequest request;
    request.title = "Convert Autocad Dxf to shape File ";
    request.defaultExt = "dxf";
    request.filter = "Dxf files (*.dxf)|*.dxf|All files (*.*)|*.*";
    request.filterIndex = 1;
    request.fileMustExist = true;
    // A typed path sets the dialog's starting folder and name; with none, it starts in the current
    // directory with the pattern *.dxf.
    const std::string typed = trimmedText(DxfFile);
    request.initialFolder = typed.empty() ? model::CurrentDir : model::GetFileDir(typed);
    request.fileName = typed.empty() ? "*.dxf" : model::GetFileTitle(typed);
    const platform::FileDialogResult chosen = platform::dialogs().openFile(request);
    if (chosen.accepted && !chosen.fileName().empty()) {
        model::CurrentDir = model::GetFileDir(chosen.fileName());
        DxfFile->setText(QString::fromStdString(model::ChangeFileExt(chosen.fileName(), "dxf")));
    }
    view::UnlockLayerList();
}

void FrmDxfShp::convert() {
    // Cmd_Click can be called without the button, so the button's state is checked here as the
    // precondition for a type and a path.
    if (!Cmd[1]->isEnabled()) return;
    const long type = itemData(toTypLyr);
    const std::string path = model::ChangeFileExt(trimmedText(DxfFile), "dxf");
    // Asked before the run starts, so a refusal leaves the path text and the controls as they
    // were.
    if (!confirmReplacing(model::ChangeFileExt(path, "shp"))) {
        view::LogMessage(" *** Convert Autocad DXF to Shape file has been canceled *** ");
        return;
    }
    // The extension is forced to dxf and the settled path written back, so the field shows the
    // name the import receives.
    runLocked("Cmd_Click", [&] {
        DxfFile->setText(QString::fromStdString(path));
        ImportDxfToShape(path, type, &progressPanel(), true);
    });
    // Needed again here because the rule returns early for changes made while the run is on.
    ApplyEnablingRule();
}

bool FrmDxfShp::confirmReplacing(const std::string& shp) {
    // A loaded layer's files are refused by the import itself; nothing to ask.
    if (model::IsLoadedLayerFile(shp)) return true;
    if (!ShapeFileSetExists(shp)) return true;
    // The question names the file that will change: a link's name would hide where the write goes.
    const std::string changed = model::ReplacedFile(shp);
    // Both names appear only when they differ, as in "a.shp (a link to b.shp)".
    const std::string named = changed == shp ? shp : shp + " (a link to " + changed + ")";
    return platform::dialogs().messageBox("The file " + named + " exists. Do you want to replace it?",
                                          "Convert Autocad DXF to Shape file",
                                          platform::MessageButtons::YesNo,
                                          platform::MessageIcon::Question) == platform::MessageResult::Yes;
}

// The slot must be a temporary one that is busy; otherwise there is no import to stop and no
// question is asked.
void FrmDxfShp::terminate() {
    const long slot = DxfImportSlot();
    if (model::IsTempLayerSlot(slot) && model::IsLayerBusy(slot)) askToStopLayer(slot, "DXF");
}

void FrmDxfShp::closeEvent(QCloseEvent* event) {
    // The first close during a run stops the import at its next entity; what was read is saved.
    if (!UnloadRequested && FunctionRunning) {
        // The stop is requested without a question, unlike Terminate, and the frame then handles
        // the close event itself.
        const long slot = DxfImportSlot();
        if (model::IsTempLayerSlot(slot)) model::SetLayerStop(slot, true);
    }
    ToolWindowFrame::closeEvent(event);
}

} // namespace exchange
