#pragma once
// "Convert Autocad DXF to Shape file": the DXF path, the shape type of the new layer, and the import
// run on the tool-window frame. The import works in a temporary slot, so Terminate and a close
// during the run stop that slot; the new shapefile is written beside the DXF and not added to the map.
// An existing shapefile set of that name is replaced only when the user agrees.
#include "analysis/tool_window_frame_qt.h"
#include "platform/controls/widget_classes.h"

#include <string>

class QCloseEvent;

namespace exchange {

class FrmDxfShp : public analysis::ToolWindowFrame {
public:
    explicit FrmDxfShp(QWidget* owner);

    QLineEdit* DxfFile = nullptr;
    QComboBox* toTypLyr = nullptr;

    void DxfFile_Change();
    void toTypLyr_Click();
    // Browse, Convert, Terminate.
    void Cmd_Click(int index);
    // Convert needs a type and a path; the type list needs a path.
    void ApplyEnablingRule() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void browse();
    void convert();
    // True when the shapefile set of shp does not exist yet or the user agrees to replace it.
    bool confirmReplacing(const std::string& shp);
    void terminate();
};

} // namespace exchange
