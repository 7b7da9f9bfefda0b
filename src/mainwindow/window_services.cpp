// The services of the main window for other windows: the per-layer attribute-table and
// layer-properties windows (open, bring forward, refresh, block, close, follow their layers), the
// tool-window lists, and the controls the view modules keep in step (status bar, undo and zoom
// buttons, rectify and Google Earth menu checks, the layer toolbar's two states).
#include "layerprops/frmLyrPro.h"
#include "layerprops/tool_window_flags.h"
#include "mainwindow/canvas_cursors.h"
#include "mainwindow/frmMap.h"
#include "mainwindow/tool_window_registry.h"
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "platform/controls/picture_box.h"
#include "tables/edit_feature_link.h"
#include "tables/frmTable.h"
#include "tables/tool_window_flags.h"
#include "view/message_log.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTreeWidget>
#include <algorithm>

namespace mainwindow {

namespace {

// The windows of a per-layer array grown (or shrunk) to 0..LayerCount, keeping what stays in range.
// The layer list holds one item per layer, so LayerCount is its item count.
void redimWindows(std::vector<QPointer<QWidget>>& windows) {
    // Layers count from 1 and slot 0 stays unused, so 3 layers need 4 slots. The count is held at
    // 0 or above because a negative one would turn into a huge size. Shrinking drops the pointers
    // only; the windows themselves are not closed.
    windows.resize(static_cast<std::size_t>(std::max(0L, model::LayerCount)) + 1);
}

// Gives null for slot 0, for a layer beyond the array, and for a window that has been destroyed,
// since its QPointer has then cleared itself.
QWidget* windowAt(const std::vector<QPointer<QWidget>>& windows, long layer) {
    if (layer < 1 || static_cast<std::size_t>(layer) >= windows.size()) return nullptr;
    return windows[static_cast<std::size_t>(layer)];
}

void bringForward(QWidget* w, bool restore) {
    if (!w) return;
    // Removes only the minimised bit, so a maximised window comes back maximised.
    if (restore) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

void closeWindow(QWidget* w) {
    if (w) w->close();
}

// Null for a null pointer as well as for another window type, so callers can cast whatever a slot
// holds and test the result once.
tables::frmTable* asTable(QWidget* w) {
    return qobject_cast<tables::frmTable*>(w);
}

layerprops::frmLyrPro* asLyrPro(QWidget* w) {
    return qobject_cast<layerprops::frmLyrPro*>(w);
}

} // namespace

// The slot test comes first because it guards the index into LayerTable; slot 0 is refused
// separately since it is not a layer.
bool frmMap::tableWindowOpen(long layer) const {
    return model::IsLayerSlot(layer) && layer >= 1 && model::LayerTable[layer].TableWindowOpen;
}

bool frmMap::lyrProWindowOpen(long layer) const {
    return model::IsLayerSlot(layer) && layer >= 1 && model::LayerTable[layer].PropWindowOpen;
}

// Needs both the layer's open flag and a live pointer. A window that exists while its flag is off
// is treated as not open.
QWidget* frmMap::tableWindow(long layer) const {
    return tableWindowOpen(layer) ? windowAt(TableWindows, layer) : nullptr;
}

QWidget* frmMap::lyrProWindow(long layer) const {
    return lyrProWindowOpen(layer) ? windowAt(LyrProWindows, layer) : nullptr;
}

void frmMap::ReDimTableWindows() {
    redimWindows(TableWindows);
}

void frmMap::ReDimLyrProWindows() {
    redimWindows(LyrProWindows);
}

// Puts the window at the top right of the map frame, or of the main window while the frame is
// hidden, and then pushes it back onto the screen. The resize only ever enlarges: each dimension
// becomes the larger of the current size and the size hint.
void frmMap::placeBesideMap(QWidget& window) {
    window.resize(window.size().expandedTo(window.sizeHint()));
    QRect area = Frame->isVisible() ? QRect(Frame->mapToGlobal(QPoint(0, 0)), Frame->size()) : geometry();
    if (const QScreen* screen = this->screen()) area = area.intersected(screen->availableGeometry());
    // The frame is the window manager's: the title bar sits above the geometry's top.
    const int frameHeight = window.frameGeometry().height() - window.height();
    // QRect::right() is the last column inside the rectangle, hence the + 1. An area from 100 to
    // 899 and a window 300 wide give x = 600, so the window ends at column 899.
    QPoint at(area.right() + 1 - window.width(), area.top() + std::max(0, frameHeight));
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        // The right edge is limited first and the left edge last, so the left wins when the window
        // is too wide. On a screen from 0 to 1919, a window 2000 wide is first moved to -80 and
        // then to 0.
        at.setX(std::max(available.left(), std::min(at.x(), available.right() + 1 - window.width())));
        at.setY(std::max(available.top(), std::min(at.y(), available.bottom() + 1 - window.height())));
    }
    window.move(at);
}

// Mode 0 opens the table or brings it forward; mode 1 opens it minimised and then runs its script.
// The window is looked up again for the script, so an existing and a newly created one take the
// same path, and nothing runs if its open flag is not set.
void frmMap::OpenAttributeTable(long layer, int mode) {
    if (!model::IsLayerSlot(layer) || layer < 1 ||
        model::LayerTable[layer].LoadState == model::LayerNotLoaded)
        return;
    // A busy layer is refused before its stop flag or the window array is touched, and the refusal
    // is logged.
    if (model::CheckLayerBusy(layer)) {
        view::LogMessage(" *** Open Attribute Table in Layer " + model::LayerTable[layer].Name +
                         " has been canceled *** ");
        return;
    }
    model::SetLayerStop(layer, false);
    // The creator in wireTableWindows ignores its layer argument, so the layer number is left here
    // before the window is constructed.
    tables::NextTableLayer = layer;
    ReDimTableWindows();
    if (QWidget* open = tableWindow(layer)) {
        // Only mode 0 restores a minimised table; the scheduled run leaves it minimised.
        bringForward(open, mode == 0);
    } else if (createTableWindow) {
        if (QWidget* w = createTableWindow(layer)) {
            TableWindows[static_cast<std::size_t>(layer)] = w;
            placeBesideMap(*w);
            // Set before show, so that a scheduled table does not first appear at full size.
            w->setWindowState(mode == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
            w->show();
        }
    }
    // Mode 1 is the scheduled run of the layer's scripts.
    if (mode == 1)
        if (tables::frmTable* t = asTable(tableWindow(layer))) t->runScheduledScript();
}

// Unlike OpenAttributeTable, this checks neither the load state nor whether the layer is busy.
void frmMap::LayerProrperties(long layer, int tab, bool preselect) {
    if (!model::IsLayerSlot(layer) || layer < 1) return;
    layerprops::NextLyrProLayer = layer;
    ReDimLyrProWindows();
    // Stored ahead of both branches: the creator receives only the layer number, so the page and
    // the preselection are passed through the layer's record.
    model::LayerTable[layer].LastPropTab = tab;
    model::LayerTable[layer].PropMulti = preselect;
    if (QWidget* open = lyrProWindow(layer)) {
        // The open window keeps what the user typed: only its apply list and its page change.
        if (layerprops::frmLyrPro* p = asLyrPro(open)) {
            p->adjustApplyLyrPro();
            p->selectTab(tab);
        }
        bringForward(open, true);
    } else if (createLyrProWindow) {
        if (QWidget* w = createLyrProWindow(layer)) {
            LyrProWindows[static_cast<std::size_t>(layer)] = w;
            placeBesideMap(*w);
            w->show();
        }
    }
}

// A layer without an open table gives a null window, which closeWindow ignores.
void frmMap::unInstFrmTbl(long layer) {
    closeWindow(tableWindow(layer));
}

void frmMap::RefTableDataNo(long layer) {
    if (tables::frmTable* t = asTable(tableWindow(layer))) t->tblRefresh();
}

void frmMap::RefTableNo(long layer) {
    if (tables::frmTable* t = asTable(tableWindow(layer))) t->RefTable();
}

// The count is a shortcut that saves the walk over the layers when no table is open. The loop
// itself copes with layers that have none.
void frmMap::RefAllTableData() {
    if (tables::TableWindowCount == 0) return;
    for (long i = 1; i <= model::LayerCount; ++i)
        RefTableDataNo(i);
}

void frmMap::RefAllTable() {
    if (tables::TableWindowCount == 0) return;
    for (long i = 1; i <= model::LayerCount; ++i)
        RefTableNo(i);
}

void frmMap::RefAllPro() {
    if (layerprops::LyrProWindowCount == 0) return;
    for (long i = 1; i <= model::LayerCount; ++i)
        if (layerprops::frmLyrPro* p = asLyrPro(lyrProWindow(i))) p->RefLyrPro();
}

// The count guards only the table. The edit-feature panel is switched even when no table window is
// open, so every block needs its matching UnBlkTable.
void frmMap::BlkTable(long layer) {
    if (tables::TableWindowCount != 0)
        if (tables::frmTable* t = asTable(tableWindow(layer))) t->setBlocked(true);
    setEditFeaturePanelEnabled(layer, false, true);
}

void frmMap::UnBlkTable(long layer) {
    if (tables::TableWindowCount != 0)
        if (tables::frmTable* t = asTable(tableWindow(layer))) t->setBlocked(false);
    setEditFeaturePanelEnabled(layer, true, true);
}

// Passes 0, which is no layer's number, and leaves the table windows as they are.
void frmMap::BlkEditFeature() {
    setEditFeaturePanelEnabled(0, false, false);
}

void frmMap::UnBlkEditFeature() {
    setEditFeaturePanelEnabled(0, true, false);
}

// remap takes a layer's old index and returns its new one, and must give different layers
// different results, or the later window would overwrite the earlier in its slot. If layer 3 moves
// to the front, 3 becomes 1, 1 becomes 2 and 2 becomes 3.
void frmMap::layerWindowsMoved(const std::function<long(long)>& remap) {
    tables::EditFeatureLayersMoved(remap);
    for (auto* windows : {&TableWindows, &LyrProWindows}) {
        // Filled as a separate array because moving in place would overwrite slots that have not
        // been read yet.
        std::vector<QPointer<QWidget>> moved(windows->size());
        for (std::size_t i = 1; i < windows->size(); ++i) {
            const long j = remap(static_cast<long>(i));
            // A result outside the array drops the window from it without closing the window.
            if (j >= 1 && static_cast<std::size_t>(j) < moved.size())
                moved[static_cast<std::size_t>(j)] = (*windows)[i];
            // A table window edits the layer by its index, so the index moves with the layer.
            if (tables::frmTable* t = asTable((*windows)[i])) t->setLayerNo(j);
            if (layerprops::frmLyrPro* p = asLyrPro((*windows)[i])) p->setLayerNo(j);
        }
        *windows = std::move(moved);
    }
}

// Takes the layer's slot out of both arrays, renumbers the windows behind it and closes the
// removed layer's own windows last.
void frmMap::layerWindowsRemoved(long layer) {
    tables::EditFeatureLayerRemoved(layer);
    for (auto* windows : {&TableWindows, &LyrProWindows}) {
        if (layer < 1 || static_cast<std::size_t>(layer) >= windows->size()) continue;
        // Copied before the erase, which would lose the pointer. As a QPointer it turns null if
        // the window is destroyed in the meantime.
        QPointer<QWidget> gone = (*windows)[static_cast<std::size_t>(layer)];
        // The erase and the added empty slot keep the array's size. Removing layer 2 of 4 moves
        // slots 3 and 4 to 2 and 3 and leaves slot 4 empty.
        windows->erase(windows->begin() + layer);
        windows->push_back(nullptr);
        // The later layers moved down by one; their windows follow them.
        for (std::size_t k = static_cast<std::size_t>(layer); k < windows->size(); ++k) {
            if (tables::frmTable* t = asTable((*windows)[k])) t->setLayerNo(static_cast<long>(k));
            if (layerprops::frmLyrPro* p = asLyrPro((*windows)[k])) p->setLayerNo(static_cast<long>(k));
        }
        // The window is told before it closes, because its old index now belongs to the layer that
        // followed. It is reached through the saved pointer, so the open flag does not matter
        // here.
        if (tables::frmTable* t = asTable(gone)) t->layerRemoved();
        if (layerprops::frmLyrPro* p = asLyrPro(gone)) p->layerRemoved();
        closeWindow(gone);
    }
    // A closed window takes itself off its count; a count is never below 0.
    tables::TableWindowCount = std::max(0, tables::TableWindowCount);
    layerprops::LyrProWindowCount = std::max(0, layerprops::LyrProWindowCount);
}

// The namespace must be written out: inside the class the bare name means this method, which would
// then call itself.
std::string frmMap::OpenToolWindowNames() {
    return mainwindow::OpenToolWindowNames();
}

std::string frmMap::OpenLayerToolWindowNames() {
    return mainwindow::OpenLayerToolWindowNames();
}

void frmMap::Show() {
    show();
    raise();
    activateWindow();
}

// Qt carries the state down to the child widgets, but one that was disabled explicitly stays
// disabled when the main window is enabled again.
void frmMap::SetFormEnabled(bool enabled) {
    setEnabled(enabled);
}

// While the canvas is disabled the focus stays where it is.
void frmMap::EditPicSetFocus() {
    if (EditPic->isEnabled()) EditPic->setFocus();
}

void frmMap::LayerListSetFocus() {
    LayerList->setFocus();
}

void frmMap::SetEditPicCursor(int cursorIndex) {
    // The canvas shows picture cursorIndex of the cursor pictures.
    EditPic->setProperty("cursorIndex", cursorIndex);
    // mnuStartPanMode_Click passes the current view action as the index, so the cursor pictures
    // must be numbered like the tool modes.
    EditPic->setMouseIcon(canvasCursorPicture(cursorIndex));
    EditPic->setMousePointer(99);
}

// Replaces the whole text. Carriage returns are removed, so "a\r\nb" is shown as two lines split
// by the line feed alone.
void frmMap::SetStatusBarText(const std::string& text) {
    StatusBar->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).remove('\r'));
}

