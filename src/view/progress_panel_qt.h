#pragma once
// The ProgressPanel of a window: its ProgBar and txtFunc controls.
#include "model/progress_panel.h"

class QLabel;
class QProgressBar;

namespace view {

class ProgressPanelControls : public model::ProgressPanel {
public:
    ProgressPanelControls(QProgressBar* progBar, QLabel* txtFunc) : progBar_(progBar), txtFunc_(txtFunc) {}
    void setProgressRange(int minimum, int maximum) override;
    void setProgressValue(int value) override;
    void setStatusText(const std::string& text) override;
    void setProgressVisible(bool visible) override;

private:
    QProgressBar* progBar_;
    QLabel* txtFunc_;
};

} // namespace view
