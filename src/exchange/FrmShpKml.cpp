/*
 * Exports one chosen layer to a KML file, and supplies the Terminate question shared with the web
 * map window. Clicks go through Cmd_Click to browse, convert or terminate; browse only fills the
 * path box, while convert takes the layer, criteria and path from the controls. The export runs
 * between startRun and finishRun, and FunctionRunning keeps the enabling rule quiet meanwhile and
 * lets terminate act.
 */
#include "exchange/FrmShpKml.h"

#include "exchange/export_file_request.h"
#include "exchange/kml_writer.h"
#include "exchange/tool_window_flags.h"
#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "platform/dialogs.h"
#include "platform/do_events.h"
#include "view/message_log.h"
#include "view/save_file_dialog.h"

#include "platform/controls/named_control.h"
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

void AskToTerminateLayer(long layer, const std::string& titleWord) {
    // Layer numbers run from 1 to LayerCount; 0, the "None" entry, or a number past the end asks
    // nothing.
    if (layer > 0 && layer <= model::LayerCount) analysis::ToolWindowFrame::askToStopLayer(layer, titleWord);
}

FrmShpKml::FrmShpKml(QWidget* owner)
    : ToolWindowFrame(owner, ShpKmlFormOpen, "Convert Shape Layer to Google KML File") {
    setWindowTitle("Convert Shape Layer to Google KML File");
    // Every layer but image layers.
    FrmcmbLyr = makeLayerCombo("FrmcmbLyr", {1, 3, 5, 8, 11, 13, 15, 18, 21, 23, 25, 28, 31, 100});
    cmdCrt = makeCriteriaCombo();
    ToKML = new QLineEdit(this);
    ToKML->setObjectName("ToKML");
    lockWhileRunning({ToKML});

    // The frame's Terminate asks only about a busy layer; this export leaves the layer unmarked.
    routeCommands("Browse", "Convert", [this](int k) { Cmd_Click(k); });
    connect(ToKML, &QLineEdit::textChanged, this, [this] { ToKML_Change(); });

    auto* grid = new QGridLayout(this);
    const int commands = layOutRows(
        grid, 0, 3,
        {{label("From Layer", "lbl(0)", this), FrmcmbLyr},
         {label("Creteria", "lbl(1)", this), cmdCrt},
         {label("Google KML File", "lbl(2)", this), ToKML, Cmd[0]},
         {label("Note : ", "lbl(3)", this),
          label("Convert Shape to Google KML is a very powerfull tool, So please use it carefully. ",
                "lbl(4)", this)}});
    layOutCommands(grid, commands, 3);

    startOnSelectedLayer();

    Form_Load();
    // The rule never sets Cmd[0], so Browse is switched on by hand. The blank put in the path box
    // next runs the rule, which trims it to nothing and keeps Convert off.
    Cmd[0]->setEnabled(true);
    ToKML->setText(" ");
}

void FrmShpKml::ApplyEnablingRule() {
    if (FunctionRunning) return;
    const bool chosen = itemData(FrmcmbLyr) != 0;
    cmdCrt->setEnabled(chosen);
    Cmd[1]->setEnabled(chosen && !trimmedText(ToKML).empty());
    // Terminate is only switched off here, when no layer is chosen; with a layer its state stays
    // as the frame left it.
    if (!chosen) Cmd[2]->setEnabled(false);
}

void FrmShpKml::FrmcmbLyr_Click() {
    ApplyEnablingRule();
}

void FrmShpKml::ToKML_Change() {
    ApplyEnablingRule();
}

void FrmShpKml::Cmd_Click(int index) {
    runCmdClick(index, {[this] { browse(); }, [this] { convert(); }, [this] { terminate(); }});
}

void FrmShpKml::browse() {
    const std::string path =
        view::AskSaveFile(ExportFileRequest(itemData(FrmcmbLyr), "Make New Google KML File", "kml",
                                            "kml files (*.kml)|*.kml|All files (*.*)|*.*"),
                          "kml");
    if (!path.empty()) ToKML->setText(QString::fromStdString(path));
}

void FrmShpKml::convert() {
    const long layer = itemData(FrmcmbLyr);
    if (layer == 0) return;
    // A refused run leaves without finishRun, which belongs only to a run that has started.
    if (!startRun(" *** Convert Shape Layer to Google KML File has been canceled *** ")) return;
    try {
        const std::string path = model::ChangeFileExt(trimmedText(ToKML), "kml");
        ToKML->setText(QString::fromStdString(path));
        ExportLayerToKml(layer, static_cast<int>(itemData(cmdCrt)), path, &progressPanel());
    } catch (...) {
        view::LogMessage(" *** Error in Cmd_Click *** ");
    }
    // Stands after the catch, so that a failed export also ends its run.
    finishRun();
    // The rule must follow finishRun: while FunctionRunning is set it returns at once.
    ApplyEnablingRule();
}

void FrmShpKml::terminate() {
    if (FunctionRunning) AskToTerminateLayer(itemData(FrmcmbLyr), "Convert Shape Layer to Google KML File");
}

} // namespace exchange
