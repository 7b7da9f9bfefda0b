/*
 * Builds the main window's controls, fills its two toolbars and ties events to the window's
 * handlers. Toolbar buttons start disabled; wireCommand stores a handler and marks its action as
 * wired, and setCommandEnabled shows an action enabled only when it is both wired and requested.
 * Files dropped on the window, the list or the canvas must pass acceptsFileDrag and end in
 * DropFiles, while drags within the layer list end in LayerList_DropReorder. Resizing runs the
 * layout only while services_ is set.
 */
#include "mainwindow/frmMap.h"

#include "mainwindow/service_install.h"
#include "platform/controls/list_view.h"
#include "platform/controls/menu_array.h"
#include "platform/controls/picture_box.h"
#include "view/map_view_state.h"

#include "platform/controls/named_control.h"
#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace mainwindow {

namespace {

// Design sizes of the controls whose sizes the layout leaves as they are (pixels).
constexpr int ScrollBarThickness = 17;
constexpr int ProgressHeight = 17;
// Only the starting size of the layer list, which is placed by setGeometry and not by a Qt layout.
constexpr int DesignLayerListWidth = 200;
constexpr int DesignLayerListHeight = 400;

using platform::named;

// One button of a toolbar: its key is its objectName, its tooltip the text shown over it.
QAction* toolbarButton(QToolBar* bar, const char* key, const char* tooltip, bool checkable) {
    QAction* a = bar->addAction(QString::fromUtf8(tooltip));
    a->setObjectName(key);
    a->setToolTip(QString::fromUtf8(tooltip));
    a->setCheckable(checkable);
    // The new action has no "wired" property yet, so it is disabled here whatever is requested;
    // wireCommand applies the request again later.
    frmMap::setCommandEnabled(a, false);
    return a;
}

} // namespace

frmMap::frmMap(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmMap");
    setWindowTitle(ProgramCaption);
    // The order matters: buildToolbars fills bars that buildControls creates, and the wiring steps
    // come last because menuItem finds only items that already exist and wireCommand uses its
    // action without a null check.
    buildControls();
    buildToolbars();
    buildMenuBar();
    wireNewLayerMenu();
    wireFileMenu();
    wireToolsMenu();
    wireHelpMenu();
    wireViewMenu();
    wireDrawingCommands();
    wireMapToolbar();
    wireCanvasNavigation();
    wireQueryWindows();
    wireLocationWindow();
    wireCoordinatesMenu();
    wireExchangeMenu();
    wireDemMenu();
    wireGpsMenu();
    wireTableWindows();
    wireSurfaceMenu();
    wireNetworkMenu();
    wireIdentifyTools();
    wireSelectionMenu();
    wireEditMenu();
    wireLayerPropertiesWindow();
    wireGoogleEarthMenu();
    wireMapPropertiesWindow();
    wireEditFeatureWindow();
    wireConvertMenu();
    wireImportStructure();
    wireLayerList();
    wireLayerToolbar();
    wireLayersMenu();
}

frmMap::~frmMap() {
    // Nothing may reach this window through the view's seams or the list's events once it is gone
    // (an open label editor commits its text while the list is destroyed).
    unwireLayerList();
    // The child widgets are deleted later, by the base class destructor, when the members of this
    // class are already gone. Both steps therefore have to finish in this body.
    services_.reset();
}

