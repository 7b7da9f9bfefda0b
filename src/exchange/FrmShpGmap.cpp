/*
 * Holds two exports in one window: a single layer written to a script file, or the whole map
 * written to an html page. Every button click arrives at Cmd_Click as an index from 0 to 5, which
 * picks the browse, convert or terminate action of its half. FunctionRunning and siteRunning_
 * together tell which half is at work, and the Terminate actions read them to find the layer to
 * stop. Text changes in the path boxes lead to ApplyEnablingRule, which does nothing during a run.
 */
#include "exchange/FrmShpGmap.h"

#include "exchange/FrmShpKml.h"
#include "exchange/export_file_request.h"
#include "exchange/tool_window_flags.h"
#include "exchange/web_map_site.h"
#include "exchange/web_map_writer.h"
#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "platform/dialogs.h"
#include "view/message_log.h"
#include "view/save_file_dialog.h"

#include "platform/controls/named_control.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace exchange {

namespace {

using platform::named;
using platform::trimmedText;

const char* const TitleWord = "Convert Shape Layer to Google Map Api File";

using platform::label;

} // namespace

FrmShpGmap::FrmShpGmap(QWidget* owner) : ToolWindowFrame(owner, ShpGmapFormOpen, TitleWord) {
    setWindowTitle("Convert Shape files to HTML GIS Web Site Application");
    FrmcmbLyr = makeLayerCombo("FrmcmbLyr"); // every layer, image layers included
    cmdCrt = makeCriteriaCombo();
    for (int k = 0; k < 2; ++k) {
        ToGmap[k] = named(new QLineEdit(this), QString("ToGmap(%1)").arg(k));
        IsWithTable[k] = named(new QCheckBox("Table Data", this), QString("IsWithTable(%1)").arg(k));
        IsEncrypted[k] = named(new QCheckBox("Encrypt Shape", this), QString("IsEncrypted(%1)").arg(k));
        // Menu is not in this list, so convertSite switches it off by hand and the rule switches
        // it on again.
        lockWhileRunning({ToGmap[k], IsWithTable[k], IsEncrypted[k]});
    }
    IsWithMenu = named(new QCheckBox("Menu", this), "IsWithMenu");
    IsWithMenu->setChecked(true);

    // The frame's Terminate asks only about a busy layer; these writers leave the layer unmarked.
    routeCommands("Browse", "Convert", [this](int k) { Cmd_Click(k); });
    const char* siteCaptions[] = {"Browse", "Convert", "Terminate"};
    for (int k = 0; k < 3; ++k) {
        // The site buttons follow on from the frame's three: k = 0 is named Cmd(3) and sends index
        // 3, k = 2 sends 5, matching the handler order in Cmd_Click.
        SiteCmd[k] = named(new QPushButton(siteCaptions[k], this), QString("Cmd(%1)").arg(k + 3));
        SiteCmd[k]->setEnabled(k == 0);
        connect(SiteCmd[k], &QPushButton::clicked, this, [this, k] { Cmd_Click(k + 3); });
    }
    for (int k = 0; k < 2; ++k)
        connect(ToGmap[k], &QLineEdit::textChanged, this, [this, k] { ToGmap_Change(k); });

    auto* layerFrame = named(new QGroupBox("Convert Shape files to Java Script GIS Web Site Module ", this),
                             "frmLayerFrame");
    auto* g0 = new QGridLayout(layerFrame);
    g0->addWidget(label("From Layer", "lbl(0)", layerFrame), 0, 0);
    g0->addWidget(FrmcmbLyr, 0, 1, 1, 3);
    g0->addWidget(label("Creteria", "lbl(1)", layerFrame), 1, 0);
    g0->addWidget(cmdCrt, 1, 1, 1, 3);
    g0->addWidget(label("Layer JS File", "lbl(2)", layerFrame), 2, 0);
    g0->addWidget(ToGmap[0], 2, 1, 1, 2);
    g0->addWidget(Cmd[0], 2, 3);
    g0->addWidget(IsWithTable[0], 3, 1);
    g0->addWidget(IsEncrypted[0], 3, 2);
    g0->addWidget(Cmd[1], 4, 2);
    g0->addWidget(Cmd[2], 4, 3);

    auto* siteFrame = named(
        new QGroupBox("Convert All visible Shape files to HTML GIS Web Site Application", this), "Frame1");
    auto* g1 = new QGridLayout(siteFrame);
    g1->addWidget(label("Map Html File", "lbl(3)", siteFrame), 0, 0);
    g1->addWidget(ToGmap[1], 0, 1, 1, 2);
    g1->addWidget(SiteCmd[0], 0, 3);
    g1->addWidget(IsWithTable[1], 1, 1);
    g1->addWidget(IsEncrypted[1], 1, 2);
    g1->addWidget(IsWithMenu, 1, 3);
    g1->addWidget(SiteCmd[1], 2, 2);
    g1->addWidget(SiteCmd[2], 2, 3);

    auto* grid = new QGridLayout(this);
    grid->addWidget(layerFrame, 0, 0, 1, 2);
    grid->addWidget(siteFrame, 1, 0, 1, 2);
    grid->addWidget(label("Note : ", "lbl(4)", this), 2, 0);
    auto* note =
        label("Convert Shape files to HTML GIS Web Site Application is a very powerfull tool, So please "
              "use it carefully. ",
              "lbl(5)", this);
    note->setWordWrap(true);
    grid->addWidget(note, 2, 1);
    grid->addWidget(ProgBar, 3, 0, 1, 2);
    grid->addWidget(txtFunc, 4, 0, 1, 2);

    startOnSelectedLayer();

    Form_Load();
    Cmd[0]->setEnabled(true);
    // The text signals are already connected, so each of these two lines runs the rule; a single
    // blank trims to empty and both Convert buttons stay off until a path is entered.
    ToGmap[0]->setText(" ");
    ToGmap[1]->setText(" ");
}

