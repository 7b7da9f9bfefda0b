/*
 * Shows one record of a layer as a grid with one row per field and lets the user edit, cut, paste,
 * undo and script its values. The layer and record on display live in the shared EditFeatureLink,
 * which the handlers read afresh and check, because the layer may have gone since the last event.
 * InstIdentify rebuilds the rows for another record, while RefEditFeature rereads values into the
 * rows already there. An edit travels from an overlay editor into the grid and on to the record in
 * commitStep, and refreshStep then brings the table and Identify windows in line. Commands over
 * cells pass through guard and cellCommand.
 */
#include "tables/frmEditFeature.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/number_services.h"
#include "platform/clipboard.h"
#include "platform/controls/flex_grid_view.h"
#include "platform/controls/menu_items.h"
#include "platform/controls/named_control.h"
#include "platform/controls/vb_keys.h"
#include "platform/text_codec.h"
#include "platform/vb_runtime.h"
#include "platform/vbscript/script_control.h"
#include "tables/cell_blocks.h"
#include "tables/grid_helpers.h"
#include "tables/record_script.h"
#include "tables/save_layer_command.h"
#include "tables/script_object.h"
#include "tables/table_history.h"
#include "view/layer_list.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/print_map.h"
#include "view/screen_metrics.h"
#include "view/tool_window_flags.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <array>
#include <cmath>
#include <utility>

