/*
 * Offers the seven scopes a move can act on and keeps view::MoveScopeSetting equal to the chosen
 * one. A click, the stored setting at load and a choice arriving through MoveScopeListener all
 * pass through movSetOpt_Click, which stores the scope and marks its button. Form_Load and
 * Form_Unload switch the listener and MoveSettingsOpen on and off as a pair.
 */
#include "editing/frmMoveSettings.h"

#include "model/layer_table.h"
#include "view/map_view_state.h"
#include "view/snapping.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace editing {

namespace {

QLabel* hintLabel(QWidget* parent, const char* name, const char* caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    QFont font("Arial");
    font.setPointSizeF(8.25);
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

frmMoveSettings::frmMoveSettings(QWidget* parent) : Form(parent, Qt::Window) {
    setObjectName("frmMoveSettings");
    setWindowTitle("Move Settings");
    auto* layout = new QVBoxLayout(this);
    ctrl1 = hintLabel(this, "ctrl1", "Press Ctrl While");
    ctrl2 = hintLabel(this, "ctrl2", " Moving or Rotating or Scaling ");
    ctrl3 = hintLabel(this, "ctrl3", "to apply movement on");
    for (QLabel* l : {ctrl1, ctrl2, ctrl3})
        layout->addWidget(l);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    auto* options = new QVBoxLayout(Frame1);
    // The position of a caption is the stored scope value, 0 to 6, so reordering the captions
    // would change what a stored number selects.
    static const char* const captions[] = {"This Vertex",
                                           "This Part",
                                           "This Feature",
                                           "All Selected Features in editing layer",
                                           "All Features in editing layer",
                                           "All Selected Features in all Visible layers (None Image)",
                                           "All Features in all Visible layers (None Image)"};
    for (int i = 0; i < 7; ++i) {
        auto* option = new QRadioButton(captions[i], Frame1);
        option->setObjectName(QString("movSetOpt(%1)").arg(i));
        options->addWidget(option);
        // setChecked does not emit clicked, which is why Form_Load and the listener call
        // movSetOpt_Click themselves after checking a button.
        connect(option, &QRadioButton::clicked, this, [this, i] { movSetOpt_Click(i); });
        movSetOpt[static_cast<std::size_t>(i)] = option;
    }
    layout->addWidget(Frame1);
    Label2 = hintLabel(this, "Label2", "Press Shift While Moving to Snap ");
    Label1 = hintLabel(this, "Label1", "Press Alt While Moving to Right Angle ");
    layout->addWidget(Label2);
    layout->addWidget(Label1);
}

void frmMoveSettings::Form_Load() {
    // A stored value above 6 has no button and falls back to 0: a 9 selects "This Vertex", and
    // movSetOpt_Click then writes that 0 back to the setting.
    const int scope = view::MoveScopeSetting <= 6 ? view::MoveScopeSetting : 0;
    movSetOpt[static_cast<std::size_t>(scope)]->setChecked(true);
    movSetOpt_Click(scope);
    view::MoveScopeListener = [this](int chosen) {
        // Values outside 0 to 6 are ignored, since they would index outside movSetOpt.
        if (chosen < 0 || chosen > 6) return;
        movSetOpt[static_cast<std::size_t>(chosen)]->setChecked(true);
        movSetOpt_Click(chosen);
    };
    view::MoveSettingsOpen = true;
}

void frmMoveSettings::Form_Unload() {
    view::MoveSettingsOpen = false;
    // The listener captures this window and must go with it, or the next choice would touch
    // destroyed buttons.
    view::MoveScopeListener = nullptr;
    view::MainForm().Show();
    if (model::LayerCount > 0) view::MainForm().EditPicSetFocus();
}

void frmMoveSettings::movSetOpt_Click(int index) {
    view::MoveScopeSetting = static_cast<std::uint8_t>(index);
    for (int k = 0; k < 7; ++k) {
        QRadioButton* option = movSetOpt[static_cast<std::size_t>(k)];
        QFont font = option->font();
        // Bold marks the chosen row alone; the loop visits all seven so that the previous choice
        // loses its bold face.
        font.setBold(k == index);
        option->setFont(font);
    }
}

} // namespace editing
