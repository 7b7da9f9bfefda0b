// The menu bar of the main window: every menu and item with its caption and shortcut, in menu
// order. An item is enabled only once its command is wired (frmMap::wireCommand); until then it is
// present and disabled. Submenus whose items come with a later command are disabled as a whole.
#include "mainwindow/frmMap.h"
#include "platform/controls/menu_array.h"
#include "platform/controls/menu_items.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace mainwindow {

namespace {

// Items at design time: enabled unless Off, visible unless Hidden, Checkable for a toggle.
enum ItemFlags { Plain = 0, Off = 1, Hidden = 2, Checkable = 4 };

// Appends entries to the end of one menu, so the order of the calls in buildMenuBar is the order
// on screen. It keeps no state but the menu pointer, so a builder can be dropped at the end of its
// block, and several builders can work on nested menus at the same time.
class MenuBuilder {
public:
    explicit MenuBuilder(QMenu* menu) : menu_(menu) {}

    // Creates one entry and sets up its name, key and design state. The name is what the command
    // code later asks menuItem() for, so renaming an entry here means renaming it in the wiring
    // and enabling code too. The strings are copied into Qt objects, so a caller may pass a
    // temporary.
    QAction* item(const char* name, const char* caption, const char* shortcut = nullptr, int flags = Plain) {
        QAction* a = menu_->addAction(QString::fromUtf8(caption));
        a->setObjectName(name);
        // Null leaves the entry without a key. A key may be given to one entry only: Qt treats a
        // shortcut shared by two enabled actions of the same window as ambiguous and triggers
        // neither.
        if (shortcut) a->setShortcut(QKeySequence(QString::fromUtf8(shortcut)));
        // Each flag is its own bit and is tested alone. Off | Hidden is 3: 3 & 4 is 0, so the
        // entry is not checkable, 3 & 2 is 2, so it is invisible, and 3 & 1 is 1, so it is
        // disabled.
        a->setCheckable(flags & Checkable);
        a->setVisible(!(flags & Hidden));
        // The design state goes through setCommandEnabled and not straight to QAction::setEnabled,
        // so that an entry without a handler stays grey even when Off is not given.
        frmMap::setCommandEnabled(a, !(flags & Off));
        return a;
    }
    // Of the flags only Hidden counts here; Off and Checkable have no effect on a separator. Give
    // a name to one that has to be found again later, for example to be shown together with hidden
    // items.
    QAction* separator(const char* name = nullptr, int flags = Plain) {
        QAction* a = menu_->addSeparator();
        if (name) a->setObjectName(name);
        a->setVisible(!(flags & Hidden));
        return a;
    }
    // A submenu; its own item stays disabled until what it holds is wired.
    QMenu* submenu(const char* name, const char* caption) {
        // The new menu belongs to Qt's object tree under menu_, so the returned pointer is for
        // filling it and must not be deleted by the caller.
        QMenu* sub = menu_->addMenu(QString::fromUtf8(caption));
        sub->setObjectName(name);
        // The menu and the action that opens it share one name. Commands handle a submenu through
        // its action: mnuLayers_Click switches mnuNewLayer and mnuImportStructure with menuItem(),
        // just like ordinary items.
        sub->menuAction()->setObjectName(name);
        frmMap::setCommandEnabled(sub->menuAction(), true);
        return sub;
    }

private:
    // Not owned; the menu has to outlive the builder.
    QMenu* menu_;
};

// A menu-item array whose item 0 stands in the design, before the end action.
std::unique_ptr<platform::MenuArray> arrayWithItem0(QMenu* menu, const char* name, const char* caption0,
                                                    QAction* end, bool enabled0) {
    // FillLayerMenuArray uses item 0 without a null test, so an array it is to fill needs this
    // item from the start. The caller must keep the returned array, which is handed over as a
    // unique_ptr.
    auto array = std::make_unique<platform::MenuArray>(menu, name, end);
    // This is the plain setEnabled, so enabled0 takes effect at once and does not wait for a
    // command to be wired. The "No Scale" items start enabled, the "None" items disabled.
    array->Load(0, QString::fromUtf8(caption0))->setEnabled(enabled0);
    return array;
}

} // namespace