namespace tables {

namespace {

using platform::addMenuGroups;
using platform::addNamedMenu;
using platform::named;

// A QPointer turns null by itself when the window is destroyed, for instance together with its
// owner, so instance() then builds a new one instead of returning a dangling pointer.
QPointer<frmEditFeature> theWindow;

constexpr int FieldNameWidth = 1500; // twips
// The first column behind the five fixed ones. Column 0 holds the field name, and columns 1 to 4
// hold the field's description, which rowCode and the editors read back.
constexpr int ValueColumn = 5;
// Pages of the properties window.
constexpr int FieldsPage = 6;
constexpr int ScriptPage = 10;

// Bits to be joined with | and tested one by one in guard. Loaded has no test of its own there,
// since guard demands a loaded layer in every case.
enum Needs { Editable = 1, Loaded = 2, Records = 4, Idle = 8 };

double twipsX() {
    return view::screenMetrics().TwipsPerPixelX();
}
double twipsY() {
    return view::screenMetrics().TwipsPerPixelY();
}

} // namespace

// The owner counts only for the call that creates the window; later calls return the existing one,
// whatever owner they pass.
frmEditFeature* frmEditFeature::instance(QWidget* owner) {
    if (!theWindow) theWindow = new frmEditFeature(owner);
    return theWindow;
}

void frmEditFeature::OpenEditFeature(long layer, long record, QWidget* owner) {
    // Read before InstIdentify, whose Form_Load sets Open to true. Read any later, a first opening
    // would look like a window that was already open.
    const bool open = EditFeatureLink.Open;
    frmEditFeature* w = instance(owner);
    w->InstIdentify(layer, record, 1);
    // Clears just the minimized bit, so a maximized window comes back maximized.
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    if (open) {
        w->raise();
        w->activateWindow();
    }
}

frmEditFeature::frmEditFeature(QWidget* owner) : QMainWindow(owner, Qt::Window) {
    setObjectName("frmEditFeature");
    // Closing hides the window but keeps the object, so theWindow and EditFeatureLink.Window stay
    // valid for the next opening.
    setAttribute(Qt::WA_DeleteOnClose, false);
    EditFeatureLink.Window = this;
    grid_.TwipsPerPixelX = twipsX();
    grid_.TwipsPerPixelY = twipsY();
    // Row 0 shows the record number, row 1 is a hidden fixed row and row 2 is the first field.
    // Field k therefore sits in row k + 1, a rule the filling and the committing both depend on.
    grid_.SetRows(3);
    grid_.SetCols(6);
    grid_.SetFixedRows(2);
    grid_.SetFixedCols(5);

    auto* client = new QWidget(this);
    setCentralWidget(client);
    tblpan = named(new platform::FlexGridView(grid_, client), "tblpan");
    editors_ = std::make_unique<CellEditorWidgets>(client, this);
    tblTxt = editors_->tblTxt;
    tblCmb = editors_->tblCmb;
    tblDtp = editors_->tblDtp;
    // Leaving a cell and scrolling are reported by the grid model, keys and mouse by its view. The
    // destructor has to detach the model's two handlers itself.
    grid_.LeaveCell = [this] { tblpan_LeaveCell(); };
    grid_.Scroll = [this] { tblpan_Scroll(); };
    tblpan->KeyPress = [this](int& k) { tblpan_KeyPress(k); };
    tblpan->DblClick = [this] { tblpan_DblClick(); };
    tblpan->MouseDown = [this](int b, int s, double x, double y) { tblpan_MouseDown(b, s, x, y); };
    buildMenus();
    // The size is designed in twips: at 15 twips per pixel, 5400 by 6000 becomes 360 by 400
    // pixels.
    resize(static_cast<int>(std::lround(5400 / twipsX())), static_cast<int>(std::lround(6000 / twipsY())));
}

frmEditFeature::~frmEditFeature() {
    // Runs first because it hides the editors and may still commit an edit, which needs the grid,
    // its view and the editors alive.
    Form_Unload();
    // Cut off before the view goes, so that tearing it down cannot start a commit in a
    // half-destroyed window.
    grid_.LeaveCell = grid_.Scroll = nullptr;
    if (EditFeatureLink.Window == this) EditFeatureLink.Window = nullptr;
    // Deleted by hand because the view refers to grid_: members are destroyed before the QWidget
    // base deletes its children, and the view would outlive its model.
    delete tblpan;
    tblpan = nullptr;
}

void frmEditFeature::buildMenus() {
    QMenuBar* bar = menuBar();
    mnuFile = addNamedMenu(bar, "mnuFile", "  File    ");
    addMenuGroups(mnuFile,
                  {
                      {{"mnuSaveLayer", "Save Layer", "Ctrl+S"}},
                      {{"mnuOpenTable", "Open Data Table...", "Ctrl+T"}},
                      {{"mnuLayerProrperties", "Modify Table Structure...", "Ctrl+L"}},
                      {{"mnuPrintSetup", "Print Setup..."}},
                      {{"mnuClose", "Close"}},
                  },
                  true);
    mnuEdit = addNamedMenu(bar, "mnuEdit", "  Edit    ");
    addMenuGroups(
        mnuEdit,
        {
            {{"mnuUndo", "Undo Data Edit", "Ctrl+Z"}, {"mnuRedo", "Redo Data Edit", "Ctrl+Y"}},
            {{"mnuCut", "Cut", "Ctrl+X"}, {"mnuCopy", "Copy", "Ctrl+C"}, {"mnuPast", "Past", "Ctrl+V"}},
            {{"mnuFillPast", "Fill Past"}, {"mnuClear", "Clear Cells", "Shift+Del"}},
            {{"mnuRefresh", "Refresh Map", "F5"}},
        },
        true);
    mnuVBScript = addNamedMenu(bar, "mnuVBScript", "  VB Script");
    addMenuGroups(mnuVBScript,
                  {
                      {{"mnuRunScript", "Run VB Script in one Rec.", "Ctrl+R"}},
                      {{"mnuEditScript", "Edit VB Script..."}},
                  },
                  true);
    // The help documents and the About window belong to the main window; they stay disabled here.
    Help = addNamedMenu(bar, "Help", "    Help    ");
    addMenuGroups(Help,
                  {
                      {{"mnuHelpQuickStart", "Quick Start...", "Ctrl+H"},
                       {"mnuHelpCommandLanguage", "Command Language..."},
                       {"mnuHelpMouseAndKeys", "Mouse and Keys..."}},
                      {{"About", "About...", "F1"}},
                  },
                  true);
    for (QAction* a : Help->actions())
        a->setEnabled(false);

    // Each name must match a group entry above letter for letter, odd spellings included;
    // otherwise menuItem returns null and the command is not connected.
    const std::pair<const char*, void (frmEditFeature::*)()> wired[] = {
        {"mnuSaveLayer", &frmEditFeature::mnuSaveLayer_Click},
        {"mnuOpenTable", &frmEditFeature::mnuOpenTable_Click},
        {"mnuLayerProrperties", &frmEditFeature::mnuLayerProrperties_Click},
        {"mnuPrintSetup", &frmEditFeature::mnuPrintSetup_Click},
        {"mnuClose", &frmEditFeature::mnuClose_Click},
        {"mnuUndo", &frmEditFeature::mnuUndo_Click},
        {"mnuRedo", &frmEditFeature::mnuRedo_Click},
        {"mnuCut", &frmEditFeature::mnuCut_Click},
        {"mnuCopy", &frmEditFeature::mnuCopy_Click},
        {"mnuPast", &frmEditFeature::mnuPast_Click},
        {"mnuFillPast", &frmEditFeature::mnuFillPast_Click},
        {"mnuClear", &frmEditFeature::mnuClear_Click},
        {"mnuRefresh", &frmEditFeature::mnuRefresh_Click},
        {"mnuRunScript", &frmEditFeature::mnuRunScript_Click},
        {"mnuEditScript", &frmEditFeature::mnuEditScript_Click},
    };
    // h copies the member pointer into the lambda, because handler refers to an element of wired,
    // a local array that is gone when this method returns.
    for (const auto& [name, handler] : wired)
        connect(menuItem(name), &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    // Undo and Redo wait for the menu's first opening.
    menuItem("mnuUndo")->setEnabled(false);
    menuItem("mnuRedo")->setEnabled(false);
    // Sent before the menu appears, from the bar as well as from popup() on the grid, so the state
    // of Past, Undo and Redo is fresh at each opening.
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] { mnuEdit_Click(); });
}