void FrmShpGmap::ApplyEnablingRule() {
    // SiteCmd[2] is the last of the controls used here to be created, so testing it and ToGmap[1]
    // keeps a call during construction away from null pointers. During a run the rule must not
    // touch the buttons, or it would switch Terminate off.
    if (FunctionRunning || !ToGmap[1] || !SiteCmd[2]) return;
    const bool chosen = itemData(FrmcmbLyr) != 0;
    cmdCrt->setEnabled(chosen);
    Cmd[1]->setEnabled(chosen && !trimmedText(ToGmap[0]).empty());
    Cmd[2]->setEnabled(false);
    SiteCmd[0]->setEnabled(true);
    // The site export needs no chosen layer: with "None" and a path in the second box, Cmd[1] is
    // off and this button is on.
    SiteCmd[1]->setEnabled(!trimmedText(ToGmap[1]).empty());
    SiteCmd[2]->setEnabled(false);
    IsWithMenu->setEnabled(true);
}

void FrmShpGmap::FrmcmbLyr_Click() {
    ApplyEnablingRule();
}

void FrmShpGmap::ToGmap_Change(int) {
    ApplyEnablingRule();
}

void FrmShpGmap::Cmd_Click(int index) {
    runCmdClick(index, {
                           [this] { browse(0); },
                           [this] { convertLayer(); },
                           [this] {
                               // A site run is excluded, because the layer chosen in the combo box
                               // need not be the one being written then.
                               if (FunctionRunning && !siteRunning_)
                                   AskToTerminateLayer(itemData(FrmcmbLyr), TitleWord);
                           },
                           [this] { browse(1); },
                           [this] { convertSite(); },
                           [this] {
                               // GmapSiteLayer is read at the click, so the question is about the
                               // layer being written at that moment; AskToTerminateLayer ignores a
                               // number below 1.
                               if (siteRunning_) AskToTerminateLayer(GmapSiteLayer, TitleWord);
                           },
                       });
}

void FrmShpGmap::browse(int half) {
    const char* ext = half == 0 ? "js" : "html";
    platform::FileDialogRequest request;
    if (half == 0) {
        request = ExportFileRequest(itemData(FrmcmbLyr), "Convert Shape Layer to GIS Web Site Module", ext,
                                    "Java Script files (*.js)|*.js|All files (*.*)|*.*");
    } else {
        // The site's page proposes a name no file in CurrentDir has yet, not a layer's name.
        request = ExportFileRequest(0, "Convert All Shape Layers to GIS Web Site Application", ext,
                                    "Html files (*.html)|*.html|All files (*.*)|*.*");
        request.fileName = model::CurrentDir + model::MakeUniqueFileName(model::CurrentDir, "index", "html");
    }
    const std::string path = view::AskSaveFile(request, ext);
    if (!path.empty()) ToGmap[half]->setText(QString::fromStdString(path));
}

void FrmShpGmap::convertLayer() {
    const long layer = itemData(FrmcmbLyr);
    if (layer == 0) return;
    if (!startRun(" *** Convert Shape Layers to Google Map Api File has been canceled *** ")) return;
    for (QPushButton* b : SiteCmd)
        b->setEnabled(false);
    try {
        // The box gets the adjusted path back, so it shows the name handed to the writer. The rule
        // this triggers returns at once, as a run is on.
        const std::string path = model::ChangeFileExt(trimmedText(ToGmap[0]), "js");
        ToGmap[0]->setText(QString::fromStdString(path));
        WriteGmapLayerJs(layer, static_cast<int>(itemData(cmdCrt)), path, IsEncrypted[0]->isChecked(),
                         IsWithTable[0]->isChecked(), &progressPanel());
    } catch (...) {
        view::LogMessage(" *** Error in Cmd_Click *** ");
    }
    finishRun();
}

void FrmShpGmap::convertSite() {
    // The site export takes in many layers, so one busy layer anywhere is enough to refuse it,
    // before any state is changed.
    if (model::AnyLayerBusy()) {
        view::LogMessage(
            " *** Convert All Layers to GIS Html Web Site Google Map Api File has been canceled *** ");
        return;
    }
    // Set before the run starts, so that Terminate and a close during the run turn to
    // GmapSiteLayer.
    siteRunning_ = true;
    runLocked("Cmd_Click", [this] {
        Cmd[2]->setEnabled(false);
        SiteCmd[0]->setEnabled(false);
        SiteCmd[1]->setEnabled(false);
        SiteCmd[2]->setEnabled(true);
        IsWithMenu->setEnabled(false);
        const std::string path = model::ChangeFileExt(trimmedText(ToGmap[1]), "html");
        ToGmap[1]->setText(QString::fromStdString(path));
        ExportGmapSite(path, IsEncrypted[1]->isChecked(), IsWithTable[1]->isChecked(),
                       IsWithMenu->isChecked(), &progressPanel());
    });
    siteRunning_ = false;
    // Has to come after the run, since the rule returns early while FunctionRunning is set; it
    // turns Menu and the site's Browse on again.
    ApplyEnablingRule();
}

// The stop request goes out before the base handler runs. Once UnloadRequested is set, a repeated
// close does not make it again.
void FrmShpGmap::closeEvent(QCloseEvent* event) {
    // A close during the site export stops the layer being written, which ends the site after it.
    if (siteRunning_ && !UnloadRequested && GmapSiteLayer > 0) model::SetLayerStop(GmapSiteLayer, true);
    ToolWindowFrame::closeEvent(event);
}

} // namespace exchange
