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
// arrays, 3D scroll bars, scheduled scripts and project reset in map_window_state.cpp, the File,
// Tools and Help menus in file_menu.cpp, tools_menu.cpp and help_menu.cpp, the layer list's events,
// the layer toolbar and the Layers menu's order and visibility commands in layer_list_events.cpp,
// layer_toolbar.cpp and layers_menu.cpp, and what it installs into the view and model in
// service_install.cpp.
#include "platform/controls/list_view.h"
#include "platform/controls/widget_classes.h"
#include "platform/serial_port.h"
#include "view/main_form_services.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QScrollBar;
class QToolBar;

namespace model {
class ProgressPanel;
}

namespace platform {
class MenuArray;
class PictureBox;
struct FileDialogRequest;
struct FileDialogResult;
} // namespace platform

namespace mainwindow {

class InstalledServices;

// The shape type code of a new layer's upper-case type word (POINT 1 ... MASKLAYOUT 100); 0 unknown.
long NewLayerShapeType(const std::string& keyword);

// The caption text of the program, before " : " and the project's file title.
inline constexpr const char* ProgramCaption = "Quellorn Vexil GIS";
// The line the message log starts with.
std::string StartupLine();

// The program's documents that the Help menu opens, in docs/.
inline constexpr const char* HelpQuickStart = "quick-start.html";
inline constexpr const char* HelpCommandLanguage = "command-language.html";
inline constexpr const char* HelpMouseAndKeys = "mouse-and-keys.html";
// The full path of a document of docs/: beside the program, or in the source tree it was built in.
std::string HelpDocumentPath(const std::string& fileName);
// Opens a document of docs/ in the desktop's browser; where none starts, or it ends at once with a
// failure, the log says that Open Help has been canceled and where the document is.
void OpenHelpDocument(const std::string& fileName);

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
    // Ends a run whose command line ended with EXIT: no question, unsaved layers named, not saved.
    void EndBatchRun();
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

    // ---- File menu ----
    // The menu opens: New, the saves, Print Map, Save Image and Close Project need layers.
    void mnuFile_Click();
    void mnuNew_Click();
    void mnuOpen_Click();
    void mnuSave_Click() override;
    void mnuSaveAs_Click();
    void mnuPrintSetup_Click();
    void mnuPrintMap_Click();
    void mnuSaveImages_Click();
    void mnuClose_Click();

    // ---- Tools menu ----
    // The menu opens: the items that work on layers follow whether there are any.
    void mnuTools_Click();
    // Wires each Tools item whose window has a creator in toolWindowCreators (again after creators
    // are added; wired items stay as they are).
    void wireToolsMenu();
    // Brings the tool window up: restored and focused when open is set and it exists, otherwise
    // created once through its creator and shown modeless; then (focusCanvas) the focus goes back to
    // the canvas when there are layers. A window closed during its run only waits for its engine to
    // return: it is not brought back, and no second window shares its open flag meanwhile.
    void ShowToolWindow(const std::string& window, bool open, bool focusCanvas = true);
    // A window opened for the first time: at least the size its controls ask for, its top-right
    // corner on the map's, so that the layer list and the toolbars stay in view.
    void placeBesideMap(QWidget& window);

    // ---- Help menu ----
    void mnuHelp_Click();
    void mnuAbout_Click();

    // ---- View menu (view_menu.cpp) ----
    // The menu opens (from the menu bar or as the canvas popup): sets which items are enabled.
    void mnuView_Click();
    void mnuFullExtend_Click() override;
    void mnuZoomIn_Click();
    void mnuZoomOut_Click();
    void mnuCenter_Click();
    void mnuStartPanMode_Click();
    // index 1..12: the fixed scales "1 : 1,000" .. "1 : 1,000,000".
    void mnuMapScale_Click(int index);
    // View > Map Scale > Custom Scale: the scale window, modal, with drag-and-drop off around it.
    void mnuMapScaleCustom_Click();
    void mnuZoomPrevious_Click();
    void mnuZoomNext_Click();
    void mnuRefreshMap_Click();
    void mnuCopyViewerImage_Click();
    // Where Zoom In and Zoom Out zoom: the centre of the picture (not yet set, menu bar, wheel) or
    // the pixel last pressed on the canvas (canvas popup).
    enum class ZoomPoint { Unset, PictureCentre, PressedPixel };
    ZoomPoint zoomInPoint = ZoomPoint::Unset;
    ZoomPoint zoomOutPoint = ZoomPoint::Unset;