// Searches all actions below the menu bar by object name and returns null when none matches.
QAction* frmEditFeature::menuItem(const QString& name) const {
    for (QAction* a : menuBar()->findChildren<QAction*>())
        if (a->objectName() == name) return a;
    return nullptr;
}

// ---- Life cycle ----

void frmEditFeature::Form_Load() {
    // Both InstIdentify and showEvent call this; the flag lets the work run once per opening,
    // until Form_Unload clears it.
    if (loaded_) return;
    loaded_ = true;
    EditFeatureLink.Open = true;
    EditFeatureLink.Window = this;
    grid_.SetColWidth(0, FieldNameWidth);
    // Width 0 hides the description columns, while their texts can still be read through
    // TextMatrix.
    for (int c = 1; c <= 4; ++c)
        grid_.SetColWidth(c, 0);
    grid_.SetCellAlignmentAt(0, 0, platform::GridAlignCenterCenter);
    grid_.SetCellAlignmentAt(0, ValueColumn, platform::GridAlignCenterCenter);
    grid_.SetTextMatrix(0, 0, "RecNo ");
    grid_.SetRowHeight(0, HeadRowHeight);
    // Hidden, but not without use: canEdit accepts a column only while its cell in this row is
    // empty.
    grid_.SetRowHeight(1, 0);
    Form_Resize();
}

void frmEditFeature::Form_Resize() {
    if (!tblpan) return;
    // The grid fills the window's client area, so the window's margin around it is already left out;
    // the value column takes what the name column and the grid's frame leave.
    QWidget* client = centralWidget();
    tblpan->setGeometry(0, 0, client->width(), client->height());
    const long gridWidth = std::lround(tblpan->width() * twipsX());
    // At 15 twips per pixel a grid of 360 pixels is 5400 twips wide and leaves 5400 - 1750 = 3650
    // for the values. 1500 of the 1750 is FieldNameWidth, so the two must change together. A very
    // narrow window gives 0, not a negative width.
    grid_.SetColWidth(ValueColumn, std::max(0L, gridWidth - 1750));
}

void frmEditFeature::Form_Unload() {
    // Reached from closeEvent, unloadWindow and the destructor, so a second call must do nothing.
    if (!loaded_) return;
    loaded_ = false;
    // Exceptions end here because the destructor also calls this method, and an exception leaving
    // a destructor terminates the program.
    try {
        // Hiding an editor that has the focus can send its LostFocus and so run commitStep. This
        // happens while the link still names the record the edit belongs to.
        editors_->txt.setVisible(false);
        editors_->cmb.setVisible(false);
        editors_->dtp.setVisible(false);
        EditFeatureLink.Open = false;
        view::MainForm().Show();
        if (model::LayerCount > 0) view::MainForm().EditPicSetFocus();
    } catch (...) {
    }
}

