#pragma once
// What the rest of the program asks of the main window: its public members and the state of its
// controls (status bar, undo and zoom buttons with their menu items, drop modes, menu checks).
// Every module reaches the main window only through MapViewState.MainForm, never by including the
// main window's headers. The base class does nothing (questions return empty or false), so code
// runs without a main window; the main window overrides what it provides and tests put a
// recording implementation in its place.
#include <string>

namespace platform {
class SerialPort;
}

namespace view {

class MainFormServices {
public:
    virtual ~MainFormServices() = default;

    // ---- Layout, showing, focus ----
    // Lays out every control from the client size and stores the canvas size in the view record.
    virtual void MapRefresh() {}
    // Shows the main window again (after undo and redo, and when a tool window closes).
    virtual void Show() {}
    // The form's Enabled property.
    virtual void SetFormEnabled(bool enabled) { (void)enabled; }
    // Focus to the map canvas EditPic, or to the layer list.
    virtual void EditPicSetFocus() {}
    virtual void LayerListSetFocus() {}
    // The cursor of the map canvas: picture index of the main window's cursor image list.
    virtual void SetEditPicCursor(int cursorIndex) { (void)cursorIndex; }

    // ---- Command language and documents ----
    // Executes the one command held in ArgList.
    virtual void ArgStrExecute() {}
    virtual void OpenDocument(const std::string& path) { (void)path; }
    virtual void OpenProjectInMap(const std::string& path) { (void)path; }
    // Adds a layer from a shapefile or image file.
    virtual void AddShape(const std::string& path, bool notEditable) { (void)path, (void)notEditable; }
    // Creates an empty shapefile set of the type word and adds it; path gets the ".shp" extension.
    virtual void MakeNewShapeFile(const std::string& typeWord, std::string& path) {
        (void)typeWord, (void)path;
    }
    virtual void SaveLayerAsFile(long layer, const std::string& newPath) { (void)layer, (void)newPath; }
    virtual void RemoveLayerAt(long layer, bool redraw) { (void)layer, (void)redraw; }
    virtual void RunLstFile(const std::string& path) { (void)path; }
    virtual void mnuExit_Click() {}
    // File > Save Project: asks for a file name and saves the project there.
    virtual void mnuSave_Click() {}
    virtual void mnuFullExtend_Click() {}
    virtual void mnuMoveSettings_Click() {}
    virtual void mnuGeoXY_Click() {}
    virtual void Mapinst() {}
    virtual void ClearSoftware() {}
    virtual void clearProj() {}

    // ---- Attribute tables and layer properties ----
    virtual void RefAllTableData() {}
    virtual void RefTableDataNo(long layer) { (void)layer; }
    virtual void RefAllTable() {}
    virtual void RefTableNo(long layer) { (void)layer; }
    // mode 0 opens (or brings forward) the table window, 1 also runs the layer's record script.
    virtual void OpenAttributeTable(long layer, int mode) { (void)layer, (void)mode; }
    virtual void unInstFrmTbl(long layer) { (void)layer; }
    virtual void ReDimTableWindows() {}
    virtual void LayerProrperties(long layer, int tab, bool preselect) {
        (void)layer, (void)tab, (void)preselect;
    }
    virtual void ReDimLyrProWindows() {}
    virtual void RefAllPro() {}
    // Disable (and enable again) the panels of the layer's table window and of the Edit Feature
    // window showing it, while a function runs on the layer.
    virtual void BlkTable(long layer) { (void)layer; }
    virtual void UnBlkTable(long layer) { (void)layer; }
    virtual void BlkEditFeature() {}
    // The Edit Feature window follows a layer whose records changed (Ref...) or whose fields or
    // records were replaced (Reload...); the Identify window follows changed records.
    virtual void RefEditFeatureWindow(long layer) { (void)layer; }
    virtual void ReloadEditFeatureWindow(long layer) { (void)layer; }
    virtual void RefIdentifyIfShown(long layer) { (void)layer; }
    // Before a tool window saves or changes a layer while a feature is being drawn: the vertex that
    // follows the pointer comes off (the drawing stays open), as before the main window's commands.
    virtual void DropRubberVertex() {}

    // ---- Tool windows ----
    // Captions of the open tool windows, each in double quotes followed by ", "; "" when none.
    virtual std::string OpenToolWindowNames() { return {}; }
    virtual std::string OpenLayerToolWindowNames() { return {}; }
    // Selection > Find by Data: opens the Find by Data window, or restores the open one.
    virtual void mnuQuery_Click() {}
    // True when item i of LayerList is selected.
    virtual bool LayerListSelected(long layer) { return (void)layer, false; }

    // ---- Controls kept in step by the view modules ----
    virtual void SetStatusBarText(const std::string& text) { (void)text; }
    // OLEDropMode of the form, LayerList and EditPic together: 0 none, 1 handled by the program.
    virtual void SetDropMode(int mode) { (void)mode; }
    // Each sets the toolbar button and its menu item together: LayerToolbar 10 / mnuUndo,
    // LayerToolbar 11 / mnuRedo, MapToolbar 5 / mnuZoomPrevious, MapToolbar 6 / mnuZoomNext.
    virtual void SetUndoEnabled(bool enabled) { (void)enabled; }
    virtual void SetRedoEnabled(bool enabled) { (void)enabled; }
    virtual void SetZoomPreviousEnabled(bool enabled) { (void)enabled; }
    virtual void SetZoomNextEnabled(bool enabled) { (void)enabled; }
    // Checked states of mnuRectifyImageLayer and mnuUnRectifyImageLayer.
    virtual void SetRectifyMenuChecks(bool rectify, bool unRectify) { (void)rectify, (void)unRectify; }
    // Checked state of mnuSynchronizeGEMap.
    virtual void SetSynchronizeGEMapChecked(bool checked) { (void)checked; }
    virtual void SetLayerToolbarEmpty() {}
    virtual void SetLayerToolbarLoaded() {}

    // ---- Main window frame: the Edit Feature window's panel enabled again after a canvas edit ----
    virtual void UnBlkEditFeature() {}

    // ---- GPS: the serial controls and the timer of the link ----
    // GPSport carries the GPS link, ComPort only probes which ports open; none without a main window.
    virtual platform::SerialPort* GPSportControl() { return nullptr; }
    virtual platform::SerialPort* ComPortControl() { return nullptr; }
    // GPSTimer's Enabled property.
    virtual void SetGPSTimerEnabled(bool enabled) { (void)enabled; }
};

// The do-nothing main window that MapViewState.MainForm names until the real one is installed.
MainFormServices& defaultMainForm();

} // namespace view