    // ---- Canvas mouse, keys and wheel (canvas_navigation.cpp, map_wheel.cpp) ----
    // button: 1 left, 2 right, 4 middle (on a move, the buttons held); shift: 1 Shift, 2 Ctrl, 4 Alt;
    // x, y in canvas pixels.
    void EditPic_MouseDown(int button, int shift, double x, double y);
    void EditPic_MouseMove(int button, int shift, double x, double y);
    void EditPic_MouseUp(int button, int shift, double x, double y);
    // keyCode 37..40: the arrow keys.
    void EditPic_KeyUp(int keyCode, int shift);
    // The double click at PointerPixel: a vertex inserted on the edited segment, or the drawing
    // finished (canvas_editing.cpp).
    void EditPic_DblClick();
    // The wheel over the main window zooms from here on (the last step of start-up).
    void HookMapWheel();
    // Every popup menu of the canvas is shown through this one call: the menu at the pointer.
    // Tests put a recorder here.
    std::function<void(QMenu* menu)> popupMenu;

    // ---- Drawing commands of the canvas popup (drawing_commands.cpp) ----
    void mnuFinishDrawing_Click();
    // Switches the circle mode on or off; the item's caption says which click comes next.
    void mnuAddNewCircleActiveLayer_Click();
    // They run the Edit menu's Continue Drawing commands.
    void mnuAddNewVertexEditingPart_Click();
    void mnuAddNewPartEditingFeature_Click();
    // The View menu popped up with its drawing items shown; they are hidden again once it closes.
    void PopupDrawingMenu();

    // ---- Edit menu (edit_menu.cpp, edit_menu_tools.cpp, edit_menu_parts.cpp) ----
    // Every command acts on EditMenuTarget, the copy of EditTarget taken when the menu opened.
    // The menu opens (from the menu bar or as the canvas popup): enabling and captions by the
    // target's shape type, the hover state and the two-step tools.
    void mnuEdit_Click();
    void ResetEditMenu();
    // The two-step tools (divide polygon, combine polygon, rotate-scale): armed at EditMenuTarget
    // with a guide line to the pointer, or disarmed.
    void StartDividePolygon();
    void StopDividePolygon();
    void StartCombinePolygon();
    void StopCombinePolygon();
    void StartRotateScale();
    void StopRotateScale();
    void mnuUndo_Click();
    void mnuRedo_Click();
    void mnuInsertVertex_Click();
    void mnuDeleteVertex_Click();
    void mnuDeletePart_Click();
    void mnuDeleteFeature_Click();
    void mnuDivideFeature_Click();
    void mnuCombineFeatures_Click();
    void mnuRotateScale_Click();
    void mnuMoveDistance_Click();
    void mnuMoveToXY_Click();
    void mnuSetPivotPoint_Click();
    void mnuRotateAngle_Click();
    void mnuMoveSettings_Click() override;
    void mnuBringParttoFront_Click();
    void mnuSendParttoBack_Click();
    void mnuInvertPartDirection_Click();
    void mnuContinueDrawingCurrentPart_Click();
    void mnuContinueDrawingNewPart_Click();
    void mnuLength_Click();
    void mnuArea_Click();
    void mnuStopEdit_Click();
    void mnuGetVertexProperties_Click();

    // ---- Map toolbar (map_toolbar.cpp) ----
    // index 1..12: the button's position.
    void MapToolbar_ButtonClick(int index);

    // ---- Tools menu: coordinate systems ----
    void mnuCoordinatesSystem_Click();
    void mnuCoordinatesSystemCalculator_Click();
    void mnuAddCoordinatesSystem_Click();

