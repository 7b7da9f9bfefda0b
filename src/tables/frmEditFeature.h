#pragma once
// "Edit Feature": the attributes of one feature, one row per field (name left, value right) under
// the record number. Opened on a feature by the Edit Feature Data commands of the main window and
// of the table window, moved to every feature the map's edit tool picks, and kept in step with the
// table through EditFeatureLink (edit_feature_link.h). Leaving an edited cell writes the changed
// values of the record at once and refreshes the layer's table window and the Identify window.
//
// There is one window: the main window creates it at start-up (instance()), and it loads on first
// use. Closing it only unloads it.
#include "platform/controls/flex_grid.h"
#include "platform/controls/widget_classes.h"
#include "tables/cell_editors_qt.h"
#include "tables/edit_feature_link.h"

#include <QMainWindow>
#include <functional>
#include <memory>

namespace platform {
class FlexGridView;
}
namespace platform::vbscript {
class ScriptControl;
}

namespace tables {

class clsVBS;

class frmEditFeature : public QMainWindow, public EditFeatureWindow, public CellEditorEvents {
    Q_OBJECT
public:
    explicit frmEditFeature(QWidget* owner);
    ~frmEditFeature() override;

    // The one window, created with that owner when there is none yet.
    static frmEditFeature* instance(QWidget* owner);
    // How other windows open it on a record: refilled, restored and focused when open, else filled
    // and shown modeless.
    static void OpenEditFeature(long layer, long record, QWidget* owner);

    // ---- EditFeatureWindow ----
    void InstIdentify(long layer, long record, int find) override;
    void RefEditFeature() override;
    void unloadWindow() override;
    void setPanelEnabled(bool enabled) override;

    platform::FlexGrid& grid() { return grid_; }
    QAction* menuItem(const QString& name) const;
    // The grid's popup menu is shown through this call (tests put a recorder here).
    std::function<void(QMenu* menu)> popupMenu;

    // ---- Events ----
    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    void tblpan_DblClick();
    void tblpan_KeyPress(int& keyAscii);
    void tblpan_MouseDown(int button, int shift, double x, double y);
    void tblpan_LeaveCell();
    void tblpan_Scroll();
    void tblTxt_KeyDown(int keyCode, int shift) override;
    void tblTxt_KeyPress(int& keyAscii) override;
    void tblTxt_Validate() override;
    void tblCmb_KeyDown(int keyCode, int shift) override;
    void tblDtp_KeyDown(int keyCode, int shift) override;
    // LostFocus of any of the three editors.
    void editor_LostFocus();
    void cellEditorLostFocus(QObject* editor) override;

    // ---- Menus ----
    void mnuSaveLayer_Click();
    void mnuOpenTable_Click();
    void mnuLayerProrperties_Click();
    void mnuPrintSetup_Click();
    void mnuClose_Click();
    void mnuEdit_Click();
    void mnuUndo_Click();
    void mnuRedo_Click();
    void mnuCut_Click();
    void mnuCopy_Click();
    void mnuPast_Click();
    void mnuFillPast_Click();
    void mnuClear_Click();
    void mnuRefresh_Click();
    void mnuRunScript_Click();
    void mnuEditScript_Click();

    // ---- Controls ----
    platform::FlexGridView* tblpan = nullptr;
    QLineEdit* tblTxt = nullptr;
    QComboBox* tblCmb = nullptr;
    QDateEdit* tblDtp = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuVBScript = nullptr;
    QMenu* Help = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    bool layerLoaded() const;
    // The editor's value into the grid (noting the old value and the marker), then the record.
    // False when the edit could not be stored (its cell shows the record again).
    bool commitStep();
    // The layer's table window and the Identify window follow.
    void refreshStep();
    // Row k + 1 of the grid: the description and the value of field k of the record read.
    void fillFieldRow(long layer, int k);
    int rowCode(int row, int col) const;
    bool canEdit() const;
    void showEditor(int keyCode);
    // needs: 1 editable, 2 loaded, 4 records, 8 idle (asked last).
    bool guard(int needs) const;
    // A cut, copy, paste or clear over the fields of the grid's selected rows of the record shown.
    // op answers false when the record could not be stored.
    void cellCommand(int needs, const std::function<bool(long layer, long record, long f1, long f2)>& op);

    platform::FlexGrid grid_;
    std::unique_ptr<CellEditorWidgets> editors_;
    std::unique_ptr<platform::vbscript::ScriptControl> CalcScript;
    std::shared_ptr<clsVBS> scriptObject_;
    bool loaded_ = false;
    // An edit since the last Save Layer could not be stored (a commit step, one run inside it when
    // hiding the editor took its focus, or a cell command): that save is called off, never reported
    // as done.
    bool editRefused_ = false;
};

} // namespace tables