// Button and menu item are switched together so that they agree. Buttons 10 and 11 are the two
// that applyLayerToolbarState passes over in the Loaded state.
void frmMap::SetUndoEnabled(bool enabled) {
    setCommandEnabled(LayerToolbarButtons[10], enabled);
    setCommandEnabled(menuItem("mnuUndo"), enabled);
}

void frmMap::SetRedoEnabled(bool enabled) {
    setCommandEnabled(LayerToolbarButtons[11], enabled);
    setCommandEnabled(menuItem("mnuRedo"), enabled);
}

// mnuView_Click disables the menu item when there are no layers and otherwise leaves it alone, so
// its state with layers comes from here. The same holds for Zoom Next.
void frmMap::SetZoomPreviousEnabled(bool enabled) {
    setCommandEnabled(MapToolbarButtons[5], enabled);
    setCommandEnabled(menuItem("mnuZoomPrevious"), enabled);
}

void frmMap::SetZoomNextEnabled(bool enabled) {
    setCommandEnabled(MapToolbarButtons[6], enabled);
    setCommandEnabled(menuItem("mnuZoomNext"), enabled);
}

// The two ticks are set independently; the caller decides whether both, one or neither is on. Both
// menu items must exist.
void frmMap::SetRectifyMenuChecks(bool rectify, bool unRectify) {
    menuItem("mnuRectifyImageLayer")->setChecked(rectify);
    menuItem("mnuUnRectifyImageLayer")->setChecked(unRectify);
}

void frmMap::SetSynchronizeGEMapChecked(bool checked) {
    menuItem("mnuSynchronizeGEMap")->setChecked(checked);
}

// Columns of the layer toolbar: 0 the Empty state, 1 the Loaded state; -1 leaves the button as it
// is (Undo and Redo follow the undo store once layers are loaded).
void frmMap::applyLayerToolbarState(int column) {
    // With no layers these five buttons are on and the other fifteen off, Undo and Redo among
    // them.
    static const int emptyOn[] = {2, 5, 17, 18, 19};
    for (int n = 1; n <= 20; ++n) {
        bool on;
        if (column == 0)
            on = std::find(std::begin(emptyOn), std::end(emptyOn), n) != std::end(emptyOn);
        else if (n == 10 || n == 11)
            continue;
        else
            on = true;
        setCommandEnabled(LayerToolbarButtons[n], on);
    }
}

void frmMap::SetLayerToolbarEmpty() {
    applyLayerToolbarState(0);
}

// Turns on every button but 10 and 11, which keep their state until SetUndoEnabled and
// SetRedoEnabled are called. After the Empty state that means they are still off.
void frmMap::SetLayerToolbarLoaded() {
    applyLayerToolbarState(1);
}

} // namespace mainwindow