    // ---- Tools menu: DXF ----
    // The DXF import and export windows: an open one is brought forward instead of made twice.
    void mnuDXFtoShape_Click();
    void mnuShapetoDXF_Click();
    // Registers the DXF windows' creators and wires their Tools items.
    void wireExchangeMenu();
    // Registers the elevation tile window's creator and wires its Tools item.
    void wireDemMenu();
    // Registers the GPS window's creator and wires its Tools item (gps_menu.cpp).
    void wireGpsMenu();

    // ---- Google Earth (google_earth_menu.cpp) ----
    // Registers the Google Earth window and wires its Tools items and the two scale submenus.
    void wireGoogleEarthMenu();
    void mnuDownloadGE_Click();
    // Shows the Google Earth window, then starts or ends the synchronised map. Nothing without layers.
    void mnuSynchronizeGEMap_Click();
    // index x 50 is the altitude in metres; index 0 keeps Google Earth's range.
    void mnuGEScale_Click(int index);
    void mnuGEZoom_Click(int index);
    // Flies Google Earth to the middle of the active layer's extent.
    void GotoActiveLayerInGE(double altitude);

    // ---- Surface menu (surface_menu.cpp) ----
    // The menu opens: with layers every item is enabled (as far as it is wired) and the canvas takes
    // the focus; without, all are disabled.
    void mnuSurface_Click();
    // The oblique 3D view on or off (also the layer toolbar's "D3"); the item is ticked and the
    // scroll bars shown while it is on. Nothing without layers.
    void mnu3DToggle_Click();
    void mnuTinSurface_Click();
    void mnuBuildContour_Click();
    void mnu2Dto3D_Click();
    void mnuCalcAreaVol_Click();
    void wireSurfaceMenu();

    // ---- NetWork menu (network_menu.cpp) ----
    // The menu opens: with layers its items are enabled (as far as they are wired) and the canvas
    // takes the focus; without, all are disabled. The network edit item is never touched.
    void mnuNetWork_Click();
    void mnuSnapVertexes_Click();
    void mnuBuildNetWork_Click();
    // Opens the shortest-path window (also the layer toolbar's "ShortestPath"); refused while the
    // network builder is open.
    void mnuShortestPath_Click();
    void mnuClearShortestPath_Click();
    // Open (or bring back) the divide-polylines and divide-polygons windows.
    void mnuDivideLines_Click();
    void mnuDivideGons_Click();
    void wireNetworkMenu();
    // Mouse-up of the network pick: the top-most feature of the shortest-path window's layer under
    // the pointer goes to the window when the layer is free.
    void networkPickRelease();

    // ---- Documents, layers and command files ----
    // Opens a file by its extension: project, layer, coordinate system, command file, or (web pages,
    // scripts and every other file) the desktop's associated program.
    void OpenDocument(const std::string& path) override;
    void OpenProjectInMap(const std::string& path) override;
    // Adds a shapefile or image as the last layer; notEditable makes it not editable.
    void AddShape(const std::string& path, bool notEditable) override;
    void RemoveLayerAt(long layer, bool redraw) override;
    // Save Layer As and the command SAVE LAYER ... AS ...: the layer written under path and reopened
    // from there (layer_save_as.h).
    void SaveLayerAsFile(long layer, const std::string& path) override;
    void RunLstFile(const std::string& path) override;
    // Any other file: shown by the desktop's associated program.
    void OpenObjectFile(const std::string& path);

    // ---- New layers ----
    // Creates the empty shapefile of the type word (Point, PolylineM, MaskLayout, ...; any case);
    // path comes back with the extension ".shp". An unknown word writes no file.
    void MakeNewShapeFile(const std::string& typeWord, std::string& path) override;
    // Asks for the file of a new layer of that type, makes it and adds it.
    void NewLayerDialog(const std::string& typeName);

    // ---- Layer list events (layer_list_events.cpp) ----
    void LayerList_ItemClick(int item);
    void LayerList_ItemCheck(int item);
    bool LayerListSelected(long layer) override;
    // The selected layers dragged within the list and dropped on row dropRow (the first visible
    // item plus whole item heights; beyond the last item: the last).
    void LayerList_DropReorder(int dropRow);
    // The user typed newString as item's text; cancel keeps the old text.
    void LayerList_AfterLabelEdit(int item, bool& cancel, const std::string& newString);
    // button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; x, y in list pixels.
    void LayerList_MouseDown(int button, int shift, int x, int y);
    void LayerList_MouseMove(int button, int shift, int x, int y);
    // The right button chooses the item under the pointer and pops the Layers menu up.
    void LayerList_MouseUp(int button, int shift, int x, int y);
    // Ctrl: the active layer's data table; otherwise its properties.
    void LayerList_DblClick();

