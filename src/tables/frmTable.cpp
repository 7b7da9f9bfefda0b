/*
 * Shows a layer's records in a grid that holds one page at a time, with a slider giving the
 * position of that page. State keeps the layer, the page limits FirstRec and LastRec and the view
 * filter, and the filter picks both the count routine that sets up the slider and the loader that
 * fills the rows. A pending edit is committed before another page is loaded, since loading
 * overwrites the cells. The constructor ends in Form_Load, which takes its layer from
 * NextTableLayer, so that must be set beforehand. Closing goes through Form_Unload, which can
 * refuse; an accepted close also deletes the window.
 */
#include "tables/frmTable.h"

#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "platform/controls/flex_grid_view.h"
#include "platform/controls/menu_array.h"
#include "platform/controls/menu_items.h"
#include "platform/controls/vb_keys.h"
#include "platform/text_codec.h"
#include "platform/vb_runtime.h"
#include "platform/vbscript/script_control.h"
#include "tables/grid_helpers.h"
#include "tables/script_object.h"
#include "tables/table_controls_qt.h"
#include "tables/table_loaders.h"
#include "tables/tool_window_flags.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"
#include "view/screen_metrics.h"

#include "platform/controls/named_control.h"
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace tables {

namespace {

using platform::addMenuGroups;
using platform::addNamedMenu;
using platform::named;

double twipsPerPixelX() {
    return view::screenMetrics().TwipsPerPixelX();
}
double twipsPerPixelY() {
    return view::screenMetrics().TwipsPerPixelY();
}

} // namespace

frmTable::frmTable(QWidget* owner) : QMainWindow(owner) {
    setObjectName("frmTable");
    // Qt must not delete the window on closing by itself; closeEvent does so with deleteLater once
    // the close has been accepted.
    setAttribute(Qt::WA_DeleteOnClose, false);
    grid_.TwipsPerPixelX = twipsPerPixelX();
    grid_.TwipsPerPixelY = twipsPerPixelY();
    grid_.SetRows(7);
    grid_.SetCols(3);
    grid_.SetFixedRows(6);
    grid_.SetFixedCols(2);
    buildControls();
    buildMenus();
    // Comes last because it places the controls and sets check marks on menu items, both of which
    // must exist by then.
    Form_Load();
}

frmTable::~frmTable() {
    // These handlers call into this window, so they are detached before the view is deleted and
    // cannot run during the teardown.
    grid_.LeaveCell = grid_.RowColChange = grid_.SelChange = grid_.Scroll = nullptr;
    // The grid's view shows the grid model, which goes before the base class deletes the children.
    delete tblpan;
    tblpan = nullptr;
}

void frmTable::buildControls() {
    client_ = new QWidget(this);
    setCentralWidget(client_);

    tblpan = named(new platform::FlexGridView(grid_, client_), "tblpan");
    // The grid holds just the current page, so its own vertical bar could not reach the other
    // records; VScroll takes that role.
    tblpan->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblpan->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    VScroll = named(new QSlider(Qt::Vertical, client_), "VScroll");
    // The first record at the top.
    VScroll->setInvertedAppearance(true);
    VScroll->setInvertedControls(true);
    VScroll->setTickPosition(QSlider::TicksRight);
    // Positions count from 1. The range holds a single value until a count routine sets the real
    // maximum.
    VScroll->setRange(1, 1);
    VScrollUpBtn = named(new QPushButton(client_), "VScrollUpBtn");
    VScrollUpBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    VScrollDwnBtn = named(new QPushButton(client_), "VScrollDwnBtn");
    VScrollDwnBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    VScrollTimer = named(new QTimer(this), "VScrollTimer");
    // In milliseconds: a held arrow button moves the page ten times a second.
    VScrollTimer->setInterval(100);
    UnloadTimer = named(new QTimer(this), "UnloadTimer");
    UnloadTimer->setInterval(100);
    txtRec = named(new QLineEdit(client_), "txtRec");
    txtRec->setReadOnly(true);
    txtRec->setFrame(false);
    Txt1 = named(new QLineEdit(client_), "Txt1");
    Txt2 = named(new QLineEdit(client_), "Txt2");
    ProgBar = named(new QProgressBar(client_), "ProgBar");
    ProgBar->setVisible(false);
    txtFunc = named(new QLabel(client_), "txtFunc");
    txtFunc->setVisible(false);
    progress_ = std::make_unique<view::ProgressPanelControls>(ProgBar, txtFunc);

    // The overlay editors sit over the grid's cells, hidden until a cell is edited.
    editors_ = std::make_unique<CellEditorWidgets>(client_, this);
    tblTxt = editors_->tblTxt;
    tblCmb = editors_->tblCmb;
    tblDtp = editors_->tblDtp;
    // Focus and mouse presses on the slider are wanted as events, so they are picked up in
    // eventFilter.
    VScroll->installEventFilter(this);

    // Attached after the editors are made, because a commit started by one of these handlers uses
    // them.
    grid_.LeaveCell = [this] { tblpan_LeaveCell(); };
    grid_.RowColChange = [this] { tblpan_RowColChange(); };
    grid_.SelChange = [this] { tblpan_SelChange(); };
    grid_.Scroll = [this] { tblpan_Scroll(); };
    tblpan->GotFocus = [this] { tblpan_GotFocus(); };
    tblpan->KeyDown = [this](int k, int s) { tblpan_KeyDown(k, s); };
    tblpan->KeyPress = [this](int& k) { tblpan_KeyPress(k); };
    tblpan->KeyUp = [this](int k, int s) { tblpan_KeyUp(k, s); };
    tblpan->DblClick = [this] { tblpan_DblClick(); };
    tblpan->MouseDown = [this](int b, int s, double x, double y) { tblpan_MouseDown(b, s, x, y); };
    tblpan->MouseMove = [this](int b, int s, double x, double y) { tblpan_MouseMove(b, s, x, y); };
    tblpan->MouseUp = [this](int b, int s, double x, double y) { tblpan_MouseUp(b, s, x, y); };

    // Also fires when code changes the value. Where a range or value is set without wanting a page
    // load, the slider's signals are blocked first.
    connect(VScroll, &QSlider::valueChanged, this, [this] { VScroll_Change(); });
    connect(VScrollUpBtn, &QPushButton::pressed, this, [this] { VScrollUpBtn_MouseDown(); });
    connect(VScrollUpBtn, &QPushButton::released, this, [this] { VScrollUpBtn_MouseUp(); });
    connect(VScrollDwnBtn, &QPushButton::pressed, this, [this] { VScrollDwnBtn_MouseDown(); });
    connect(VScrollDwnBtn, &QPushButton::released, this, [this] { VScrollDwnBtn_MouseUp(); });
    connect(VScrollTimer, &QTimer::timeout, this, [this] { VScrollTimer_Timer(); });
    connect(UnloadTimer, &QTimer::timeout, this, [this] { UnloadTimer_Timer(); });
}

void frmTable::buildMenus() {
    QMenuBar* bar = menuBar();
    mnuFile = addNamedMenu(bar, "mnuFile", "  File    ");
    addMenuGroups(mnuFile,
                  {
                      {{"mnuSaveLayer", "Save Layer", "Ctrl+S"}},
                      {{"mnuLayerProrperties", "Modify Table Structure...", "Ctrl+L"}},
                      {{"mnuAppendRecords", "Add Empty Records..."}},
                      {{"mnuRemoveDeletedFeatures", "Remove Deleted Features"}},
                      {{"mnuPrintSetup", "Print Setup..."},
                       {"mnuPrint", "Print", "Ctrl+P"},
                       {"mnuPrintPreview", "Print Preview"}},
                      {{"mnuClose", "Close"}},
                  },
                  false);
    mnuEdit = addNamedMenu(bar, "mnuEdit", "  Edit    ");
    addMenuGroups(
        mnuEdit,
        {
            {{"mnuUndo", "Undo Data Edit", "Ctrl+Z"}, {"mnuRedo", "Redo Data Edit", "Ctrl+Y"}},
            {{"mnuSelect", "Select Features"}, {"mnuUnSelect", "UnSelect Features"}},
            {{"mnuDelete", "Delete Features"}, {"mnuUnDelete", "UnDelete Features"}},
            {{"mnuConvUTFtoASCII", "Comnvert UTF8 to Ascii"}, {"mnuConvASCIItoUTF", "Convert Ascii to UTF8"}},
            {{"mnuEditFeatureData", "Edit Feature Data...", "Ctrl+E"}},
            {{"mnuCut", "Cut", "Ctrl+X"}, {"mnuCopy", "Copy", "Ctrl+C"}, {"mnuPast", "Past", "Ctrl+V"}},
            {{"mnuFillPast", "Fill Past"},
             {"mnuFillSeries", "Fill Series..."},
             {"mnuClear", "Clear Cells", "Shift+Del"}},
            {{"mnuSortAscending", "Sort Rows Ascending"}, {"mnuSortDescending", "Sort Rows Descending"}},
        },
        false);
    mnuShow = addNamedMenu(bar, "mnuShow", "  View    ");
    addMenuGroups(mnuShow,
                  {
                      {{"AllFeatures", "All Features"},
                       {"SelectedFeatures", "Selected Features"},
                       {"DeletedFeatures", "Deleted Features"}},
                      {{"mnuRefresh", "Refresh Map", "F5"}},
                  },
                  false);
    mnuSelection = addNamedMenu(bar, "mnuSelection", "  Selection    ");
    addMenuGroups(mnuSelection,
                  {
                      {{"mnuQuery", "Find by Data Query Builder...", "Ctrl+F"},
                       {"mnuGeo", "Find by Location Query Builder...", "Ctrl+O"}},
                  },
                  false);
    mnuSelection->addSeparator();
    // The two layer submenus; their item arrays are made by wireSelectionCommands.
    for (const auto& [name, caption] :
         {std::pair{"mnuCutSelectedFeaturesTo", "Cut and Past Selected Features to Layer"},
          std::pair{"mnuCopySelectedFeaturesTo", "Copy and Past Selected Features To Layer"}}) {
        QMenu* sub = mnuSelection->addMenu(QString::fromUtf8(caption));
        sub->setObjectName(name);
        // A submenu and its action are separate objects; menuItem searches actions, so the action
        // needs the name as well.
        sub->menuAction()->setObjectName(name);
    }
    addMenuGroups(mnuSelection,
                  {
                      {{"mnuDeleteSelection", "Delete Selected Features"}},
                      {{"mnuCombineSelectedFeatures", "Combine Selected Features into One New Feature"},
                       {"mnuCombinePartsOfSelectedFeaturesIntoOnePart",
                        "Combine Parts of Selected Features into One Part"},
                       {"mnuCloseSelectedFeauresEdges", "Close Edges for Selected Feaures"}},
                      {{"mnuInvertSelection", "Invert Selection"}, {"mnuClearSelection", "Clear Selection"}},
                      {{"mnuTerminate", "Terminate None", "Ctrl+Q"}},
                      {{"mnuZoomtoSelected", "Zoom to Selected Features", "Ctrl+U"}},
                  },
                  false);
    mnuVBScript = addNamedMenu(bar, "mnuVBScript", "  VB Script");
    addMenuGroups(
        mnuVBScript,
        {
            {{"mnuRunScript", "Run VB Script in all Recs."}, {"mnuEditScript", "Edit VB Script..."}},
        },
        false);
    Help = addNamedMenu(bar, "Help", "  Help    ");
    addMenuGroups(Help,
                  {
                      {{"mnuHelpQuickStart", "Quick Start...", "Ctrl+H"},
                       {"mnuHelpCommandLanguage", "Command Language..."},
                       {"mnuHelpMouseAndKeys", "Mouse and Keys..."}},
                      {{"About", "About", "F1"}},
                  },
                  false);

    // The commands built so far.
    const std::pair<const char*, void (frmTable::*)()> wired[] = {
        {"mnuSaveLayer", &frmTable::mnuSaveLayer_Click},
        {"mnuAppendRecords", &frmTable::mnuAppendRecords_Click},
        {"mnuPrintSetup", &frmTable::mnuPrintSetup_Click},
        {"mnuClose", &frmTable::mnuClose_Click},
        {"AllFeatures", &frmTable::AllFeatures_Click},
        {"SelectedFeatures", &frmTable::SelectedFeatures_Click},
        {"DeletedFeatures", &frmTable::DeletedFeatures_Click},
        {"mnuRunScript", &frmTable::mnuRunScript_Click},
        {"mnuRemoveDeletedFeatures", &frmTable::mnuRemoveDeletedFeatures_Click},
    };
    for (const auto& [name, handler] : wired) {
        // The result is used unchecked, so each name in the table must match a group entry
        // exactly, odd spellings included.
        QAction* a = menuItem(name);
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    }
    for (const char* name : {"AllFeatures", "SelectedFeatures", "DeletedFeatures"})
        menuItem(name)->setCheckable(true);
    menuItem("AllFeatures")->setChecked(true);
    // These three wire the remaining commands and look their items up by name, so they must follow
    // the building of the menus.
    wirePropertiesCommands();
    wireEditCommands();
    wireSelectionCommands();
}

QAction* frmTable::menuItem(const QString& name) const {
    // findChildren goes down through all levels, so entries of submenus are found too.
    for (QAction* a : menuBar()->findChildren<QAction*>())
        if (a->objectName() == name) return a;
    return nullptr;
}

// ---- Layout ----

long frmTable::widthTwips() const {
    // width() leaves out the window's frame. At 15 twips per pixel, 800 pixels are 12000 twips.
    return std::lround(width() * twipsPerPixelX());
}

long frmTable::heightTwips() const {
    return std::lround(height() * twipsPerPixelY());
}

void frmTable::place(QWidget* w, long left, long top, long width, long height) {
    const double x = twipsPerPixelX(), y = twipsPerPixelY();
    // The sizes are held at 0 or more because callers subtract fixed margins: with w - 400 a very
    // narrow window would give a negative width.
    w->setGeometry(static_cast<int>(std::lround(left / x)), static_cast<int>(std::lround(top / y)),
                   std::max(0, static_cast<int>(std::lround(width / x))),
                   std::max(0, static_cast<int>(std::lround(height / y))));
}

void frmTable::placeAll(long w, long h) {
    // Leaves 1200 twips below the grid for the line of boxes, which starts at h - 1100. For h =
    // 9000 the grid ends at 7800 and the boxes start at 7900. The height is kept because the rows
    // per page are worked out from it.
    gridHeight_ = h - 1200;
    place(tblpan, 0, 0, w - 400, gridHeight_);
    place(VScrollUpBtn, w - 500, 20, 300, 360);
    place(VScroll, w - 550, 260, 360, h - 1750);
    place(VScrollDwnBtn, w - 500, h - 1600, 300, 360);
    place(txtRec, 120, h - 1100, 4575, 315);
    place(ProgBar, 4320, h - 1100, 5220, 315);
    place(Txt1, 5280, h - 1100, 2175, 315);
    place(Txt2, 7800, h - 1100, 1815, 315);
    place(txtFunc, 9720, h - 1100, 3135, 315);
}

void frmTable::layoutForSize(long w, long h) {
    const double x = twipsPerPixelX();
    // The width follows even when the window is too low for the rest of the layout.
    tblpan->resize(std::max(0, static_cast<int>(std::lround((w - 400) / x))), tblpan->height());
    // From 1750 twips downward the slider's height, h - 1750, would be zero or negative, so the
    // old arrangement stays.
    if (h <= 1750) return;
    gridHeight_ = h - 1200;
    place(tblpan, 0, 0, w - 400, gridHeight_);
    State.RowsPerPage = TableRowsPerPage(gridHeight_);
    // Not yet limited to the slider's maximum; Form_Resize does that before it loads the page.
    State.LastRec = State.FirstRec + State.RowsPerPage;
    // The page step is changed only when at least one row fits, so the slider keeps a usable step
    // in a very low window.
    if (State.RowsPerPage > 0) VScroll->setPageStep(static_cast<int>(State.RowsPerPage));
    place(VScrollUpBtn, w - 500, 20, 300, 360);
    place(VScroll, w - 550, 260, 360, h - 1750);
    place(VScrollDwnBtn, w - 500, h - 1600, 300, 360);
    // Only the vertical position changes here; the left edges and widths set by placeAll stay as
    // they are.
    for (QWidget* c :
         {static_cast<QWidget*>(txtRec), static_cast<QWidget*>(ProgBar), static_cast<QWidget*>(txtFunc),
          static_cast<QWidget*>(Txt1), static_cast<QWidget*>(Txt2)})
        c->move(c->x(), static_cast<int>(std::lround((h - 1100) / twipsPerPixelY())));
}

// ---- Life cycle ----

bool frmTable::layerUsable() const {
    // The test to make before LayerTable is indexed with State.LayerNo. layerGone_ has to be part
    // of it, because a removed layer's slot can hold another layer.
    return !layerGone_ && model::IsLayerSlot(State.LayerNo) && State.LayerNo >= 1 &&
           State.LayerNo <= model::LayerCount;
}

void frmTable::setCaption() {
    const std::string name = layerUsable() ? model::LayerTable[State.LayerNo].Name : std::string();
    setWindowTitle(QString::fromStdString(platform::textFromFileBytes(name) + " : Data Table"));
}

void frmTable::Form_Load() {
    // Counted down again in Form_Unload, once per window.
    TableWindowCount += 1;
    State.LayerNo = NextTableLayer;
    if (layerUsable()) model::LayerTable[State.LayerNo].TableWindowOpen = true;
    State.Busy = State.UnloadRequested = State.GridActive = State.Block.Refreshing = false;
    State.Block.RecFrom = State.Block.RecTo = 0;
    // 0 while loading, 1 when loaded, 2 after the first resize that follows. At 0 resizeEvent does
    // nothing, so the resize below cannot lay out or load a page before the layer's head has been
    // read.
    State.LoadStage = 0;
    setCaption();
    State.NoError = true;
    State.ViewFilter = ViewAllFeatures;

    // The window at load: from 10 % and 16 % of the screen, 80 % wide and 55 % high.
    const view::ScreenMetrics& screen = view::screenMetrics();
    const long sw = screen.screenWidth(), sh = screen.screenHeight();
    // Multiplying before dividing matters in whole numbers: 1080 * 16 / 100 is 172, while 16 / 100
    // alone would be 0.
    move(static_cast<int>(sw / 10), static_cast<int>(sh * 16 / 100));
    resize(static_cast<int>(sw * 80 / 100), static_cast<int>(sh * 55 / 100));
    placeAll(widthTwips(), heightTwips());

    State.RowsPerPage = TableRowsPerPage(gridHeight_);
    // The slider still has its single position here, so the first page begins at 1.
    State.FirstRec = VScroll->value();
    State.LastRec = State.FirstRec + State.RowsPerPage;
    VScroll->setSingleStep(1);
    if (State.RowsPerPage > 0) VScroll->setPageStep(static_cast<int>(State.RowsPerPage));
    instTable(State.NoError);
    // Set only now, so resize events count from the moment the first page has been loaded.
    State.LoadStage = 1;
}

void frmTable::instTable(bool& noError) {
    menuItem("AllFeatures")->setChecked(true);
    menuItem("SelectedFeatures")->setChecked(false);
    noError = true;
    GridSetRowHeights(grid_);
    if (!layerUsable()) return;
    LoadTableHead(grid_, State.LayerNo, noError);
    // Without its head the grid has no columns to match a page of records, so nothing further is
    // loaded.
    if (!noError) return;
    SliderScroller scroller(VScroll);
    WidgetShown up(VScrollUpBtn), down(VScrollDwnBtn);
    LineEditCaption count(txtRec);
    {
        // Setting the range could otherwise fire VScroll_Change, which would load a page before
        // the load below does.
        const QSignalBlocker quiet(VScroll);
        ShowCountAllView(scroller, up, down, count, State.LayerNo);
    }
    LoadTableAll(grid_, State.Block, State.LayerNo, State.FirstRec, State.LastRec, noError);
}

bool frmTable::commitStep() {
    // Without a layer there is nothing to store, and that does not count as a refused edit.
    if (!layerUsable()) return true;
    const int col = grid_.Col();
    // The cell is named by the remembered block, not by the grid's current row. With two fixed
    // columns, column 2 is field 2 - 2 + 1 = 1.
    GridCommitCellEdit(State.LayerNo, State.Block.RecFrom,
                       static_cast<int>(State.Block.ColFrom - grid_.FixedCols() + 1), grid_, editors_->txt,
                       editors_->cmb, editors_->dtp, headCode(1, col), headCode(2, col),
                       col < grid_.Cols() && grid_.FixedRows() > 4 ? grid_.TextMatrix(4, col) : "0");
    if (SaveGridRowEdits(grid_, State.LayerNo)) return true;
    // Noted in the window because callers such as tblRefresh and VScroll_Change drop the result.
    editRefused_ = true;
    return false;
}

int frmTable::headCode(int headRow, int col) const {
    // A column outside the grid or a missing head row gives 0, so commitStep can ask before any
    // head has been loaded.
    if (col < 0 || col >= grid_.Cols() || headRow >= grid_.FixedRows()) return 0;
    return static_cast<int>(platform::Val(grid_.TextMatrix(headRow, col)));
}

void frmTable::countRoutine() {
    if (!layerUsable()) return;
    SliderScroller scroller(VScroll);
    WidgetShown up(VScrollUpBtn), down(VScrollDwnBtn);
    LineEditCaption count(txtRec);
    // Setting the maximum may pull the value down; the page positions are read right after.
    const QSignalBlocker quiet(VScroll);
    // Each filter has its count routine here and its loader in pageLoader. A new filter needs a
    // case in both, or it is treated as the view of all features.
    switch (State.ViewFilter) {
    case ViewSelectedFeatures:
        ShowCountSelectedView(scroller, up, down, count, State.LayerNo);
        break;
    case ViewDeletedFeatures:
        ShowCountDeletedView(scroller, up, down, count, State.LayerNo);
        break;
    default:
        ShowCountAllView(scroller, up, down, count, State.LayerNo);
        break;
    }
}

void frmTable::pageLoader() {
    if (!layerUsable()) return;
    // The loaders report failure through State.NoError, which then keeps tblRefresh from trying
    // again until RefTable resets it.
    switch (State.ViewFilter) {
    case ViewSelectedFeatures:
        LoadTableSelected(grid_, State.Block, State.LayerNo, State.FirstRec, State.LastRec, State.NoError);
        break;
    case ViewDeletedFeatures:
        LoadTableDeleted(grid_, State.Block, State.LayerNo, State.FirstRec, State.LastRec, State.NoError);
        break;
    default:
        LoadTableAll(grid_, State.Block, State.LayerNo, State.FirstRec, State.LastRec, State.NoError);
        break;
    }
}

void frmTable::pageReload() {
    // Raised for the whole load and lowered after it, to mark the changes in the grid as coming
    // from the program.
    State.Block.Refreshing = true;
    loadPageAtScroll();
    State.Block.Refreshing = false;
}

void frmTable::loadPageAtScroll() {
    // Counts first, because a view with fewer records lowers the slider's maximum and can pull its
    // value down; FirstRec must be read after that.
    countRoutine();
    State.FirstRec = VScroll->value();
    State.RowsPerPage = TableRowsPerPage(gridHeight_);
    State.LastRec = State.FirstRec + State.RowsPerPage;
    if (State.RowsPerPage > 0) VScroll->setPageStep(static_cast<int>(State.RowsPerPage));
    // The last page may be short: from 95 with 20 rows the end would be 115, and with a maximum of
    // 100 it becomes 100.
    State.LastRec = std::min<long>(State.LastRec, VScroll->maximum());
    pageLoader();
}

void frmTable::tblRefresh() {
    // After a failed load the grid is left alone; RefTable is the way to try again.
    if (!State.NoError) return;
    setCaption();
    // Must precede the reload, which would overwrite the edited cell with the stored value.
    commitStep();
    pageReload();
}

void frmTable::RefTable() {
    // Clears an earlier failure, so this full reload gets a new attempt.
    State.NoError = true;
    setCaption();
    commitStep();
    if (State.NoError && layerUsable()) {
        State.Block.Refreshing = true;
        // Unlike tblRefresh this reads the head again too, which is needed when the table's fields
        // have changed.
        LoadTableHead(grid_, State.LayerNo, State.NoError);
        if (State.NoError) loadPageAtScroll();
    }
    State.Block.Refreshing = false;
}

void frmTable::setBlocked(bool blocked) {
    // Locks the slider and the grid only; the menus keep their state.
    VScroll->setEnabled(!blocked);
    tblpan->setEnabled(!blocked);
}

void frmTable::layerRemoved() {
    // From here on layerUsable answers false, so the window no longer touches the slot, whichever
    // layer it holds later.
    layerGone_ = true;
    State.LayerNo = 0;
}

void frmTable::Form_Resize() {
    const long w = widthTwips(), h = heightTwips();
    // A window whose layer is gone takes this branch as well; its counting and loading then return
    // at once.
    if (!layerUsable() || !model::IsLayerBusy(State.LayerNo)) {
        State.Block.Refreshing = true;
        commitStep();
        if (State.LoadStage != 2) {
            // The resize that showing the new window causes lays out nothing: the load did.
            if (State.LoadStage == 1) State.LoadStage = 2;
            State.Block.Refreshing = false;
            return;
        }
        layoutForSize(w, h);
        // The new height changes the rows per page, so the page limits are taken again from the
        // slider and the page is loaded anew.
        countRoutine();
        State.FirstRec = VScroll->value();
        State.LastRec = std::min<long>(State.FirstRec + State.RowsPerPage, VScroll->maximum());
        pageLoader();
        State.Block.Refreshing = false;
    } else if (State.LoadStage == 2) {
        // A function runs on the layer: the controls move, the page stays as it is.
        layoutForSize(w, h);
    }
}

void frmTable::Form_Unload(bool& cancel) {
    // A busy layer keeps the window, unless the busy function is this window's own command: that
    // one is asked to stop, and the unload timer closes the window once it has returned.
    if (!layerGone_ && layerUsable() && !State.Busy && model::CheckLayerBusy(State.LayerNo)) {
        // Refuses before any state has changed, so the window carries on as if it had not been
        // asked to close.
        cancel = true;
        return;
    }
    try {
        // The first pass alone asks for the stop, starts the timer and commits; the timer's later
        // attempts skip to the test of Busy.
        if (!State.UnloadRequested) {
            // Asks a running command of this window to end; it is the command's return that clears
            // the way, not this call.
            if (layerUsable()) model::SetLayerStop(State.LayerNo, true);
            VScrollTimer->stop();
            UnloadTimer->start();
            State.UnloadRequested = true;
            commitStep();
        }
        if (State.Busy) {
            // The window's own command is still running; the unload timer tries again.
            cancel = true;
            return;
        }
        UnloadTimer->stop();
        // Lets closeEvent accept further close events at once, so the window is not counted down
        // twice.
        unloaded_ = true;
        // Held at 0, so the count cannot turn negative.
        TableWindowCount = std::max(0, TableWindowCount - 1);
        // A removed layer's slot now holds another layer, whose word is not this window's.
        if (layerUsable()) model::LayerTable[State.LayerNo].TableWindowOpen = false;
        view::MainForm().Show();
        if (model::LayerCount > 0) view::MainForm().EditPicSetFocus();
    } catch (...) {
    }
}

void frmTable::closeEvent(QCloseEvent* event) {
    if (unloaded_) {
        event->accept();
        return;
    }
    bool cancel = false;
    Form_Unload(cancel);
    // An ignored event keeps the window open. When its own command is the reason, UnloadTimer
    // repeats the attempt.
    if (cancel) {
        event->ignore();
        return;
    }
    event->accept();
    // Deleted once the frames that run now (a command of this window among them) have returned.
    deleteLater();
}

void frmTable::UnloadTimer_Timer() {
    // close() leads back through closeEvent into Form_Unload, which stops this timer once the
    // window may go.
    if (State.UnloadRequested) close();
}

void frmTable::Form_Deactivate() {
    State.GridActive = false;
    // The release of an arrow button may not reach a window that has lost activation. With
    // direction 0 the timer's ticks move nothing.
    State.RepeatDirection = 0;
}

void frmTable::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The event is sent for gaining and for losing activation; only the loss counts here.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) Form_Deactivate();
}