void frmMap::buildControls() {
    auto* client = named(new QWidget(this), "client");
    setCentralWidget(client);

    LayerFrame = named(new QFrame(client), "LayerFrame");
    LayerToolbar = named(new QToolBar(LayerFrame), "LayerToolbar");
    auto* layerFrameLayout = new QVBoxLayout(LayerFrame);
    layerFrameLayout->setContentsMargins(2, 2, 2, 2);
    layerFrameLayout->addWidget(LayerToolbar);

    LayerList = named(new platform::ListView(client), "LayerList");
    LayerList->setGeometry(0, 0, DesignLayerListWidth, DesignLayerListHeight);
    // This callback passes its item number on unchanged, while the click handler below converts
    // Qt's row, which counts from 0, to an item number counting from 1: row 0 becomes item 1. An
    // item that is not at top level has index -1 and gives 0.
    LayerList->itemChecked = [this](int item) { LayerList_ItemCheck(item); };
    connect(LayerList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        LayerList_ItemClick(LayerList->indexOfTopLevelItem(item) + 1);
    });
    LayerList->setDragEnabled(true);
    LayerList->setDragDropMode(QAbstractItemView::DragDrop);
    pic16 = named(new platform::PictureBox(client), "pic16");
    pic16->resize(16, 16);
    // A child hidden explicitly stays hidden when its parent is shown; without this call the work
    // picture would appear together with the window.
    pic16->hide();

    ZeloADFrame = named(new QFrame(client), "ZeloADFrame");
    ZeloADFrame->setFrameShape(QFrame::StyledPanel);
    ZeloADImage = named(new QLabel(ZeloADFrame), "ZeloADImage");
    ZeloADImage->setAlignment(Qt::AlignCenter);
    ZeloADImage->setText(ProgramCaption);

    StatusBar = named(new QPlainTextEdit(client), "StatusBar");
    StatusBar->setReadOnly(true);

    MapFrame = named(new QFrame(client), "MapFrame");
    MapToolbar = named(new QToolBar(MapFrame), "MapToolbar");
    MapToolbar->setOrientation(Qt::Vertical);
    auto* mapFrameLayout = new QVBoxLayout(MapFrame);
    mapFrameLayout->setContentsMargins(0, 0, 0, 0);
    mapFrameLayout->addWidget(MapToolbar);

    Frame = named(new QFrame(client), "Frame");
    EditPic = named(new platform::PictureBox(Frame), "EditPic");
    EditPic->setEnabled(false);
    // Lets the canvas take the keyboard focus by click or Tab, which key events need. While it is
    // disabled it cannot hold the focus.
    EditPic->setFocusPolicy(Qt::StrongFocus);
    // The map's drawing picture lies under the canvas and is never shown itself.
    LoadPic.push_back(named(new platform::PictureBox(client), "LoadPic(0)"));
    LoadPic[0]->hide();

    HScroll = named(new QScrollBar(Qt::Horizontal, client), "HScroll");
    VScroll = named(new QScrollBar(Qt::Vertical, client), "VScroll");
    for (QScrollBar* bar : {HScroll, VScroll}) {
        // Both ends count, so a bar has 127 positions. The change handlers are connected only
        // after this setup, which therefore cannot call them.
        bar->setRange(0, 126);
        bar->hide();
    }
    HScroll->resize(200, ScrollBarThickness);
    VScroll->resize(ScrollBarThickness, 200);
    connect(HScroll, &QScrollBar::valueChanged, this, [this] { HScroll_Change(); });
    connect(VScroll, &QScrollBar::valueChanged, this, [this] { VScroll_Change(); });

    ProgBar = named(new QProgressBar(client), "ProgBar");
    // The bar and the label txtFunc get the same size, and both stay hidden until they are needed.
    ProgBar->resize(200, ProgressHeight);
    ProgBar->hide();
    txtFunc = named(new QLabel(client), "txtFunc");
    txtFunc->resize(200, ProgressHeight);
    txtFunc->hide();

    CommandBar = named(new QPlainTextEdit(client), "CommandBar");
    CommandBar->setReadOnly(true);

    UnloadTimer = named(new QTimer(this), "UnloadTimer");
    // Intervals are in milliseconds: 3 seconds here, 50 ms (20 ticks a second) for GPSTimer and
    // one minute for VbScribtTimerM. None is started here, and each repeats once started until it
    // is stopped.
    UnloadTimer->setInterval(3000);
    connect(UnloadTimer, &QTimer::timeout, this, [this] { UnloadTimer_Timer(); });
    GPSTimer = named(new QTimer(this), "GPSTimer");
    GPSTimer->setInterval(50);
    connect(GPSTimer, &QTimer::timeout, this, [this] { GPSTimer_Timer(); });
    VbScribtTimerM = named(new QTimer(this), "VbScribtTimerM");
    VbScribtTimerM->setInterval(60000);
    connect(VbScribtTimerM, &QTimer::timeout, this, [this] { VbScribtTimerM_Timer(); });

    // Files dropped on the list or the canvas take the same road as those dropped on the window.
    LayerList->viewport()->installEventFilter(this);
    EditPic->installEventFilter(this);
}

