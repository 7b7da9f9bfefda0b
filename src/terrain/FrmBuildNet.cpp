/*
 * Lets the user pick a polyline layer and a tolerance, builds that layer's network and lets the
 * build be stopped. A click goes through Cmd_Click to build or terminate. The two commands meet
 * only in the layer's busy and stop flags: terminate sets the stop flag while BuildShortestPathNet
 * runs inside runAction, and build reads it afterwards to decide whether to log success.
 */
#include "terrain/FrmBuildNet.h"

#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "platform/dialogs.h"
#include "platform/do_events.h"
#include "terrain/network_files.h"
#include "terrain/tool_window_flags.h"
#include "view/message_log.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace terrain {

FrmBuildNet::FrmBuildNet(QWidget* owner) : ToolWindowFrame(owner, BuildNetFormOpen, "Build NetWork") {
    setWindowTitle("Building Shortest Path NetWork");
    FrmcmbLyr = makeLayerCombo("FrmcmbLyr", {3, 13, 23});
    lbl[0] = new QLabel("Polyline Layers", this);
    lbl[0]->setObjectName("Lbl(0)");
    buildToleranceGroup("Map Unites ( 1 Meter = almost 0.00001 Decimal Degree )");
    lbl[5]->setObjectName("Lbl(5)");
    lbl[6]->setObjectName("Lbl(6)");
    Cmd[1]->setText("Build");
    connect(Cmd[1], &QPushButton::clicked, this, [this] { Cmd_Click(1); });
    // Terminate asks a second time while the build has not yet seen the first request.
    disconnect(Cmd[2], &QPushButton::clicked, this, nullptr);
    // Connected after the disconnect, which would otherwise drop this handler too.
    connect(Cmd[2], &QPushButton::clicked, this, [this] { Cmd_Click(2); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(lbl[0], 0, 0);
    grid->addWidget(FrmcmbLyr, 0, 1, 1, 2);
    grid->addWidget(ToleranceFrame, 1, 0, 1, 3);
    grid->addWidget(Cmd[1], 2, 1);
    grid->addWidget(Cmd[2], 2, 2);
    grid->addWidget(ProgBar, 3, 0, 1, 3);
    grid->addWidget(txtFunc, 4, 0, 1, 3);

    Form_Load();
}

void FrmBuildNet::Cmd_Click(int index) {
    // Entry 0 is empty because this window's commands start at 1.
    runCmdClick(index, {[] {}, [this] { build(); }, [this] { terminate(); }});
}

void FrmBuildNet::build() {
    const long layer = itemData(FrmcmbLyr);
    if (layer <= 0) return;
    if (NetFormOpen) {
        view::LockLayerList();
        platform::dialogs().messageBox("Please close Shortest Path menu before Building Shortest NetWork ",
                                       "");
        view::UnlockLayerList();
        return;
    }
    runAction("Cmd_Click", " *** Building Shortest Path NetWork has been canceled *** ", [&] {
        BuildShortestPathNet(layer, &progressPanel(), toleranceValue());
        // The layer is checked again since it may no longer be a slot after the build, and a
        // stopped build logs no success line.
        if (model::IsLayerSlot(layer) && !model::IsLayerStopRequested(layer))
            view::LogMessage("Building Shortest Path NetWork for Layer " + model::LayerTable[layer].Name);
    });
}

void FrmBuildNet::terminate() {
    const long layer = itemData(FrmcmbLyr);
    if (layer <= 0 || !model::IsLayerBusy(layer) || !askToStopLayer(layer, "Build NetWork")) return;
    // The build may end while the question is open; a stop set then would mark an idle layer.
    if (model::IsLayerBusy(layer)) {
        model::SetLayerStop(layer, true);
        platform::DoEvents();
    }
}

} // namespace terrain
