#pragma once
// "Convert Shape Type and Grouping": converts one layer into a new shapefile of a chosen shape type
// (MakeConvertShapeFile, then ConvertLayerShapes), optionally merging the records that share a value
// of one field into one feature and summing their numeric fields. The new file is not added to the
// map. Terminate and a close during the run stop the source layer.
#include "analysis/tool_window_frame_qt.h"
#include "platform/controls/widget_classes.h"

#include <array>

namespace editing {

class frmConvert : public analysis::ToolWindowFrame {
public:
    explicit frmConvert(QWidget* owner);

    QGroupBox* frmLayerFrame = nullptr;
    QGroupBox* toLayerFrame = nullptr;
    // The grouping controls' frame (the window has no tolerance).
    QGroupBox* groupingFrame = nullptr;
    QComboBox* FrmcmbLyr = nullptr;
    QComboBox* cmdCrt = nullptr;
    QLineEdit* ToShpLyr = nullptr;
    QComboBox* toTypLyr = nullptr;
    QCheckBox* GroupBy = nullptr;
    QComboBox* GroupByField = nullptr;
    QCheckBox* SumNum = nullptr;
    std::array<QLabel*, 7> Lbl{};
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

    // Cmd(0) Browse, Cmd(1) Convert, Cmd(2) Terminate.
    void Cmd_Click(int index);
    // The layer choice: the field list, the type name and the grouping controls.
    void FrmcmbLyr_Click();
    void ToShpLyr_Change();
    // The grouping rule: the field list, "Sum Numerical Fields" and its label follow "Group By".
    void GroupBy_Click();
    // Cmd(1) can run with a layer, a type other than "None" and a path.
    void ApplyEnablingRule() override;

private:
    void browse();
    void convert();
};

} // namespace editing
