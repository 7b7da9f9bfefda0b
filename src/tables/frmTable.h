#pragma once
// The attribute-table window of one layer: a grid holding one page of the layer's table (all,
// selected or deleted records), a vertical page scroller with two step buttons beside it, the
// record counts, the user's block of cells (Txt1, Txt2) and the progress controls. The grid never
// holds the whole table, so opening and paging cost the same for any table size.
//
// The main window creates one per layer (OpenAttributeTable, which sets NextTableLayer first) and
// reaches it through tblRefresh, RefTable, setBlocked and close. Layout values are twips of the
// window: W and H are its width and height, and the controls sit below the menu bar.
//
// Split by role: construction, life cycle and paging in frmTable.cpp, the grid's and the cell
// editors' events in frmTable_grid.cpp, the File menu and the view filters in frmTable_commands.cpp,
// the Edit menu's record commands in frmTable_edit.cpp, its cell commands in frmTable_cells.cpp and
// the Selection menu in frmTable_selection.cpp.
#include "platform/controls/flex_grid.h"
#include "platform/controls/widget_classes.h"
#include "tables/cell_editors_qt.h"
#include "tables/table_window_state.h"
#include "view/progress_panel_qt.h"

#include <QMainWindow>
#include <functional>
#include <memory>

namespace platform {
class FlexGridView;
class MenuArray;
} // namespace platform
namespace platform::vbscript {
class ScriptControl;
}

namespace tables {

class clsVBS;

class frmTable : public QMainWindow, public CellEditorEvents {
    Q_OBJECT
public:
    // Loads the window for layer NextTableLayer (Form_Load); the owner is the main window.
    explicit frmTable(QWidget* owner = nullptr);
    ~frmTable() override;

    TableWindowState State;
    platform::FlexGrid& grid() { return grid_; }

    // ---- Public members for the main window ----
    // The first fill: head, counts and the first page.
    void instTable(bool& noError);
    // Reloads the current page from the table; nothing while the head failed to load.
    void tblRefresh();
    // Rebuilds the head and reloads the page (fields or the record count changed).
    void RefTable();
    // The scroller and the grid are disabled while a function runs on the layer.
    void setBlocked(bool blocked);
    // The layer moved to another index.
    void setLayerNo(long layer) { State.LayerNo = layer; }
    // The layer was removed: the window no longer touches any layer and closes.
    void layerRemoved();

    // ---- Life cycle and paging ----
    void Form_Load();
    void Form_Resize();
    void Form_Unload(bool& cancel);
    void Form_Deactivate();
    void UnloadTimer_Timer();
    void VScroll_GotFocus();
    void VScroll_MouseDown();
    void VScroll_MouseUp();
    void VScroll_Change();
    void VScrollUpBtn_MouseDown();
    void VScrollUpBtn_MouseUp();
    void VScrollDwnBtn_MouseDown();
    void VScrollDwnBtn_MouseUp();
    void VScrollTimer_Timer();

    // ---- The grid and the cell editors ----
    void tblpan_GotFocus();
    void tblpan_KeyDown(int keyCode, int shift);
    void tblpan_KeyPress(int& keyAscii);
    void tblpan_KeyUp(int keyCode, int shift);
    void tblpan_DblClick();
    // button: 1 left, 2 right; x and y in twips from the grid's top left corner.
    void tblpan_MouseDown(int button, int shift, double x, double y);
    void tblpan_MouseMove(int button, int shift, double x, double y);
    void tblpan_MouseUp(int button, int shift, double x, double y);
    void tblpan_RowColChange();
    void tblpan_SelChange();
    void tblpan_LeaveCell();
    void tblpan_Scroll();
    void tblTxt_KeyDown(int keyCode, int shift) override;
    void tblTxt_KeyPress(int& keyAscii) override;
    void tblTxt_Validate() override;
    void tblTxt_LostFocus();
    void tblCmb_KeyDown(int keyCode, int shift) override;
    void tblCmb_LostFocus();
    void tblDtp_KeyDown(int keyCode, int shift) override;
    void tblDtp_LostFocus();
    void cellEditorLostFocus(QObject* editor) override;

