/*
 * Lets the user choose two layers and the snap options, then runs SnapLayerVertexes through the
 * frame's runAction with the frame's progress panel and tolerance. The constructor makes the
 * combos, moves them into the two group boxes and replaces the frame's Terminate connection with
 * this window's own. Cmd[1] starts a run and Cmd[2] asks for its end; both handlers enable the
 * first button and disable the second.
 */
#include "editing/frmSnap.h"

#include "editing/snap.h"
#include "editing/tool_window_flags.h"
#include "platform/controls/named_control.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace editing {

namespace {

using platform::label;

// Items are numbered from 1 in the order listed, and that number, not the text, is what reaches
// the engine through itemData: "All Vertexes" is 2. Reordering a list therefore changes what a
// choice means.
QComboBox* choiceCombo(const char* name, std::initializer_list<const char*> items, QWidget* parent) {
    auto* combo = platform::named(new QComboBox(parent), name);
    int data = 1;
    for (const char* item : items)
        combo->addItem(item, data++);
    return combo;
}

} // namespace

frmSnap::frmSnap(QWidget* owner) : ToolWindowFrame(owner, SnapFormOpen, "Snap") {
    setObjectName("frmSnap");
    setWindowTitle("Snap Vertexes To");
    frmLayerFrame = platform::named(new QGroupBox(this), "frmLayerFrame");
    toLayerFrame = platform::named(new QGroupBox(this), "toLayerFrame");
    FrmcmbLyr = makeLayerCombo("FrmcmbLyr");
    tocmbLyr = makeLayerCombo("tocmbLyr");
    cmdCrt = makeCriteriaCombo();
    cmdVert = choiceCombo("cmdVert", {"Vertexes at Begin and End", "All Vertexes"}, this);
    cmdRel = choiceCombo("cmdRel",
                         {"Intersect selected Vertexes or Lines In Layer",
                          "Intersect selected Vertexes In Layer", "Intersect selected Lines In Layer"},
                         this);
    lockWhileRunning({cmdVert, cmdRel});
    lbl[0] = label("In Layer", "lbl(0)", frmLayerFrame);
    lbl[1] = label("Creteria", "lbl(1)", frmLayerFrame);
    lbl[2] = label("Vertexes", "lbl(2)", frmLayerFrame);
    lbl[3] = label("Relation", "lbl(3)", toLayerFrame);
    lbl[4] = label("ToLayer", "lbl(4)", toLayerFrame);
    Label1 = label("Note : ", "Label1", this);
    Label2 =
        label("Snap Vertexes is a very powerfull tool, So please use it carefully. To undo Snap Vertexes, "
              "Do not Save Changes and Reload layer from layers menu",
              "Label2", this);
    Label2->setWordWrap(true);
    QGroupBox* tolerance = buildToleranceGroup("Map Unites ( 1 Meter = almost 0.00001 Decimal Degree )");
    Cmd[1]->setText("Snap");
    connect(Cmd[1], &QPushButton::clicked, this, [this] { Cmd1_Click(); });
    // This window's Terminate also hands "Snap" back at once.
    disconnect(Cmd[2], &QPushButton::clicked, this, nullptr);
    // The frame's own connection is dropped first because this handler calls the frame's version
    // itself; with both connected, one click would run it twice.
    connect(Cmd[2], &QPushButton::clicked, this, [this] { Cmd2_Click(); });

    FrmcmbLyr->setParent(frmLayerFrame);
    cmdCrt->setParent(frmLayerFrame);
    cmdVert->setParent(frmLayerFrame);
    layOutRows(frmLayerFrame, 2, {{lbl[0], FrmcmbLyr}, {lbl[1], cmdCrt}, {lbl[2], cmdVert}});
    tocmbLyr->setParent(toLayerFrame);
    cmdRel->setParent(toLayerFrame);
    layOutRows(toLayerFrame, 2, {{lbl[4], tocmbLyr}, {lbl[3], cmdRel}});
    auto* grid = new QGridLayout(this);
    grid->addWidget(frmLayerFrame, 0, 0, 1, 2);
    grid->addWidget(toLayerFrame, 1, 0, 1, 2);
    grid->addWidget(tolerance, 2, 0, 1, 2);
    layOutNoteAndCommands(grid, 3, Label1, Label2);

    // The first entries are chosen after loading, so a run started without touching the combos
    // passes 1 for the vertex choice and for the relation.
    Form_Load();
    cmdCrt->setCurrentIndex(0);
    cmdVert->setCurrentIndex(0);
    cmdRel->setCurrentIndex(0);
}

// The action captures the local layer numbers by reference, so runAction must finish it before
// this method returns. The layers are read before runAction starts, the other choices when the
// action runs.
void frmSnap::Cmd1_Click() {
    const long layer = itemData(FrmcmbLyr), toLayer = itemData(tocmbLyr);
    runAction("Cmd_Click", " *** Snap Veretexes has been canceled *** ", [&] {
        SnapLayerVertexes(layer, toLayer, static_cast<int>(itemData(cmdCrt)),
                          static_cast<int>(itemData(cmdVert)), static_cast<int>(itemData(cmdRel)),
                          &progressPanel(), toleranceValue());
    });
    Cmd[1]->setEnabled(true);
    Cmd[2]->setEnabled(false);
    endClick();
}

void frmSnap::Cmd2_Click() {
    ToolWindowFrame::Cmd2_Click();
    Cmd[1]->setEnabled(true);
    Cmd[2]->setEnabled(false);
}

} // namespace editing