void frmTable::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (State.LoadStage >= 1) Form_Resize();
}

// ---- The page scroller ----

void frmTable::setScrollerValue(int value) {
    // A changed value fires VScroll_Change, which commits and loads the page; setting the same
    // value again does nothing.
    VScroll->setValue(value);
}

void frmTable::VScroll_GotFocus() {
    try {
        // Hands the focus straight back, so the keys keep going to the grid while the user works
        // in it.
        if (State.GridActive) tblpan->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
}

void frmTable::VScroll_MouseDown() {
    // The horizontal bar stays hidden while the mouse button is down on the slider;
    // VScroll_MouseUp brings it back.
    tblpan->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblpan->setFocus(Qt::OtherFocusReason);
}

void frmTable::VScroll_MouseUp() {
    tblpan->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void frmTable::VScroll_Change() {
    State.Block.Refreshing = true;
    // Comes before FirstRec changes, while the grid still shows the record that was edited.
    commitStep();
    State.FirstRec = VScroll->value();
    State.LastRec = std::min<long>(State.FirstRec + State.RowsPerPage, VScroll->maximum());
    pageLoader();
    // The selected rows stay where they are but now show other records, so both ends of the block
    // are read again. A row that answers 0 keeps the earlier number.
    if (const long r = recordOfRow(grid_.Row())) State.Block.RecFrom = r;
    if (const long r = recordOfRow(grid_.RowSel())) State.Block.RecTo = r;
    State.Block.Refreshing = false;
}

void frmTable::repeatScroll(int direction) {
    // 1 means up, 2 down and 0 stop; VScrollTimer_Timer turns the direction into a step at each
    // tick.
    State.RepeatDirection = direction;
    if (direction != 0)
        VScrollTimer->start();
    else
        VScrollTimer->stop();
}

void frmTable::VScrollUpBtn_MouseDown() {
    repeatScroll(1);
}

void frmTable::VScrollUpBtn_MouseUp() {
    repeatScroll(0);
}

void frmTable::VScrollDwnBtn_MouseDown() {
    repeatScroll(2);
}

void frmTable::VScrollDwnBtn_MouseUp() {
    repeatScroll(0);
}

void frmTable::VScrollTimer_Timer() {
    if (State.RepeatDirection == 1)
        scrollStepUp();
    else if (State.RepeatDirection == 2)
        scrollStepDown();
}

void frmTable::scrollStepUp() {
    // Steps only while the grid counts as active, which Form_Deactivate ends.
    if (!State.GridActive) return;
    try {
        // Moves by one record, not by a page, and stops at the first position.
        if (VScroll->value() > VScroll->minimum()) setScrollerValue(VScroll->value() - 1);
        tblpan->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
}

void frmTable::scrollStepDown() {
    if (!State.GridActive) return;
    try {
        // Without a usable layer the count is 0, so the test below blocks the step.
        const long n = layerUsable() ? model::LayerTable[State.LayerNo].Table.RecordCount : 0;
        if (n > 1 && VScroll->value() < VScroll->maximum()) setScrollerValue(VScroll->value() + 1);
        // Pressing the button can take the focus, so it is given back to the grid after each step.
        tblpan->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
}

bool frmTable::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == VScroll) {
        // The slider's events are only watched: they go on to the base class, so the slider still
        // reacts to them as usual.
        if (type == QEvent::FocusIn) VScroll_GotFocus();
        if (type == QEvent::MouseButtonPress) VScroll_MouseDown();
        if (type == QEvent::MouseButtonRelease) VScroll_MouseUp();
        return QMainWindow::eventFilter(watched, event);
    }
    // The other watched objects are the cell editors. An event their router has handled ends here;
    // the rest goes to the base class.
    return routeCellEditorEvent(*editors_, *this, watched, event) || QMainWindow::eventFilter(watched, event);
}

} // namespace tables