    // ---- File menu and the view filters ----
    void mnuSaveLayer_Click();
    void mnuAppendRecords_Click();
    void mnuPrintSetup_Click();
    void mnuClose_Click();
    void AllFeatures_Click();
    void SelectedFeatures_Click();
    void DeletedFeatures_Click();
    // The layer's properties window on its Fields page, and on its VB Script page.
    void mnuLayerProrperties_Click();
    void mnuEditScript_Click();

    // ---- Edit menu: its states and the record commands (frmTable_edit.cpp) ----
    // The menu opens (from the menu bar or as the grid's popup): enabling by the table, the history,
    // the clipboard and the view.
    void mnuEdit_Click();
    void mnuUndo_Click();
    void mnuRedo_Click();
    void mnuSelect_Click();
    void mnuUnSelect_Click();
    void mnuDelete_Click();
    void mnuUnDelete_Click();
    void mnuEditFeatureData_Click();
    void mnuSortAscending_Click();
    void mnuSortDescending_Click();
    void mnuRefresh_Click();

    // ---- Edit menu: the cell block (frmTable_cells.cpp) ----
    void mnuCut_Click();
    void mnuCopy_Click();
    void mnuPast_Click();
    void mnuFillPast_Click();
    void mnuClear_Click();
    void mnuConvUTFtoASCII_Click();
    void mnuConvASCIItoUTF_Click();
    // The Fill Series window is shown through showModal, like the Add Records window.
    void mnuFillSeries_Click();

    // ---- Selection menu (frmTable_selection.cpp) ----
    // The menu opens: Terminate names the layer's running function.
    void mnuSelection_Click();
    void mnuQuery_Click();
    void mnuGeo_Click();
    void mnuDeleteSelection_Click();
    void mnuCloseSelectedFeauresEdges_Click();
    void mnuInvertSelection_Click();
    void mnuClearSelection_Click();
    void mnuZoomtoSelected_Click();
    void mnuTerminate_Click();
    void mnuCombineSelectedFeatures_Click();
    void mnuCombinePartsOfSelectedFeaturesIntoOnePart_Click();
    // Cut or copy the layer's selected features into layer k (the items of the two layer lists).
    void mnuCutLayerList_Click(int k);
    void mnuCopyLayerList_Click(int k);
    // File menu: packs the layer (frmTable_commands.cpp).
    void mnuRemoveDeletedFeatures_Click();

    // ---- VB Script menu (frmTable_script.cpp) ----
    void mnuRunScript_Click();
    // The run the main window's timer starts: a start script the user has not confirmed is refused.
    void runScheduledScript();

    // The menu item of that objectName; nullptr when there is none.
    QAction* menuItem(const QString& name) const;
    // Every popup menu of the grid is shown through this one call (tests put a recorder here).
    std::function<void(QMenu* menu)> popupMenu;
    // The Add Records window is shown through this call (modal); tests answer it.
    std::function<void(QDialog& window)> showModal;