void frmEditFeature::showEvent(QShowEvent* event) {
    // Loads before the base class handles the event, so the grid is laid out when the window
    // appears. It does nothing when InstIdentify has already loaded.
    Form_Load();
    QMainWindow::showEvent(event);
}

void frmEditFeature::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

void frmEditFeature::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Resizes before loading are skipped, since Form_Load ends with the same layout.
    if (loaded_) Form_Resize();
}

void frmEditFeature::unloadWindow() {
    close();
    // Covers the case that close() delivered no close event; after a delivered one loaded_ is
    // already false and nothing happens twice.
    Form_Unload();
}

void frmEditFeature::setPanelEnabled(bool enabled) {
    tblpan->setEnabled(enabled);
}

// ---- Filling ----

void frmEditFeature::fillFieldRow(long layer, int k) {
    const std::string type = model::GetFieldTypeName(layer, k);
    GridFillEditRow(grid_, k + 1, model::GetFieldName(layer, k), type.empty() ? 0 : type[0],
                    model::GetFieldWidth(layer, k), model::GetFieldDecimals(layer, k),
                    model::GetFieldNumberFormat(layer, k), "");
    grid_.SetRowHeight(k + 1, DataRowHeight);
    // The value comes from the record read last, so callers must run ReadDbfRecord for the wanted
    // record first.
    grid_.SetTextMatrix(k + 1, ValueColumn, EditFeatureValueText(layer, k));
}

void frmEditFeature::InstIdentify(long layer, long record, int find) {
    Form_Load();
    EditFeatureLink.Layer = layer;
    EditFeatureLink.Record = record;
    grid_.SetRedraw(false);
    // Shrinks the grid to the two fixed rows and one field row, which field 1 then reuses.
    while (grid_.Rows() > 3)
        grid_.RemoveItem(grid_.Rows() - 1);
    grid_.SetTextMatrix(0, ValueColumn, std::to_string(record));
    Form_Resize();
    const bool known = model::IsLayerSlot(layer) && layer >= 1 && layer <= model::LayerCount;
    setWindowTitle(QString::fromStdString(
        platform::textFromFileBytes(known ? model::LayerTable[layer].Name : std::string()) +
        " : Edit Feature"));
    if (known && find >= 1 && find <= 3) {
        // Records count from 1 in this window and from 0 in the reader: record 1 is read as 0.
        model::ReadDbfRecord(layer, record - 1);
        const int fields = model::LayerTable[layer].Table.FieldCount;
        for (int k = 1; k <= fields; ++k) {
            // Field 1 takes the row that is left, row 2; field 2 is inserted as row 3, field 3 as
            // row 4.
            if (k > 1) grid_.AddItem("", k + 1);
            fillFieldRow(layer, k);
        }
    }
    grid_.SetRow(2);
    grid_.SetCol(ValueColumn);
    grid_.SetRedraw(true);
}

void frmEditFeature::RefEditFeature() {
    const long layer = EditFeatureLink.Layer, record = EditFeatureLink.Record;
    // Leaves before redraw is switched off; leaving after that would keep the grid from painting.
    if (!model::IsLayerSlot(layer) || layer < 1 || layer > model::LayerCount) return;
    setWindowTitle(QString::fromStdString(platform::textFromFileBytes(model::LayerTable[layer].Name) +
                                          " : Edit Feature"));
    grid_.SetRedraw(false);
    grid_.SetTextMatrix(0, ValueColumn, std::to_string(record));
    model::ReadDbfRecord(layer, record - 1);
    const int fields = model::LayerTable[layer].Table.FieldCount;
    // Fills only rows that exist, as this method adds none. A grid of 7 rows holds fields 1 to 5;
    // if the table has 6 by now, the sixth would need row 7 and is left out until InstIdentify
    // rebuilds the rows.
    for (int k = 1; k <= fields && k + 1 < grid_.Rows(); ++k)
        fillFieldRow(layer, k);
    grid_.SetRedraw(true);
}

// ---- Commit and refresh ----

bool frmEditFeature::layerLoaded() const {
    const long layer = EditFeatureLink.Layer;
    // The slot and range tests must come first, because the last test indexes LayerTable with the
    // number.
    return model::IsLayerSlot(layer) && layer >= 1 && layer <= model::LayerCount &&
           model::LayerTable[layer].LoadState != model::LayerNotLoaded;
}

