#pragma once
// "Find and Data Transfer by Location": the target layer with its criteria and method, the reference
// layer with which of its features take part, the relation, the tolerance, and for the relations
// with a positive contact the transfer of ticked same-named fields from the reference record into
// the found record. "Find" runs FindByLocation with the window as its progress panel.
#include "analysis/tool_window_frame_qt.h"
#include "platform/controls/widget_classes.h"

#include <string>

namespace analysis {

class frmLocation : public ToolWindowFrame {
    Q_OBJECT
public:
    explicit frmLocation(QWidget* owner = nullptr);

    void Cmd1_Click(); // Find
    // Click of FrmcmbLyr or tocmbLyr: the field list refilled for the pair, the caption composed.
    void LayerCombo_Click();
    void cmdRel_Click();
    void ApplyDataTrans_Click();
    // The frame's rule, then the data-transfer box as cmdRel_Click sets it (click of a layer combo,
    // cmdCrt or cmdMtd, and the unlock after a run).
    void ApplyEnablingRule() override;

    QComboBox* FrmcmbLyr = nullptr;
    QComboBox* tocmbLyr = nullptr;
    QComboBox* cmdCrt = nullptr;
    QComboBox* cmdMtd = nullptr;
    QComboBox* cmdCrtTo = nullptr;
    QComboBox* cmdRel = nullptr;
    QCheckBox* ApplyDataTrans = nullptr;
    QListWidget* FldNames = nullptr;

private:
    // A data transfer is possible: the window can run and the relation finds a positive contact.
    bool transferPossible() const;
    void showTransferList(bool shown);
    void composeTransferCaption();
};

} // namespace analysis