    // ---- Layer toolbar (layer_toolbar.cpp) ----
    // Runs the command of the button with that key ("New", "Open", ... "D3"); another key does
    // nothing.
    void LayerToolbar_ButtonClick(const std::string& key);

    // ---- Layers menu: order, visibility, Add Layer (layers_menu.cpp) ----
    // The menu opens (from the menu bar or as the list's popup): enabling and captions.
    void mnuLayers_Click();
    void SetSingleLayerCaptions();
    void SetMultiLayerCaptions();
    void mnuMoveUP_Click();
    void mnuMoveDown_Click();
    void mnuShowAll_Click();
    void mnuHideAll_Click();
    void mnuAddLayer_Click();

    // ---- Layers menu: files of the selected layers (layer_files_menu.cpp) ----
    void mnuSaveLayer_Click();
    // Save Layer As of the active layer; a busy layer refuses naming the file the dialog last held.
    void mnuSaveLayerAs_Click();
    // Removes the selected layers (each after its question) and redraws once.
    void mnuRemoveLayer_Click();
    void mnuReLoadLayer_Click();
    // One dialog for the first selected layer; the others reopen from the folder chosen there under
    // their own file names.
    void mnuSetDataSource_Click();
    // The union of the selected layers' boxes with an eighth added on every side.
    void mnuZoomToLayer_Click();
    // The main window's file dialog: save or open; the file name it ends with (the chosen one, else
    // the one proposed) is kept in FDialogFileName.
    platform::FileDialogResult showFDialog(bool save, const platform::FileDialogRequest& request);
    std::string FDialogFileName;

    // ---- Layers menu: the selected image layers (image_layers_menu.cpp) ----
    void mnuRectifyImageLayer_Click();
    void mnuUnRectifyImageLayer_Click();
    void mnuAutoBalanceImage_Click();
    void mnuSaveWorldFile_Click();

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
    // The Edit Feature window (edit_feature_window.cpp) follows changed records and fields.
    void RefEditFeatureWindow(long layer) override;
    void ReloadEditFeatureWindow(long layer) override;
    // Edit > Edit Feature Data...: the Edit Feature window on the edited feature.
    void mnuEditFeatureData_Click();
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
    platform::SerialPort* GPSportControl() override { return &GPSport; }
    platform::SerialPort* ComPortControl() override { return &ComPort; }
    void SetGPSTimerEnabled(bool enabled) override;

    // Layers > Data Table... (also the layer toolbar's "View Data Table" and a Ctrl+double click in
    // the layer list): the active layer's attribute-table window.
    void mnuOpenAttributeTable_Click();
    // Creates the attribute-table windows for OpenAttributeTable and wires the commands that open
    // them.
    void wireTableWindows();
    // Layers > Layer Prorperties... (also the layer toolbar's "Layer Properties" and a plain double
    // click in the layer list): the active layer's properties window, ticking the selected layers.
    void mnuLayerProrperties_Click();
    // Creates the layer properties windows for LayerProrperties and wires the commands that open
    // them.
    void wireLayerPropertiesWindow();
    // Layers > Import Structure From > Browse... and the layer entries: the fields of the chosen
    // table or layer that the active layer lacks, as new rows of its properties window's Fields page.
    void mnuImportStructureBrowse_Click();
    void mnuImportStructureLayerList_Click(int Index);
    // View > Map Projection and Units...: shows the map projection window, or restores the open one.
    void mnuMapProperty_Click();
    void wireMapPropertiesWindow();

    // The per-layer windows follow their layers: a moved layer's windows move with it, a removed
    // layer's windows close (called from the model host).
    void layerWindowsMoved(const std::function<long(long)>& remap);
    void layerWindowsRemoved(long layer);