void frmMap::buildToolbars() {
    struct Button {
        const char* key;
        const char* tooltip;
    };
    // The order fixes the button numbers: entry 0, "New", becomes button 1 and entry 19, "D3",
    // becomes button 20. A new entry also needs a higher loop bound and a larger
    // LayerToolbarButtons array, whose element 0 stays null.
    static const Button layerButtons[] = {
        {"New", "New Map"},
        {"Open", "Open Map"},
        {"Save", "Save Map"},
        {"Delete", "Remove Layer"},
        {"Add", "Add Layer"},
        {"Up", "Layer go Up"},
        {"Down", "Layer go Down"},
        {"LayerProperties", "Layer Properties"},
        {"ViewSelection", "View Data Table"},
        {"Undo", "Undo"},
        {"Redo", "Redo"},
        {"ClearSelection", "Clear Selection"},
        {"Find", "Query Builder"},
        {"PrintImage", "Print Image"},
        {"SaveImage", "Save Image"},
        {"ShortestPath", "Shortest Path"},
        {"Coordinates", "Coordinates System Convertor"},
        {"GPSSettings", "GPS Settings"},
        {"GoogleEarth", "Google Earth"},
        {"D3", "3D View"},
    };
    for (int n = 1; n <= 20; ++n)
        LayerToolbarButtons[n] =
            toolbarButton(LayerToolbar, layerButtons[n - 1].key, layerButtons[n - 1].tooltip, false);

    // Numbered like the layer buttons, from 1 to 12. "FullExtend" is number 1 and the only one
    // that is not checkable, so it never stays pressed.
    static const Button mapButtons[] = {
        {"FullExtend", "Full Extend"},     {"ZoomIn", "Zoom In"},
        {"ZoomOut", "Zoom Out"},           {"Pan", "Pan"},
        {"ZoomPrevious", "Zoom Previous"}, {"ZoomNext", "Zoom Next"},
        {"SelectBox", "SelectBox"},        {"Identify", "Identify"},
        {"HyperLink", "Hyper Link"},       {"Measure", "Measure"},
        {"EditFeature", "Edit Feature"},   {"CreateFeature", "Add New Feature"},
    };
    // Buttons 2 to 12 form one group: the chosen tool shows pressed, the others released.
    auto* tools = new QActionGroup(MapToolbar);
    // Unlike plain exclusive mode, this lets the pressed tool be released again, so that no tool
    // is chosen.
    tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int n = 1; n <= 12; ++n) {
        MapToolbarButtons[n] =
            toolbarButton(MapToolbar, mapButtons[n - 1].key, mapButtons[n - 1].tooltip, n >= 2);
        if (n >= 2) tools->addAction(MapToolbarButtons[n]);
    }
}

// Keeps the request apart from the visible state. If true is asked for before the command is
// wired, the action stays disabled but remembers true, and wireCommand then enables it. A null
// action is ignored, so a menuItem result can be passed directly.
void frmMap::setCommandEnabled(QAction* action, bool enabled) {
    if (!action) return;
    action->setProperty("requestedEnabled", enabled);
    action->setEnabled(enabled && action->property("wired").toBool());
}

// Answers what the program asked for, not what is shown: an unwired action can return true here
// while it is disabled. Null gives false.
bool frmMap::commandRequested(const QAction* action) {
    return action && action->property("requestedEnabled").toBool();
}

// The action must not be null. Wire a menu action only once: a second call replaces the stored
// handler but adds another connection, so one click would run both handlers.
void frmMap::wireCommand(QAction* action, std::function<void()> handler) {
    // Must be set before setCommandEnabled below, which reads it.
    action->setProperty("wired", true);
    // Stored as a copy, because the connection below moves the original into its lambda.
    commandHandlers_[action] = handler;
    if (!isLayerToolbarButton(action))
        connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] {
            dropRubberVertex();
            handler();
        });
    // Repeats the last request now that the action counts as wired; if nothing was requested, it
    // stays disabled.
    setCommandEnabled(action, commandRequested(action));
    linkLayerToolbarButton(action);
}

