#pragma once
// "Move Settings": the one choice of MoveScopeSetting (This Vertex .. All Features in all Visible
// layers) that moving, rotating and scaling apply when the user holds Ctrl on the map or ticks
// "Apply Move Settings" in the Move or Rotate-Scale window. Every click takes effect at once; the
// chosen option's caption is bold. While it is open, SetMoveScope reaches it through
// MoveScopeListener, so a tool that turns This Vertex into This Part shows here too.
#include "platform/controls/form_events.h"
#include "platform/controls/widget_classes.h"

#include <array>

namespace editing {

class frmMoveSettings : public platform::Form<QWidget> {
    Q_OBJECT
public:
    explicit frmMoveSettings(QWidget* parent = nullptr);

    void Form_Load() override;
    void Form_Unload() override;
    void movSetOpt_Click(int index);

    QLabel* ctrl1 = nullptr;
    QLabel* ctrl2 = nullptr;
    QLabel* ctrl3 = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 7> movSetOpt{};
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
};

} // namespace editing