int frmEditFeature::rowCode(int row, int col) const {
    // A row outside the grid answers 0, as does a text without a leading number, which Val turns
    // into 0.
    if (row < 0 || row >= grid_.Rows()) return 0;
    return static_cast<int>(platform::Val(grid_.TextMatrix(row, col)));
}

bool frmEditFeature::commitStep() {
    const int row = grid_.Row();
    const long layer = EditFeatureLink.Layer;
    // Fixed rows hold no field. Row 2 behind two fixed rows is field 2 - 2 + 1 = 1.
    if (layerLoaded() && row >= grid_.FixedRows())
        GridCommitCellEdit(layer, EditFeatureLink.Record, row - grid_.FixedRows() + 1, grid_, editors_->txt,
                           editors_->cmb, editors_->dtp, rowCode(row, 1), rowCode(row, 2),
                           grid_.TextMatrix(row, 4));
    if (SaveEditFeatureGrid(grid_, layer)) return true;
    // Kept until the next Save Layer, because the handlers for leaving a cell, scrolling and
    // losing focus drop the result returned here.
    editRefused_ = true;
    return false;
}

void frmEditFeature::refreshStep() {
    view::MainForm().RefTableDataNo(EditFeatureLink.Layer);
    view::MainForm().RefIdentifyIfShown(EditFeatureLink.Layer);
}

// ---- The grid and its editors ----

bool frmEditFeature::canEdit() const {
    if (!layerLoaded() || !model::LayerTable[EditFeatureLink.Layer].Editable) return false;
    const int col = grid_.Col();
    // The value column's heading is the record number, so nothing can be edited before
    // InstIdentify has written one.
    return grid_.TextMatrix(1, col).empty() && !grid_.TextMatrix(0, col).empty() &&
           grid_.Row() >= grid_.FixedRows();
}

void frmEditFeature::showEditor(int keyCode) {
    const int row = grid_.Row();
    GridShowCellEditor(grid_, editors_->txt, editors_->cmb, editors_->dtp, keyCode, rowCode(row, 1),
                       rowCode(row, 2), grid_.TextMatrix(row, 4));
}

void frmEditFeature::tblpan_DblClick() {
    // 32 is the code of the space key, handed over because a double click brings no key of its
    // own.
    if (canEdit()) showEditor(32);
}

void frmEditFeature::tblpan_KeyPress(int& keyAscii) {
    // Codes up to 26 are control characters such as Backspace (8), Enter (13) or Ctrl+V (22); they
    // do not open an editor.
    if (keyAscii <= 26) return;
    // A key that cannot belong to a number is turned into 0, for the caller too, but the editor
    // still opens, with 0 as its key.
    if (rowCode(grid_.Row(), 1) == TypeCodeNumeric && !model::IsNumberKey(keyAscii)) keyAscii = 0;
    if (canEdit()) showEditor(keyAscii);
}

void frmEditFeature::tblpan_MouseDown(int button, int shift, double x, double y) {
    (void)shift, (void)x, (void)y;
    // Button 2 is the right button in the VB numbering.
    if (button != 2) return;
    if (popupMenu)
        popupMenu(mnuEdit);
    else
        mnuEdit->popup(QCursor::pos());
}

void frmEditFeature::tblpan_LeaveCell() {
    // commitStep takes the field from grid_.Row(), so this event must arrive while the old cell is
    // still the current one.
    commitStep();
    refreshStep();
}

void frmEditFeature::tblpan_Scroll() {
    commitStep();
    refreshStep();
}

void frmEditFeature::editor_LostFocus() {
    commitStep();
    refreshStep();
}

void frmEditFeature::tblTxt_KeyDown(int keyCode, int shift) {
    GridTxtEditorKeyDown(grid_, editors_->txt, keyCode, shift);
}

void frmEditFeature::tblTxt_KeyPress(int& keyAscii) {
    if (keyAscii > 26 && rowCode(grid_.Row(), 1) == TypeCodeNumeric && !model::IsNumberKey(keyAscii))
        keyAscii = 0;
}

void frmEditFeature::tblTxt_Validate() {
    // The key filter does not see text that arrives without single key presses, such as pasted
    // text, so a numeric field is cleaned once more here.
    if (rowCode(grid_.Row(), 1) == TypeCodeNumeric)
        tblTxt->setText(QString::fromStdString(model::KeepNumberChars(tblTxt->text().toStdString())));
}