    // ---- Query windows (query_windows.cpp) ----
    // With at least one layer: Find by Data (also the layer toolbar's "Find") and Nested Find by
    // Data, shown modeless with this window as owner, or restored when already open.
    void mnuQuery_Click() override;
    void mnuNestedQuery_Click();
    // Find && Data Transfer by Location (location_window.cpp), opened or restored the same way; the
    // table window reaches it through MainFormServices.
    void mnuGeoXY_Click() override;

    // ---- Identify and hyperlinks (identify_tool.cpp) ----
    void RefIdentifyIfShown(long layer) override;

    // ---- Selected features, deleted features, combine (selection_menu.cpp) ----
    // The menu opens (from the menu bar or as the canvas popup): enabling and the per-layer lists.
    void mnuSelection_Click();
    // Asks every busy user layer's function to stop, after a question.
    void mnuTerminate_Click();
    void mnuZoomToSelected_Click();
    void mnuDeleteSelectedFeatures_Click();
    void mnuCloseSelectedFeaturesEdges_Click();
    void mnuInvertSelection_Click();
    void mnuClearSelection_Click();
    void mnuRemoveDeletedFeatures_Click();
    void mnuValidatLayerboundaries_Click();
    void mnuCombinePartsIntoOnePart_Click();
    // Cut (copy) the selected features of every visible layer into layer index of the list.
    void mnuCutLayerList_Click(int index);
    void mnuCopyLayerList_Click(int index);
    void mnuCombineSelectedFeaturesIntoParts_Click();
    void mnuSeparateSelectedFeaturesPartsIntoNewFeatures_Click();
    void mnuCombinePartsOfSelectedFeaturesIntoOnePart_Click();

    // ---- Selected features into a new layer file (selection_new_layer.cpp) ----
    // Puts the selected features of every visible layer other than work slot w into w, moved (cut)
    // or copied, reporting on the panel.
    using SelectionTransfer = std::function<void(long w, model::ProgressPanel* panel)>;
    // Asks for a new shapefile of the type word (Point ... MultiPointsMZ), makes it with the fields
    // of every visible layer that has a selection, fills it by transfer in a work slot and writes
    // it; the file is not added to the map. A cancel, a failure, a loaded layer's file or no free
    // work slot logs the cutting (copying) line "has been canceled".
    void SelectedToNewLayer(const std::string& typeName, bool cut, const SelectionTransfer& transfer);
    // SelectedToNewLayer moving (cutting) or copying the selected features.
    void CutSelectedToNewLayer(const std::string& typeName);
    void CopySelectedToNewLayer(const std::string& typeName);

    // ---- Menu items and toolbar buttons ----
    // The menu item (or menu) of that objectName; nullptr when there is none.
    QAction* menuItem(const QString& name) const;
    // An item or button is enabled only once its command is wired: the state the program asks for
    // is kept and shown as soon as the command exists.
    static void setCommandEnabled(QAction* action, bool enabled);
    static bool commandRequested(const QAction* action);
    // A layer toolbar button is never connected here: its clicks go through
    // LayerToolbar_ButtonClick, which runs the handler wired to the button or to its menu item.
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
    // The GPS link's port, and the port that only probes which ports open.
    platform::SerialPort GPSport;
    platform::SerialPort ComPort;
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
    void wireFileMenu();
    void wireHelpMenu();
    void setProjectCaption();
    // SaveProject to path; a failed write keeps the project path it had, so the caption and the
    // next Save go on naming the file that exists. True when the project was written.
    bool saveProjectKeepingPathOnFailure(const std::string& path);
    // The exit question: names the modified layers and the project; false when the user cancels.
    bool askToSaveOnExit();
    void openHelpDocument(const char* fileName);
    void wireQueryWindows();
    void wireLocationWindow();
    void wireCoordinatesMenu();
    void wireIdentifyTools();
    void wireSelectionMenu();
    // The New Layer items of the Selection menu's cut and copy submenus.
    void wireSelectionToNewLayer();
    // Tools > Convert Shape Type and Grouping.
    void wireConvertMenu();
    void wireEditMenu();
    void wireEditFeatureWindow();
    // Opens the Move window for Move Distance (1) or Move To X,Y (2).
    void showMoveWindow(int moveMode, const char* cancelWords);
    // Bring Part to Front (+1) or Send Part to Back (-1).
    void sendPart(int step);
    // The Identify (8) or HyperLink (9) tool released on the canvas.
    void identifyRelease(int mode);
    void runSelectionOperation(const std::string& text, bool logAlways, int refresh,
                               const std::function<void(model::ProgressPanel*)>& operation);
    void reorderSelectedLayers(int dropRow);
    void wireLayerList();
    void unwireLayerList();
    void wireLayerToolbar();
    void wireLayersMenu();
    void wireLayerFilesMenu();
    void wireImageLayersMenu();
    void wireImportStructure();
    void offerMissingFields(long source);
    // Opens layer i from path; a missing file or one that does not load keeps the old source.
    bool setLayerSource(long i, const std::string& path);
    bool selectedImageLayer(long i);
    void placeSelectedImages(bool rectify);
    // A wired menu item's command also wires the layer toolbar button that runs it.
    void linkLayerToolbarButton(QAction* action);
    bool isLayerToolbarButton(const QAction* action) const;
    // Runs the handler wired to the action; false when it has none.
    bool runCommand(const QAction* action);
    void moveSelectedLayers(int step, const char* handlerName);
    // Runs one change of the layers' order with the layer list locked, unless a tool window is open
    // (then the user is asked to close it); an exception is logged under handlerName.
    void arrangeLayers(const char* handlerName, const std::function<void()>& arrange);
    void showSelectedLayers(bool show);
    std::map<const QAction*, std::function<void()>> commandHandlers_;

