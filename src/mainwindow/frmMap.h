#pragma once
// The main window: the menus, the two toolbars, the layer list, the map canvas EditPic with its
// drawing picture LoadPic(0), the 3D scroll bars, the progress panel, the status bar and the message
// log CommandBar; its three timers; start-up and shut-down; the services that other windows and the
// view modules call through MapViewState.MainForm; the per-layer window arrays and the tool-window
// instances.
//
// The class is split by role: construction and layout here and in frmMap.cpp, the menu bar in
// menu_bar.cpp, map-state initialisation and layout in map_layout.cpp, start-up and shut-down in
// startup_shutdown.cpp, the services for other windows in window_services.cpp, the layer menu
// arrays, 3D scroll bars, scheduled scripts and project reset in map_window_state.cpp, and what it
// installs into the view and model in service_install.cpp.
#include "platform/controls/list_view.h"
#include "view/main_form_services.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QScrollBar;
class QTimer;
class QToolBar;
class QTreeWidget;

namespace platform {
class MenuArray;
class PictureBox;
} // namespace platform

namespace mainwindow {

class InstalledServices;

// The shape type code of a new layer's upper-case type word (POINT 1 ... MASKLAYOUT 100); 0 unknown.
long NewLayerShapeType(const std::string& keyword);

// The caption text of the program, before " : " and the project's file title.
inline constexpr const char* ProgramCaption = "Quellorn Vexil GIS";
// The line the message log starts with.
std::string StartupLine();

class frmMap : public QMainWindow, public view::MainFormServices {
    Q_OBJECT
public:
    explicit frmMap(QWidget* parent = nullptr);
    ~frmMap() override;

    // ---- Start-up and shut-down ----
    // The command-line words, each one argument of the program (read by Form_Load).
    void setCommandLine(std::vector<std::string> words) { commandLine_ = std::move(words); }
    void Form_Load();
    void Form_Unload(bool& cancel);
    void Form_Resize();
    void InitFormRefs();
    // Opens each dropped file as a document; a command file whose last command ends in EXIT closes
    // the program. The one routine of drops on the window, the layer list and the canvas.
    void DropFiles(const std::vector<std::string>& paths, const std::string& handlerName);
    void UnloadTimer_Timer();
    void GPSTimer_Timer();
    // True once the final shut-down pass has run (the window is gone for good).
    bool Unloaded() const { return unloaded_; }
    bool CloseConfirmed() const { return closeConfirmed_; }

    // ---- Menus filled at start-up and the layer menu arrays ----
    void FillMapScaleMenu();
    void FillGEScaleMenu(platform::MenuArray& menu);
    void FillLayerMenuArray(platform::MenuArray& menu);

    // ---- 3D scroll bars and the scheduled scripts ----
    void HScroll_Change();
    void VScroll_Change();
    void VbScribtTimerM_Timer();

    // ---- Map state and layout ----
    void Mapinst() override;
    void MapRefresh() override;
    void copyPic() {}

    // ---- View menu ----
    // View > Map Scale > Custom Scale: the scale window, modal, with drag-and-drop off around it.
    void mnuMapScaleCustom_Click();

    // ---- Tools menu: DXF ----
    // The DXF import and export windows: an open one is brought forward instead of made twice.
    void mnuDXFtoShape_Click();
    void mnuShapetoDXF_Click();

    // ---- Documents, layers and command files ----
    // Opens a file by its extension: project, layer, coordinate system, command file, or (web pages,
    // scripts and every other file) the desktop's associated program.
    void OpenDocument(const std::string& path) override;
    void OpenProjectInMap(const std::string& path) override;
    // Adds a shapefile or image as the last layer; notEditable makes it not editable.
    void AddShape(const std::string& path, bool notEditable) override;
    void RemoveLayerAt(long layer, bool redraw) override;
    void RunLstFile(const std::string& path) override;
    // Any other file: shown by the desktop's associated program.
    void OpenObjectFile(const std::string& path);

    // ---- New layers ----
    // Creates the empty shapefile of the type word (Point, PolylineM, MaskLayout, ...; any case);
    // path comes back with the extension ".shp". An unknown word writes no file.
    void MakeNewShapeFile(const std::string& typeWord, std::string& path) override;
    // Asks for the file of a new layer of that type, makes it and adds it.
    void NewLayerDialog(const std::string& typeName);

    // ---- Layer list events ----
    void LayerList_ItemClick(int item);
    void LayerList_ItemCheck(int item);
    bool LayerListSelected(long layer) override;
    // The selected layers dragged within the list and dropped on row dropRow (the first visible
    // item plus whole item heights; beyond the last item: the last).
    void LayerList_DropReorder(int dropRow);