void frmEditFeature::tblCmb_KeyDown(int keyCode, int shift) {
    GridCmbEditorKeyDown(grid_, editors_->cmb, keyCode, shift);
}

void frmEditFeature::tblDtp_KeyDown(int keyCode, int shift) {
    GridDtpEditorKeyDown(grid_, editors_->dtp, keyCode, shift);
}

void frmEditFeature::cellEditorLostFocus(QObject*) {
    editor_LostFocus();
}

bool frmEditFeature::eventFilter(QObject* watched, QEvent* event) {
    return routeCellEditorEvent(*editors_, *this, watched, event) || QMainWindow::eventFilter(watched, event);
}

// ---- Menus ----

bool frmEditFeature::guard(int needs) const {
    if (!layerLoaded()) return false;
    const model::LayerRecord& r = model::LayerTable[EditFeatureLink.Layer];
    if ((needs & Editable) && !r.Editable) return false;
    if ((needs & Records) && r.Table.RecordCount < 1) return false;
    // The busy check comes last and runs only when Idle is asked for, so a command that fails an
    // earlier test does not raise it.
    return !(needs & Idle) || !model::CheckLayerBusy(EditFeatureLink.Layer);
}

void frmEditFeature::mnuSaveLayer_Click() {
    if (!layerLoaded()) return;
    SaveLayerFromWindow(EditFeatureLink.Layer, [this] {
        // The note of a refused edit is used up by this save, also when the
        // pending edit is refused now.
        const bool stored = commitStep();
        // The exchange must stand first: behind a false stored it would be skipped, and the flag
        // left standing would call off the next save as well.
        return !std::exchange(editRefused_, false) && stored;
    });
    tblpan->setFocus(Qt::OtherFocusReason);
}

void frmEditFeature::mnuOpenTable_Click() {
    view::MainForm().OpenAttributeTable(EditFeatureLink.Layer, 0);
}

void frmEditFeature::mnuLayerProrperties_Click() {
    view::MainForm().LayerProrperties(EditFeatureLink.Layer, FieldsPage, false);
}

void frmEditFeature::mnuEditScript_Click() {
    view::MainForm().LayerProrperties(EditFeatureLink.Layer, ScriptPage, false);
}

void frmEditFeature::mnuPrintSetup_Click() {
    if (!layerLoaded() || model::CheckLayerBusy(EditFeatureLink.Layer)) return;
    // Paired with the unlock below, which is reached even when the dialog throws, because the
    // exception is caught in between.
    view::LockLayerList();
    try {
        if (!view::PrintDlgOpen) view::ShowPrinterDialog(view::PrintSetupFlags);
    } catch (...) {
    }
    view::UnlockLayerList();
}

void frmEditFeature::mnuClose_Click() {
    unloadWindow();
}

void frmEditFeature::mnuEdit_Click() {
    const long layer = EditFeatureLink.Layer;
    const bool known = model::IsLayerSlot(layer) && layer >= 1 && layer <= model::LayerCount;
    menuItem("mnuPast")->setEnabled(!platform::clipboard().text().empty());
    const model::TableEditStep* h = known ? &model::LayerTable[layer].EditHistory : nullptr;
    // With Position 2 and Top 3 both commands are enabled, with 3 and 3 only Undo, with 0 and 0
    // neither. An unknown layer has no history and disables both.
    menuItem("mnuUndo")->setEnabled(h && h->Position > 0);
    menuItem("mnuRedo")->setEnabled(h && h->Position < h->Top);
}

void frmEditFeature::mnuUndo_Click() {
    if (!layerLoaded()) return;
    TableUndo(EditFeatureLink.Layer, nullptr, true);
    tblpan->setFocus(Qt::OtherFocusReason);
}

void frmEditFeature::mnuRedo_Click() {
    if (!layerLoaded()) return;
    TableRedo(EditFeatureLink.Layer, nullptr, true);
    tblpan->setFocus(Qt::OtherFocusReason);
}

