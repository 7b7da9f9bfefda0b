#pragma once
// "Convert Shape files to HTML GIS Web Site Application": two halves on the tool-window frame. The
// single-layer half (index 0 of the control arrays) writes the chosen layer, image layers included,
// to a layer script; the site half (index 1) writes every visible layer and the page around them.
// Each half has its path box, "Table Data" and "Encrypt Shape" options and its Browse, Convert and
// Terminate buttons: Cmd(0..2) and Cmd(3..5). The single-layer Terminate stops the chosen layer; the
// site Terminate stops the layer being written, which ends the site after it. A close during a run
// stops the same layer and hides the window until the writer has returned.
#include "analysis/tool_window_frame_qt.h"
#include "platform/controls/widget_classes.h"

#include <array>

namespace exchange {

class FrmShpGmap : public analysis::ToolWindowFrame {
public:
    explicit FrmShpGmap(QWidget* owner);

    QComboBox* FrmcmbLyr = nullptr;
    QComboBox* cmdCrt = nullptr;
    std::array<QLineEdit*, 2> ToGmap{};
    std::array<QCheckBox*, 2> IsWithTable{};
    std::array<QCheckBox*, 2> IsEncrypted{};
    QCheckBox* IsWithMenu = nullptr;
    // Cmd(3) "Browse", Cmd(4) "Convert", Cmd(5) "Terminate" of the site half (Cmd(0..2) are the
    // frame's).
    std::array<QPushButton*, 3> SiteCmd{};

    void FrmcmbLyr_Click();
    void ToGmap_Change(int index);
    void Cmd_Click(int index);
    void ApplyEnablingRule() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void browse(int half);
    void convertLayer();
    void convertSite();
    bool siteRunning_ = false;
};

} // namespace exchange