    // ---- Controls ----
    platform::FlexGridView* tblpan = nullptr;
    QSlider* VScroll = nullptr;
    QPushButton* VScrollUpBtn = nullptr;
    QPushButton* VScrollDwnBtn = nullptr;
    QTimer* VScrollTimer = nullptr;
    QTimer* UnloadTimer = nullptr;
    QLineEdit* txtRec = nullptr;
    QLineEdit* Txt1 = nullptr;
    QLineEdit* Txt2 = nullptr;
    QProgressBar* ProgBar = nullptr;
    QLabel* txtFunc = nullptr;
    QLineEdit* tblTxt = nullptr;
    QComboBox* tblCmb = nullptr;
    QDateEdit* tblDtp = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuShow = nullptr;
    QMenu* mnuSelection = nullptr;
    QMenu* mnuVBScript = nullptr;
    QMenu* Help = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void wirePropertiesCommands();
    void wireEditCommands();
    void wireSelectionCommands();
    enum CommandNeeds {
        NeedEditable = 1,
        NeedSelectable = 2,
        NeedLoaded = 4,
        NeedRecords = 8,
        NeedIdle = 16
    };
    // What a command needs of the layer before it runs (CommandNeeds bits); the busy test is asked
    // last and logs its own notice.
    bool commandGuard(int needs) const;
    // What follows a record command's work while its layer is still there.
    enum class Afterwards {
        Nothing,
        PageAndMap,       // the page reloaded and the map redrawn
        PageMapAndValues, // also the Edit Feature and Identify windows showing the layer's values
    };
    void showChange(long layer, Afterwards afterwards);
    // The frame most record commands run in: guard, stop request cleared, Busy, the work, what
    // follows it, Busy cleared and the focus back on the grid.
    void commandFrame(int needs, const char* handler, Afterwards afterwards,
                      const std::function<void()>& work);
    // A cell operation on the block: its all-records form in the All view, its selected-records form
    // in the Selected view, nothing in the Deleted view; with refresh the page, the map and the
    // windows showing the layer's values follow (everything but Copy).
    // An operation answers false when a record could not be stored.
    using BlockOperation =
        std::function<bool(long layer, long recFrom, long fldFrom, long recTo, long fldTo)>;
    void cellCommand(int needs, const char* handler, bool refresh, const BlockOperation& all,
                     const BlockOperation& selected);
    // Cut (clear: without the clipboard), Paste (fill: Fill Paste) and the two character-set
    // conversions (toAscii: UTF-8 to ASCII) as cell commands.
    void cutCommand(const char* handler, bool clear);
    void pasteCommand(const char* handler, bool fill);
    void convertCommand(const char* handler, bool toAscii);
    // The selection commands: guard (loaded, records, idle), stop request cleared, Busy around the
    // work; the line (+ layer name) logged unless a stop was requested meanwhile; then the page and
    // the map, or with zoom the map fitted to its new extent.
    void runSelectionCommand(const char* handler, const std::string& line,
                             const std::function<void(long layer)>& work, bool zoom);
    // The fields (1-based) of the block's anchor column and of its other end.
    long fieldFrom() const;
    long fieldTo() const;
    // Window width and height in twips.
    long widthTwips() const;
    long heightTwips() const;
    void place(QWidget* w, long left, long top, long width, long height);
    // Every control from the layout table (at load).
    void placeAll(long w, long h);
    // What a resize moves: the grid's width, and above 1750 twips the rest.
    void layoutForSize(long w, long h);
    void setCaption();
    // The pair every handler that leaves a cell runs: the open editor into the grid, then the
    // rows marked "save" into the table. False when an edit could not be stored (its cell shows the
    // record again).
    bool commitStep();
    // The current view's count routine (the scroller's own change handler stays quiet meanwhile).
    void countRoutine();
    void pageLoader();
    // Count, page positions and page of the current view.
    void pageReload();
    // The same, from the scroller's position, inside a refresh the caller has begun.
    void loadPageAtScroll();
    void setScrollerValue(int value);
    void chooseView(int filter, QAction* item);
    bool layerUsable() const;
    // The record number shown in column 0 of a row; 0 when there is none.
    long recordOfRow(int row) const;
    bool isThinRow(int row) const;
    bool canEditRow(int row) const;
    int headCode(int headRow, int col) const;
    void showEditor(int keyCode);
    void showBlock();
    // The scroller's buttons: the timer steps the page while one is held (1 up, 2 down, 0 none).
    void repeatScroll(int direction);
    void scrollStepUp();
    void scrollStepDown();

    platform::FlexGrid grid_;
    QWidget* client_ = nullptr;
    long gridHeight_ = 0; // twips
    bool layerGone_ = false;
    // An edit since the last Save Layer could not be stored (a commit step, one run inside it when
    // hiding the editor took its focus, or a cell command): that save is called off, never reported
    // as done.
    bool editRefused_ = false;
    bool unloaded_ = false;
    std::unique_ptr<CellEditorWidgets> editors_;
    std::unique_ptr<view::ProgressPanelControls> progress_;
    void runScript(bool scheduled);
    std::unique_ptr<platform::vbscript::ScriptControl> CalcScript;
    std::shared_ptr<clsVBS> scriptObject_;
    // The Selection menu's layer lists mnuCutLayerList and mnuCopyLayerList.
    std::unique_ptr<platform::MenuArray> cutLayerList_, copyLayerList_;
    void fillLayerList(platform::MenuArray& list);
    void toLayerCommand(int k, bool cut);
};

} // namespace tables