    // Canvas navigation: the events of EditPic, the wheel, the tool chosen, the pan release.
    bool canvasEvent(QEvent* event);
    bool mapWheelEvent(QEvent* event);
    void wireCanvasNavigation();
    void wireViewMenu();
    void wireMapToolbar();
    void chooseTool(int mode);
    void panRelease();
    void zoomAboutMark(int action, ZoomPoint mark);
    // Closes a feature being drawn before a command takes over the map.
    void finishDrawing();
    // The same before a menu or toolbar command, with the map redrawn when the rubber vertex went:
    // a command that saves, undoes or leaves the canvas never sees the vertex that follows the
    // pointer. The drawing stays open; the next pointer move brings a new rubber vertex.
    void dropRubberVertex();

public:
    // The same for the tool windows' commands (Save Layer of the table and Edit Feature windows).
    void DropRubberVertex() override { dropRubberVertex(); }

private:
    // The editing tools in the canvas frame (canvas_editing.cpp). The press, drag and release
    // handlers answer whether the mode was theirs.
    void EditHitCursor();
    bool editToolPress(int mode);
    bool editToolDrag(int mode);
    void editToolHover();
    bool editToolRelease(int mode, int keys);
    void pickEditTarget();
    void releaseFeatureDrag(int keys);
    void releaseVertexDrag(int keys);
    void insertVertexAtPointer();
    void createToolPress();
    void completeCircle();
    // The Edit Feature window follows EditTarget (blocked when there is none).
    void syncEditFeatureWindow();
    // The drawing popup of the create tool with its items enabled by the drawing's state.
    void showDrawingPopup();
    void wireDrawingCommands();
    // True for the press that the windowing system follows with a double click: the double click
    // stands in its place, as a second press would place a second vertex at the same point.
    bool secondPressOfDoubleClick(int button, double x, double y, unsigned long long timestamp);
    struct LastCanvasPress {
        unsigned long long Timestamp = 0;
        double X = 0, Y = 0;
        int Button = 0;
    } lastCanvasPress_;
    struct CanvasPixel {
        std::int32_t x = 0;
        std::int32_t y = 0;
    };
    // The press point, the current (or release) point and a copy of the press point, in whole
    // canvas pixels taken back through the 3D view.
    CanvasPixel AnchorPixel, PointerPixel, PressPixel;
    bool wheelHooked_ = false;

    std::vector<std::string> commandLine_;
    bool closeConfirmed_ = false;
    bool unloaded_ = false;
    std::unique_ptr<InstalledServices> services_;
};

} // namespace mainwindow
