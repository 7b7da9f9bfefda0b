// Map-state initialisation (Mapinst) and the layout of the main window's controls (MapRefresh).
#include "editing/rotate_scale.h"
#include "mainwindow/frmMap.h"
#include "mainwindow/tool_window_registry.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/project_file.h"
#include "model/selection_bits.h"
#include "model/spheroid_table.h"
#include "platform/controls/picture_box.h"
#include "view/map_view_state.h"
#include "view/rubber_band.h"
#include "view/screen_metrics.h"
#include "view/view3d.h"
#include "view/view_window.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolBar>
#include <QTreeWidget>
#include <chrono>
#include <cmath>

namespace mainwindow {

namespace {

// Design width of the map toolbar in pixels; its frame is three pixels narrower.
constexpr int MapToolbarWidth = 34;
constexpr int MapFrameHeight = 12 * 30 + 8;

// A position or size in whole pixels: halves to the even neighbour.
int px(double value) {
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

void frmMap::Mapinst() {
    view::MapViewStateRecord& s = view::MapViewState;
    // Tick count, projection settings, scale, pointer, mouse flags, view record, tool, zoom history
    // and undo store (their buttons start disabled).
    view::InitMapViewValues();
    s.MapMouseState.PopupFromCanvas = 0;
    s.MapMouseState.ButtonHeld = 0;
    s.MapMouseState.DrawingOpen = 0;

    // The drawing picture and the canvas keep what is drawn on them; the canvas shows the custom
    // cursor of the no-tool state.
    LoadPic[0]->setAutoRedraw(true);
    EditPic->setAutoRedraw(true);
    SetEditPicCursor(1);

    model::InitLayerModule();

    if (QAction* toggle = menuItem("mnu3DToggle")) toggle->setChecked(false);
    for (QScrollBar* bar : {VScroll, HScroll}) {
        const QSignalBlocker quiet(bar);
        bar->setValue(0);
        bar->hide();
    }
    const long w = EditPic->ScaleWidth();
    const long h = EditPic->ScaleHeight();
    view::Init3DCenter(std::lround(std::nearbyint((w - 1) / 2.0)), std::lround(std::nearbyint((h - 1) / 2.0)),
                       std::lround(std::nearbyint((w - 1) / 2.0)));

    model::InitSpheroidTable();
    editing::InitRotateScale();
    // Line slots 0..3 and rectangle slot 0 of the rubber bands, black on white.
    for (long i = 0; i <= 3; ++i)
        view::InitRubberLine(i, 0, 0xFFFFFF);
    view::InitRubberRect(0, 0, 0xFFFFFF);

    SetStatusBarText(view::StatusTextAtPixel(0, 0));
    setProjectCaption();
    model::SeedLayerColorRandom(
        static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));

    // No tool button shows pressed until a tool is chosen.
    MapToolbarButtons[2]->setChecked(true);
    MapToolbarButtons[2]->setChecked(false);

    ResetToolWindowFlags();
    model::InitSelBitMasks();

    TableWindows.assign(1, nullptr);
    LyrProWindows.assign(1, nullptr);
    model::LayerTable.redim(model::FirstTempLayer, 0);
    model::ClearLayerTable();
    // The data-transfer field list is reset here once the table tools exist.
    s.MoveList.assign(1, view::PickHit{});

    for (auto& mode : s.EditVertexState)
        mode[0].Kind = 0;
    s.PanModeOn = false;
    // The pivot and scale factors of rotate-scale are reset here once the editing tools exist.
}

void frmMap::MapRefresh() {
    const view::ScreenMetrics& metrics = view::screenMetrics();
    const double SW = metrics.screenWidth();
    const double SH = metrics.screenHeight();

    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        move(0, 0);
        resize(px(SW), px(SH * 0.98));
    }

    const int canvasW = px(SW * 0.71);
    const int canvasH = px(SH * 0.67);
    view::MapViewState.ViewRecord.PixelsWide = canvasW;
    view::MapViewState.ViewRecord.PixelsHigh = canvasH;

    // Each value is read from the other controls as they stand at that moment: MapFrame and Frame
    // follow the layer list's place from before this call, so the layout settles on the second call.
    LayerFrame->setGeometry(0, 0, px(SW), px(SH * 0.07));
    const QRect list = LayerList->geometry();
    MapFrame->setGeometry(list.x() + list.width() + 2, px(SH * 0.07), MapToolbarWidth - 3, MapFrameHeight);
    Frame->setGeometry(list.x() + list.width() + MapFrame->width() + 3, px(SH * 0.07), canvasW, canvasH);
    EditPic->setGeometry(EditPic->x(), EditPic->y(), canvasW, canvasH);
    LoadPic[0]->setGeometry(Frame->x(), Frame->y(), EditPic->width(), EditPic->height());
    const int belowFrame = Frame->y() + Frame->height();
    HScroll->setGeometry(Frame->x(), belowFrame, canvasW, HScroll->height());
    ProgBar->setGeometry(Frame->x() + px(canvasW * 0.03), belowFrame + 1, px(canvasW * 0.47),
                         ProgBar->height());
    txtFunc->setGeometry(Frame->x() + px(canvasW * 0.5), belowFrame + 1, px(canvasW * 0.47),
                         txtFunc->height());
    VScroll->setGeometry(Frame->x() + canvasW, Frame->y(), VScroll->width(), canvasH);
    LayerList->setGeometry(list.x(), px(SH * 0.07), px(SW * 0.21), px(canvasH * 0.82));
    ZeloADFrame->setGeometry(LayerList->x(), px(SH * 0.63), LayerList->width(), px(SH * 0.12));
    ZeloADImage->setGeometry(0, 0, px(SW * 0.23), px(SH * 0.13));
    StatusBar->setGeometry(LayerList->x(), px(SH * 0.76), LayerList->width(), px(SH * 0.11));
    CommandBar->setGeometry(Frame->x(), px(SH * 0.76), px(Frame->width() * 1.02), px(SH * 0.11));
}

} // namespace mainwindow