    // ---- Services for other windows ----
    void ArgStrExecute() override;
    void mnuExit_Click() override;
    void ClearSoftware() override;
    void clearProj() override;
    void Show() override;
    void SetFormEnabled(bool enabled) override;
    void EditPicSetFocus() override;
    void LayerListSetFocus() override;
    void SetEditPicCursor(int cursorIndex) override;
    void RefAllTableData() override;
    void RefTableDataNo(long layer) override;
    void RefAllTable() override;
    void RefTableNo(long layer) override;
    void OpenAttributeTable(long layer, int mode) override;
    void unInstFrmTbl(long layer) override;
    void ReDimTableWindows() override;
    void LayerProrperties(long layer, int tab, bool preselect) override;
    void ReDimLyrProWindows() override;
    void RefAllPro() override;
    void BlkTable(long layer) override;
    void UnBlkTable(long layer) override;
    void BlkEditFeature() override;
    void UnBlkEditFeature() override;
    std::string OpenToolWindowNames() override;
    std::string OpenLayerToolWindowNames() override;
    void SetStatusBarText(const std::string& text) override;
    void SetDropMode(int mode) override;
    void SetUndoEnabled(bool enabled) override;
    void SetRedoEnabled(bool enabled) override;
    void SetZoomPreviousEnabled(bool enabled) override;
    void SetZoomNextEnabled(bool enabled) override;
    void SetRectifyMenuChecks(bool rectify, bool unRectify) override;
    void SetSynchronizeGEMapChecked(bool checked) override;
    void SetLayerToolbarEmpty() override;
    void SetLayerToolbarLoaded() override;

    // The per-layer windows follow their layers: a moved layer's windows move with it, a removed
    // layer's windows close (called from the model host).
    void layerWindowsMoved(const std::function<long(long)>& remap);
    void layerWindowsRemoved(long layer);

    // ---- Menu items and toolbar buttons ----
    // The menu item (or menu) of that objectName; nullptr when there is none.
    QAction* menuItem(const QString& name) const;
    // An item or button is enabled only once its command is wired: the state the program asks for
    // is kept and shown as soon as the command exists.
    static void setCommandEnabled(QAction* action, bool enabled);
    static bool commandRequested(const QAction* action);
    void wireCommand(QAction* action, std::function<void()> handler);

    // ---- Controls ----
    QFrame* LayerFrame = nullptr;
    QToolBar* LayerToolbar = nullptr;
    std::array<QAction*, 21> LayerToolbarButtons{}; // 1..20
    platform::ListView* LayerList = nullptr;
    // The 16 x 16 picture the legend icons are drawn on (never shown).
    platform::PictureBox* pic16 = nullptr;
    QFrame* ZeloADFrame = nullptr;
    QLabel* ZeloADImage = nullptr;
    QPlainTextEdit* StatusBar = nullptr;
    QFrame* MapFrame = nullptr;
    QToolBar* MapToolbar = nullptr;
    std::array<QAction*, 13> MapToolbarButtons{}; // 1..12
    QFrame* Frame = nullptr;
    platform::PictureBox* EditPic = nullptr;
    std::vector<platform::PictureBox*> LoadPic; // element 0: the map's drawing picture
    QScrollBar* HScroll = nullptr;
    QScrollBar* VScroll = nullptr;
    QProgressBar* ProgBar = nullptr;
    QLabel* txtFunc = nullptr;
    QPlainTextEdit* CommandBar = nullptr;
    QTimer* UnloadTimer = nullptr;
    QTimer* GPSTimer = nullptr;
    QTimer* VbScribtTimerM = nullptr;

    // Menus of the menu bar and the items the window itself drives.
    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuLayers = nullptr;
    QMenu* mnuSelection = nullptr;
    QMenu* mnuNetWork = nullptr;
    QMenu* mnuSurface = nullptr;
    QMenu* mnuTools = nullptr;
    QMenu* mnuHelp = nullptr;
    std::unique_ptr<platform::MenuArray> mnuMapScale;
    std::unique_ptr<platform::MenuArray> mnuGEScale;
    std::unique_ptr<platform::MenuArray> mnuGEZoom;
    std::unique_ptr<platform::MenuArray> mnuImportStructureLayerList;
    std::unique_ptr<platform::MenuArray> mnuCutLayerList;
    std::unique_ptr<platform::MenuArray> mnuCopyLayerList;

    // ---- Windows ----
    // Attribute-table and layer-properties windows by layer (element 0 unused); an element counts
    // only while its layer's open word is set.
    std::vector<QPointer<QWidget>> TableWindows;
    std::vector<QPointer<QWidget>> LyrProWindows;
    // Creators of the per-layer windows, set where those windows are built; unset, nothing opens.
    std::function<QWidget*(long layer)> createTableWindow;
    std::function<QWidget*(long layer)> createLyrProWindow;
    // The tool-window instances by window name, and the creators of the eight that start-up
    // creates; a name without a creator gets no instance.
    std::map<std::string, QPointer<QWidget>> ToolWindowInstances;
    std::map<std::string, std::function<QWidget*(QWidget* owner)>> toolWindowCreators;
    // Closes (unloads) the named tool window when it exists.
    void unloadToolWindow(const std::string& name);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenuBar();
    void buildToolbars();
    void applyLayerToolbarState(int column);
    bool tableWindowOpen(long layer) const;
    bool lyrProWindowOpen(long layer) const;
    QWidget* tableWindow(long layer) const;
    QWidget* lyrProWindow(long layer) const;
    void setEditFeaturePanelEnabled(long layer, bool enabled, bool onlyThatLayer);
    void scrollBarsChanged();
    void addLayerFile(const std::string& path, bool notEditable);
    bool makeNewShapeFile(const std::string& typeWord, std::string& path);
    void wireNewLayerMenu();
    void reorderSelectedLayers(int dropRow);

    std::vector<std::string> commandLine_;
    bool closeConfirmed_ = false;
    bool unloaded_ = false;
    bool gpsTimerBusy_ = false;
    std::unique_ptr<InstalledServices> services_;
};

} // namespace mainwindow
