/*
 * Runs the window in which a move is typed as numbers. Form_Load fills the X, Y, M and Z boxes
 * from LoadMoveForm and shows M and Z just where the setup asks for them. Cmd1_Click parses the
 * boxes, passes the numbers to ExecuteMove and closes. Form_Load also publishes RefMoveHook,
 * through which the caption can be renewed from outside, and Form_Unload withdraws it. The arrays
 * of boxes and values keep the order X, Y, M, Z throughout.
 */
#include "editing/frmMove.h"

#include "editing/move_command.h"
#include "editing/move_engine.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "platform/vb_runtime.h"
#include "view/map_view_state.h"
#include "view/number_box_qt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/controls/named_control.h"
#include <array>

namespace editing {

namespace {

using platform::named;

} // namespace

frmMove::frmMove(QWidget* parent) : Form(parent, Qt::Window) {
    setObjectName("frmMove");
    setWindowTitle("Move");
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    Frame1 = named(new QGroupBox(this), "Frame1");
    auto* grid = new QGridLayout(Frame1);
    Xlbl = named(new QLabel("Lon or X =", Frame1), "Xlbl");
    Xtxt = named(new QLineEdit("0", Frame1), "Xtxt");
    Ylbl = named(new QLabel("Lat or Y =", Frame1), "Ylbl");
    Ytxt = named(new QLineEdit("0", Frame1), "Ytxt");
    Mlbl = named(new QLabel("M =", Frame1), "Mlbl");
    Mtxt = named(new QLineEdit("0", Frame1), "Mtxt");
    Zlbl = named(new QLabel("Z =", Frame1), "Zlbl");
    Ztxt = named(new QLineEdit("0", Frame1), "Ztxt");
    grid->addWidget(Xlbl, 0, 0);
    grid->addWidget(Xtxt, 0, 1);
    grid->addWidget(Ylbl, 0, 2);
    grid->addWidget(Ytxt, 0, 3);
    grid->addWidget(Mlbl, 1, 0);
    grid->addWidget(Mtxt, 1, 1);
    grid->addWidget(Zlbl, 1, 2);
    grid->addWidget(Ztxt, 1, 3);
    left->addWidget(Frame1);
    ApplymoveSettings =
        named(new QCheckBox("Apply Move Settings on this movement", this), "ApplymoveSettings");
    QFont bold("Arial");
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    ApplymoveSettings->setFont(bold);
    left->addWidget(ApplymoveSettings);
    Label1 = named(new QLabel("Note : ", this), "Label1");
    Label2 = named(
        new QLabel("Move is a very powerfull tool, So please use it carefully. To undo Movement, Do not "
                   "Save Changes and Reload layer from layers menu",
                   this),
        "Label2");
    Label2->setWordWrap(true);
    auto* note = new QHBoxLayout;
    note->addWidget(Label1, 0, Qt::AlignTop);
    note->addWidget(Label2, 1);
    left->addLayout(note);
    layout->addLayout(left, 1);

    auto* buttons = new QVBoxLayout;
    Cmd1 = named(new QPushButton("Move", this), "Cmd1");
    Cmd2 = named(new QPushButton("Move Settings", this), "Cmd2");
    Cmd3 = named(new QPushButton("Cancel", this), "Cmd3");
    for (QPushButton* b : {Cmd1, Cmd2, Cmd3})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(Cmd1, &QPushButton::clicked, this, [this] { Cmd1_Click(); });
    connect(Cmd2, &QPushButton::clicked, this, [this] { Cmd2_Click(); });
    connect(Cmd3, &QPushButton::clicked, this, [this] { Cmd3_Click(); });

    // NumberBoxes gets the Move button's handler as its callback, so a move started from a box
    // takes the same path as a click.
    boxes_ = new view::NumberBoxes(this, [this] { Cmd1_Click(); });
    for (QLineEdit* box : {Xtxt, Ytxt, Mtxt, Ztxt})
        boxes_->watchBox(box);
    boxes_->watchEnter(ApplymoveSettings);
    setTabOrder(Xtxt, Ytxt);
    setTabOrder(Ytxt, Mtxt);
    setTabOrder(Mtxt, Ztxt);
    setTabOrder(Ztxt, ApplymoveSettings);
    setTabOrder(ApplymoveSettings, Cmd1);
    setTabOrder(Cmd1, Cmd2);
    setTabOrder(Cmd2, Cmd3);
    // M and Z start hidden and disabled; Form_Load brings back those that the setup asks for.
    for (QWidget* w : {static_cast<QWidget*>(Mlbl), static_cast<QWidget*>(Mtxt), static_cast<QWidget*>(Zlbl),
                       static_cast<QWidget*>(Ztxt)})
        w->hide();
    Mtxt->setEnabled(false);
    Ztxt->setEnabled(false);
}

void frmMove::Form_Load() {
    // The hook captures this window, so it may live no longer than the window: Form_Unload must
    // set it back to null, or a later call would reach a destroyed object.
    RefMoveHook = [this] { RefMove(); };
    const MoveFormSetup setup = LoadMoveForm();
    RefMove();
    const std::array<QLineEdit*, 4> texts{Xtxt, Ytxt, Mtxt, Ztxt};
    for (std::size_t i = 0; i < 4; ++i)
        view::setSelectedText(texts[i], setup.Texts[i]);
    Mlbl->setVisible(setup.ShowM);
    Mtxt->setVisible(setup.ShowM);
    Mtxt->setEnabled(setup.ShowM);
    Zlbl->setVisible(setup.ShowZ);
    Ztxt->setVisible(setup.ShowZ);
    Ztxt->setEnabled(setup.ShowZ);
}

void frmMove::Form_Unload() {
    MoveFormOpen = false;
    RefMoveHook = nullptr;
    view::MainForm().Show();
    if (model::LayerCount > 0) view::MainForm().EditPicSetFocus();
}

void frmMove::RefMove() {
    const std::string caption = MoveFormCaption();
    // An empty caption leaves the present title in place.
    if (!caption.empty()) setWindowTitle(QString::fromStdString(caption));
}

void frmMove::Cmd1_Click() {
    // Form_Unload clears MoveFormOpen, so a second trigger arriving after the window has closed
    // cannot move the feature again.
    if (!MoveFormOpen) return;
    const std::array<QLineEdit*, 4> texts{Xtxt, Ytxt, Mtxt, Ztxt};
    std::array<double, 4> v{};
    // All four boxes are read, hidden ones too, so a hidden M or Z takes part with the text that
    // Form_Load gave it.
    for (std::size_t i = 0; i < 4; ++i)
        v[i] = platform::ParseLocaleNumberLenient(texts[i]->text().toStdString());
    // Numbers equal to MoveOpenValues mean no move: if those are 12.5, 40, 0 and 0 and the boxes
    // still read so, the window just closes. The comparison is exact and comes before the boxes
    // are rewritten, so reformatting by GeneralNumberText has no influence on it.
    if (v == MoveOpenValues) {
        close();
        return;
    }
    // The numbers moved are those the rewritten boxes show.
    for (std::size_t i = 0; i < 4; ++i) {
        texts[i]->setText(QString::fromStdString(platform::GeneralNumberText(v[i])));
        v[i] = platform::ParseLocaleNumberLenient(texts[i]->text().toStdString());
    }
    ExecuteMove(v[0], v[1], v[2], v[3], ApplymoveSettings->isChecked());
    close();
}

void frmMove::Cmd2_Click() {
    view::MainForm().mnuMoveSettings_Click();
}

// Closes without ExecuteMove, so numbers typed so far are dropped.
void frmMove::Cmd3_Click() {
    close();
}

} // namespace editing