void frmEditFeature::cellCommand(int needs, const std::function<bool(long, long, long, long)>& op) {
    if (!guard(needs)) return;
    const long layer = EditFeatureLink.Layer;
    // Withdraws a stop request left from an earlier function, which could otherwise end this
    // command at its start.
    model::SetLayerStop(layer, false);
    try {
        // Row 4 behind two fixed rows is field 4 - 2 + 1 = 3. RowSel is the other end of the
        // selection, so after dragging upward f1 is larger than f2, and op receives them in that
        // order.
        const long f1 = grid_.Row() - grid_.FixedRows() + 1, f2 = grid_.RowSel() - grid_.FixedRows() + 1;
        if (!op(layer, EditFeatureLink.Record, f1, f2)) editRefused_ = true;
        // Runs after a refused operation too, so the cells show what the record really holds.
        RefEditFeature();
        refreshStep();
    } catch (...) {
        model::LogMessage(" *** Error in Edit Feature cell command *** ");
    }
    tblpan->setFocus(Qt::OtherFocusReason);
}

void frmEditFeature::mnuCut_Click() {
    cellCommand(Editable | Loaded | Records | Idle, [](long l, long r, long f1, long f2) {
        // The record is passed as both ends of the block, which limits the cut to the one record
        // shown.
        return CutCells(l, r, f1, r, f2, false, nullptr, true);
    });
}

void frmEditFeature::mnuCopy_Click() {
    // Copying changes nothing, so it works without Editable, and its fixed true keeps it from
    // marking an edit as refused.
    cellCommand(Loaded | Records | Idle, [](long l, long r, long f1, long f2) {
        CopyCells(l, r, f1, r, f2, nullptr, true);
        return true;
    });
}

void frmEditFeature::mnuPast_Click() {
    cellCommand(Editable | Loaded | Records | Idle, [](long l, long r, long f1, long f2) {
        return PasteCells(l, r, f1, r, f2, false, nullptr, true);
    });
}

void frmEditFeature::mnuFillPast_Click() {
    cellCommand(Editable | Loaded | Records | Idle, [](long l, long r, long f1, long f2) {
        // The true is the one difference from mnuPast_Click.
        return PasteCells(l, r, f1, r, f2, true, nullptr, true);
    });
}

void frmEditFeature::mnuClear_Click() {
    cellCommand(Editable | Loaded | Records | Idle, [](long l, long r, long f1, long f2) {
        // Clear is the same call as Cut with this flag set to true.
        return CutCells(l, r, f1, r, f2, true, nullptr, true);
    });
}

void frmEditFeature::mnuRefresh_Click() {
    const long layer = EditFeatureLink.Layer;
    if (!model::IsLayerSlot(layer) || layer < 1 || layer > model::LayerCount || model::CheckLayerBusy(layer))
        return;
    model::SetLayerStop(layer, false);
    // Stores the pending edit before the map is redrawn, so the map is drawn from the new value.
    commitStep();
    view::DrawLayerLegendIcons();
    view::RedrawMap();
    RefEditFeature();
    refreshStep();
}

void frmEditFeature::mnuRunScript_Click() {
    if (!guard(Loaded | Records | Idle)) return;
    const long layer = EditFeatureLink.Layer;
    model::SetLayerStop(layer, false);
    try {
        // The pending edit goes into the record first, so the script works on the value the user
        // sees.
        commitStep();
        // The engine and its script object are made at the first run and kept; the settings are
        // handed over on every run, because the layer may differ.
        if (!CalcScript) CalcScript = std::make_unique<platform::vbscript::ScriptControl>();
        if (!scriptObject_) scriptObject_ = std::make_shared<clsVBS>();
        ScriptHostSettings(*CalcScript, scriptObject_, layer);
        // A run the user started: a start script not yet confirmed is asked about.
        RunLayerScript(layer, *CalcScript, *scriptObject_, nullptr, true, EditFeatureLink.Record,
                       EditFeatureLink.Record, StartScriptConsent::Ask);
        // Asked again because the script may have changed the layer's state while it ran.
        if (layerLoaded()) {
            RefEditFeature();
            refreshStep();
            view::RedrawMap();
        }
    } catch (...) {
        model::LogMessage(" *** Error in mnuRunScript_Click *** ");
    }
    // Stands outside the try block, so the engine is also reset after a run that threw.
    if (CalcScript) CalcScript->Reset();
    tblpan->setFocus(Qt::OtherFocusReason);
}

} // namespace tables