// Creates the menus and menu arrays that other methods reach through members and names. It has to
// run before wiring such as wireLayersMenu, which connects to mnuLayers and looks up its items.
// Apart from Exit and Custom Scale, which are wired on the spot, the entries get their handlers
// there.
void frmMap::buildMenuBar() {
    QMenuBar* bar = menuBar();

    mnuFile = platform::addNamedMenu(bar, "mnuFile", "    File");
    {
        MenuBuilder m(mnuFile);
        m.item("mnuNew", "New", "Ctrl+N");
        m.item("mnuOpen", "Open Project...");
        m.separator();
        m.item("mnuSave", "Save Project");
        m.item("mnuSaveAs", "Save Project As...");
        m.separator();
        m.item("mnuPrintSetup", "Print Setup...");
        m.item("mnuPrintMap", "Print Map...", "Ctrl+P");
        m.separator();
        m.item("mnuSaveImages", "Save Image...", "Ctrl+I");
        m.separator();
        m.item("mnuClose", "Close Project");
        wireCommand(m.item("mnuExit", "Exit Quellorn Vexil GIS"), [this] { mnuExit_Click(); });
    }

    mnuEdit = platform::addNamedMenu(bar, "mnuEdit", "    Edit");
    {
        MenuBuilder m(mnuEdit);
        // Undo and Redo start off because there is no edit to take back yet. While an action is
        // disabled, its shortcut does nothing either.
        m.item("mnuUndo", "Undo Drawing Edit", "Ctrl+Z", Off);
        m.item("mnuRedo", "Redo Drawing Edit", "Ctrl+Y", Off);
        m.separator();
        m.item("mnuInsertVertex", "Insert Vertex");
        m.item("mnuDeleteVertex", "Delete Vertex");
        m.item("mnuDeletePart", "Delete Part");
        m.item("mnuDeleteFeature", "Delete Feature");
        m.separator();
        m.item("mnuDivideFeature", "Divide Feature");
        m.item("mnuCombineFeatures", "Combine Features");
        m.separator();
        m.item("mnuEditFeatureData", "Edit Feature Data...", "Ctrl+E");
        m.separator();
        m.item("mnuMoveDistance", "Move Distance...");
        m.item("mnuMoveToXY", "Move To X,Y...");
        m.item("mnuMoveSettings", "Move Settings...", "Ctrl+M");
        m.separator();
        m.item("mnuSetPivotPoint", "Set Pivot Point");
        m.item("mnuRotateScale", "Start Rotate-Scale");
        m.item("mnuRotateAngle", "Rotate-Scale Menu...", "F8");
        m.separator();
        QMenu* ge = m.submenu("mnuGotoFeatureinGE", "Goto Feature in Google Earth");
        // Item 0 is enabled already, but it can't be reached until the submenu's own entry is
        // enabled.
        mnuGEScale = arrayWithItem0(ge, "mnuGEScale", "No Scale", nullptr, true);
        m.separator();
        m.item("mnuBringParttoFront", "Bring Part to Front");
        m.item("mnuSendParttoBack", "Send Part to Back");
        m.item("mnuInvertPartDirection", "Invert Part Direction");
        m.separator();
        m.item("mnuContinueDrawingCurrentPart", "Add New Vertexes in Editing Part");
        m.item("mnuContinueDrawingNewPart", "Add New Part In Editing Feature");
        m.separator();
        m.item("mnuLength", "Length");
        m.item("mnuArea", "Area");
        m.separator();
        m.item("mnuStopEdit", "Stop Edit", "F6");
        m.item("mnuGetVertexProperties", "Properties");
    }

    mnuView = platform::addNamedMenu(bar, "mnuView", "    View");
    {
        MenuBuilder m(mnuView);
        // The drawing items show only in the canvas's drawing popup.
        m.item("mnuFinishDrawing", "Finish Drawing", nullptr, Hidden);
        // Hidden along with the drawing items it divides, and named so that it can be shown with
        // them; otherwise the View menu would open with a stray line.
        m.separator("VV00", Hidden);
        m.item("mnuAddNewCircleActiveLayer", "Start Drawing Circle in Active Layer", nullptr, Hidden);
        m.item("mnuAddNewVertexEditingPart", "Add New Vertexes in Editing Part", nullptr, Hidden);
        m.item("mnuAddNewPartEditingFeature", "Add New Part In Editing Feature", nullptr, Hidden);
        m.separator("VV01", Hidden);
        m.item("mnuFullExtend", "Full Extend");
        m.separator();
        m.item("mnuZoomIn", "Zoom In", "F1");
        m.item("mnuZoomOut", "Zoom Out", "F2");
        m.item("mnuCenter", "Center", nullptr, Off);
        m.item("mnuStartPanMode", "Start Pan Mode", "Ctrl+W");
        m.separator();
        QMenu* scale = m.submenu("mnuSetScale", "Map Scale");
        {
            MenuBuilder s(scale);
            // Made first and kept, because the fixed scales are inserted in front of it. The
            // submenu then reads: scales, line, Custom Scale.
            QAction* end = s.separator();
            wireCommand(s.item("mnuMapScaleCustom", "Custom Scale...", "F9"),
                        [this] { mnuMapScaleCustom_Click(); });
            // The submenu opens for Custom Scale; its fixed scales stay disabled until they are wired.
            scale->menuAction()->setProperty("wired", true);
            // Has to come after the wired property is set. submenu() already made the same call,
            // but at that time the property was not there, so the entry stayed disabled.
            setCommandEnabled(scale->menuAction(), true);
            // The design holds item 1; start-up adds 2..12.
            mnuMapScale = std::make_unique<platform::MenuArray>(scale, "mnuMapScale", end);
            // The numbering starts at 1, so this array has no item 0 and can't be passed to
            // FillLayerMenuArray.
            setCommandEnabled(mnuMapScale->Load(1, "1 : 1,000"), true);
        }
        m.item("mnuMapProperty", "Map Projection and Units...");
        m.separator();
        // Off at first, as there is no zoom history yet; wireMapToolbar likewise leaves the two
        // matching toolbar buttons out of those it enables.
        m.item("mnuZoomPrevious", "Zoom Previous", "F3", Off);
        m.item("mnuZoomNext", "Zoom Next", "F4", Off);
        m.separator();
        m.item("mnuRefreshMap", "Refresh Map", "F5");
        m.separator();
        m.item("mnuCopyViewerImage", "Copy Map to Clipboard", "Ctrl+C");
    }

    // The names here must match those in the caption and enabling tables of the Layers menu code.
    // Many captions are only starting texts: once the menu opens with one layer selected,
    // SetSingleLayerCaptions replaces them, so "Move UP" becomes "Move Up". A lasting change of
    // such a caption belongs in that table.
    mnuLayers = platform::addNamedMenu(bar, "mnuLayers", "    Layers");
    {
        MenuBuilder m(mnuLayers);
        m.item("mnuMoveUP", "Move UP");
        m.item("mnuMoveDown", "Move Down");
        m.separator();
        m.item("mnuShowAll", "Show All");
        m.item("mnuHideAll", "Hide All");
        m.separator();
        // This submenu and Add Layer are the two entries that mnuLayers_Click keeps enabled when
        // there are no layers, since they are the way to get the first one.
        QMenu* newLayer = m.submenu("mnuNewLayer", "New Layer");
        {
            MenuBuilder n(newLayer);
            n.item("mnuNewPointLayer", "Point...");
            n.item("mnuNewPolylineLayer", "Polyline...");
            n.item("mnuNewPolygonLayer", "Polygon...");
            n.item("mnuNewMultiPointsLayer", "MultiPoints...");
            n.item("mnuNewPointMLayer", "Point + Measure...");
            n.item("mnuNewPolylineMLayer", "Polyline + Measure...");
            n.item("mnuNewPolygonMLayer", "Polygon + Measure...");
            n.item("mnuNewMultiPointsMLayer", "MultiPoints + Measure...");
            n.item("mnuNewPointMZLayer", "Point + Measure + Z...");
            n.item("mnuNewPolylineMZLayer", "Polyline + Measure + Z...");
            n.item("mnuNewPolygonMZLayer", "Polygon + Measure + Z...");
            n.item("mnuNewMultiPointsMZLayer", "MultiPoints + Measure + Z...");
            n.item("mnuMaskLayerLayout", "Mask Layout...", nullptr, Hidden);
        }
        m.item("mnuAddLayer", "Add Layer...", "Ctrl+A");
        // Ctrl+S saves the layer, not the project; Save Project in the File menu has no key.
        m.item("mnuSaveLayer", "Save Layer", "Ctrl+S");
        m.item("mnuSaveLayerAs", "Save Layer As...");
        m.separator();
        // Qt flips the tick of a checkable action before it emits triggered, so a handler finds
        // the new state already set.
        m.item("mnuRectifyImageLayer", "Rectify Image (2 Points)", nullptr, Checkable);
        m.item("mnuUnRectifyImageLayer", "UnRectify Image ", nullptr, Checkable);
        m.item("mnuAutoBalanceImage", "Auto Balance Image");
        m.item("mnuSaveWorldFile", "Save World File");
        m.separator();
        QMenu* ge = m.submenu("mnuGotoLayerInGE", "Goto Layer in Google Earth");
        mnuGEZoom = arrayWithItem0(ge, "mnuGEZoom", "No Scale", nullptr, true);
        m.separator();
        m.item("mnuRemoveLayer", "Remove Layer");
        m.item("mnuRemoveDeletedFeatures", "Remove Deleted Features");
        m.item("mnuValidatLayerboundaries", "Validate Layer boundaries");
        m.separator();
        QMenu* import = m.submenu("mnuImportStructure", "Import Structure From");
        {
            MenuBuilder s(import);
            // Starts off; mnuLayers_Click enables it when exactly one layer is selected.
            s.item("mnuImportStructureBrowse", "Browse...", nullptr, Off);
            s.separator();
            // Item i stands for layer i, and item 0 is shown only when there are no others. With
            // three layers FillLayerMenuArray loads items 1 to 3, the count is 4, and "None" is
            // hidden. mnuLayers_Click relies on this numbering to disable the active layer's own
            // item.
            mnuImportStructureLayerList =
                arrayWithItem0(import, "mnuImportStructureLayerList", "None", nullptr, false);
        }
        m.item("mnuReLoadLayer", "ReLoad Layer", "Ctrl+R");
        m.item("mnuSetDataSource", "Set Layer Data Source...");
        m.separator();
        m.item("mnuOpenAttributeTable", "Data Table...", "Ctrl+T");
        m.item("mnuLayerProrperties", "Layer Prorperties...", "Ctrl+L");
        m.separator();
        m.item("mnuZoomToLayer", "Zoom To Layer");
    }

    mnuSelection = platform::addNamedMenu(bar, "mnuSelection", "   Selection   ");
    {
        MenuBuilder m(mnuSelection);
        m.item("mnuQuery", "Find by Data (Query Builder)...", "Ctrl+F");
        m.item("mnuNestedQuery", "Nested Find by Data (Query Builder)...", "Ctrl+D");
        // In Qt menu text a single ampersand marks the access key, so a visible one is written
        // twice.
        m.item("mnuGeoXY", "Find && Data Transfer by Location  (Query Builder)...", "Ctrl+O");
        m.separator();
        // The first column is a name ending, the second the caption. The ending is added to the
        // name of the submenu, so "PolygonM" under mnuCutToNewLayer gives
        // mnuCutToNewLayerPolygonM. Changing an ending therefore renames an item in both the cut
        // and the copy submenu.
        static const char* const newLayerItems[][2] = {
            {"Point", "Point..."},
            {"Polyline", "Polyline..."},
            {"Polygon", "Polygon..."},
            {"MultiPoints", "MultiPoints..."},
            {"PointM", "Point + Measure..."},
            {"PolylineM", "Polyline + Measure..."},
            {"PolygonM", "Polygon + Measure..."},
            {"MultiPointsM", "MultiPoints + Measure..."},
            {"PointMZ", "Point + Measure + Z..."},
            {"PolylineMZ", "Polyline + Measure + Z..."},
            {"PolygonMZ", "Polygon + Measure + Z..."},
            {"MultiPointsMZ", "MultiPoints + Measure + Z..."},
        };
        // Describes one of the two submenus, cut and copy, which are built alike. The array field
        // points to the frmMap member that takes over the finished menu array, so the loop can
        // fill a different member each time.
        struct PastTo {
            const char* submenu;
            const char* caption;
            const char* newLayer;
            const char* list;
            std::unique_ptr<platform::MenuArray>* array;
        };
        for (const PastTo& p : {PastTo{"mnuCutSelectedFeaturesTo", "Cut && past Selected Features To",
                                       "mnuCutToNewLayer", "mnuCutLayerList", &mnuCutLayerList},
                                PastTo{"mnuCopySelectedFeaturesTo", "Copy && past Selected Features To",
                                       "mnuCopyToNewLayer", "mnuCopyLayerList", &mnuCopyLayerList}}) {
            QMenu* sub = m.submenu(p.submenu, p.caption);
            MenuBuilder s(sub);
            QMenu* newLayer = s.submenu(p.newLayer, "New Layer");
            MenuBuilder n(newLayer);
            // The joined name is a temporary string that lives until the end of the call, which is
            // long enough because item() copies it.
            for (const auto& item : newLayerItems)
                n.item((std::string(p.newLayer) + item[0]).c_str(), item[1]);
            // The line and the layer list come after the New Layer submenu, so layers loaded later
            // follow below it.
            s.separator();
            *p.array = arrayWithItem0(sub, p.list, "None", nullptr, false);
        }
        m.item("mnuDeleteSelectedFeatures", "Delete Selected Features");
        m.separator();
        m.item("mnuCombineSelectedFeaturesIntoParts",
               "Copy && Combine Selected Features into Parts in One New Feature");
        m.item("mnuSeparateSelectedFeaturesPartsIntoNewFeatures",
               "Copy && Separate Parts of Selected Features into New Features");
        m.separator();
        m.item("mnuCombinePartsOfSelectedFeaturesIntoOnePart",
               "Combine Parts of Selected Features into one Part");
        m.item("mnuCloseSelectedFeaturesEdges", "Close Edges of Selected Features ");
        m.separator();
        m.item("mnuInvertSelection", "Invert Selection");
        m.item("mnuClearSelection", "Clear Selection");
        m.separator();
        m.item("mnuTerminate", "Terminate All Running Functions", "Ctrl+Q");
        m.separator();
        m.item("mnuZoomToSelected", "Zoom to Selected Features", "Ctrl+U");
    }

    mnuNetWork = platform::addNamedMenu(bar, "mnuNetWork", "    NetWork    ");
    {
        MenuBuilder m(mnuNetWork);
        m.item("mnuSnapVertexes", "Snap Vertexes To...");
        m.separator();
        m.item("mnuDivideLines", "Divide PolyLines On...");
        m.item("mnuDivideGons", "Divide Polygons On...");
        m.separator();
        m.item("mnuCombinePartsIntoOnePart", "Combine Parts Into One Part...");
        m.separator();
        m.item("mnuBuildNetWork", "Build Shortest Path NetWork...");
        // Neither visible nor enabled by design, so wiring a handler alone would not bring it into
        // the menu.
        m.item("mnuEditNetWork", "Edit  Shortest Path NetWork...", nullptr, Off | Hidden);
        m.item("mnuShortestPath", "Shortest Path NetWork Menu...");
        m.item("mnuClearShortestPath", "Clear Shortest Path");
    }

    mnuSurface = platform::addNamedMenu(bar, "mnuSurface", "    Surface");
    {
        MenuBuilder m(mnuSurface);
        // Mapinst clears this tick by name, so closing a project, which runs Mapinst, also sets
        // the toggle back to off.
        m.item("mnu3DToggle", "3D_View On / Off Toggle", "Ctrl+K", Checkable);
        m.separator();
        m.item("mnuTinSurface", "Build Tin Surface Analysis...");
        m.item("mnuBuildContour", "Contour Surface Analysis...");
        m.item("mnu2Dto3D", "2D to 3D Surface Analysis...");
        m.item("mnuCalcAreaVol", "Calculate Area and Volume...");
    }

    mnuTools = platform::addNamedMenu(bar, "mnuTools", "    Tools");
    {
        MenuBuilder m(mnuTools);
        m.item("mnuGPSSettings", "GPS Settings Menu...");
        m.item("mnuZoomToGPSPoint", "Zoom To GPS Point");
        m.separator();
        m.item("mnuConvertShape", "Convert Shape Type and Grouping...");
        m.separator();
        m.item("mnuCoordinatesSystem", "Convert Vector and Raster Layer Coordinates System...");
        m.item("mnuCoordinatesSystemCalculator", "Convert Coordinates System Calculator...");
        m.item("mnuAddCoordinatesSystem", "Configure New Transverse Mercator Projection");
        m.separator();
        m.item("mnuHGTtoShape", "Convert (ASTER && SRTM) DEM to Point Shape file...");
        m.separator();
        m.item("mnuDXFtoShape", "Convert Autocad Dxf to Shape file...");
        m.item("mnuShapetoDXF", "Convert Shape file to  Autocad Dxf...");
        m.item("mnuShapetoKML", "Convert Shape file to  Google KML...");
        m.item("mnuShapetoGMap", "Convert Shape files to HTML GIS Web Site Application...");
        m.separator();
        m.item("mnuDownloadGE", "Download from Google Earth...");
        m.item("mnuSynchronizeGEMap", "Synchronize Google Earth with Geographic Lon-Lat Map", nullptr,
               Checkable);
    }

    mnuHelp = platform::addNamedMenu(bar, "mnuHelp", "    Help    ");
    {
        MenuBuilder m(mnuHelp);
        m.item("mnuHelpQuickStart", "Quick Start...");
        m.item("mnuHelpCommandLanguage", "Command Language...");
        m.item("mnuHelpMouseAndKeys", "Mouse and Keys...");
        m.separator();
        m.item("mnuAbout", "About...");
    }
}

} // namespace mainwindow