// Searches the actions below the menu bar first, then the menus, whose own action is returned so
// that a whole submenu can be enabled or disabled like an item. Toolbar buttons are not found, as
// they do not belong to the menu bar. The first match wins, so names must be unique.
QAction* frmMap::menuItem(const QString& name) const {
    for (QAction* a : menuBar()->findChildren<QAction*>())
        if (a->objectName() == name) return a;
    if (QMenu* m = menuBar()->findChild<QMenu*>(name)) return m->menuAction();
    return nullptr;
}

void frmMap::closeEvent(QCloseEvent* event) {
    // Form_Unload receives this by reference; the window closes unless it sets it to true.
    bool cancel = false;
    Form_Unload(cancel);
    if (cancel)
        event->ignore();
    else
        event->accept();
}

void frmMap::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The layout follows the screen, not the window; a resize before start-up has nothing to draw.
    if (services_) Form_Resize();
}

namespace {

// The local files of an outside drop; empty for anything else (items dragged within the list).
std::vector<std::string> droppedFiles(const QDropEvent* event) {
    std::vector<std::string> paths;
    // Qt gives a source object only for drags that began in this program, so a non-null source
    // means an inside drag and yields no files.
    if (event->source() || !event->mimeData()->hasUrls()) return paths;
    // Keeps the order of the drop and leaves out web addresses: two local files and one web link
    // give two paths.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

// Takes the base class QDropEvent, so the enter, move and drop events can all be tested by the
// same rule. One local file is enough to accept a mixed drop.
bool acceptsFileDrag(const QDropEvent* event) {
    return view::MapViewState.DropEnabled && !droppedFiles(event).empty();
}

} // namespace

void frmMap::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptsFileDrag(event)) event->acceptProposedAction();
}

void frmMap::dropEvent(QDropEvent* event) {
    // Tested again at the drop, because DropEnabled can have changed since the drag entered the
    // window.
    if (!acceptsFileDrag(event)) return;
    event->acceptProposedAction();
    DropFiles(droppedFiles(event), "Form_OLEDragDrop");
}

bool frmMap::eventFilter(QObject* watched, QEvent* event) {
    // The result of mapWheelEvent is final for the wheel, whereas canvasEvent may return false and
    // let the event go on to the drop handling below.
    if (watched == this && event->type() == QEvent::Wheel) return mapWheelEvent(event);
    if (watched == EditPic && canvasEvent(event)) return true;
    // Items dragged within the list: the list's own reorder, never Qt's move of the items.
    const bool dragEvent = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
                           event->type() == QEvent::Drop;
    // Drag-enter and drag-move events derive from QDropEvent, so the cast holds for all three
    // types; dragEvent is tested first so that no other event is cast.
    if (dragEvent && watched == LayerList->viewport() &&
        static_cast<QDropEvent*>(event)->source() == LayerList) {
        auto* drop = static_cast<QDropEvent*>(event);
        // Returning true while drops are off still keeps Qt from moving the items itself.
        if (!view::MapViewState.DropEnabled) return true;
        // After a move action the Qt view removes the dragged rows from its source, so the drag is
        // reported as a copy. accept() keeps this action, while acceptProposedAction() would put
        // the proposed one back.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (event->type() == QEvent::Drop && LayerList->ItemCount() > 0) {
            // The y position is in viewport pixels and loses its fraction: 37.8 becomes 37. Only
            // the drop itself reorders; enter and move events are just accepted.
            LayerList_DropReorder(LayerList->RowAt(static_cast<int>(drop->position().y())));
        }
        return true;
    }
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // A drag without local files falls through to the base filter and is left to the watched
        // widget.
        if (acceptsFileDrag(drag)) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (acceptsFileDrag(drop)) {
            drop->acceptProposedAction();
            // The name passed on tells DropFiles where the files landed. Returning true afterwards
            // keeps the widget from handling the same drop as well.
            DropFiles(droppedFiles(drop),
                      watched == EditPic ? "EditPic_OLEDragDrop" : "LayerList_OLEDragDrop");
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Mode 1 switches drops on, any other value off. The list is switched through its viewport, the
// widget that receives its drops. MapViewState.DropEnabled is a separate condition that this
// method does not change, and acceptsFileDrag requires it too.
void frmMap::SetDropMode(int mode) {
    const bool on = mode == 1;
    setAcceptDrops(on);
    LayerList->viewport()->setAcceptDrops(on);
    EditPic->setAcceptDrops(on);
}

} // namespace mainwindow
