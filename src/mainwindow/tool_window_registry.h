#pragma once
// The tool-window registry: one table of the tool windows and dialogs whose open flags the main
// window reads and clears. From it come the two refusal lists (the captions of the open windows),
// the start-up and map-state flag resets, and the windows that ClearSoftware and clearProj close.
// Each flag is declared in the folder whose window sets it; the table only points at it.
//
// The shape type names that this header once declared now live in model/shape_type_names.h.
#include "model/shape_type_names.h"

#include <string>
#include <vector>

namespace mainwindow {

// When a flag is cleared: by InitToolStateFlags at start-up only, or by ResetToolWindowFlags at
// every map-state initialisation.
enum class FlagReset { StartUp, MapInit };

// A flag of the registry: a Boolean open flag or a count of open windows (non-zero = open).
struct ToolWindowFlag {
    bool* flag = nullptr;
    int* count = nullptr;
    bool isSet() const { return flag ? *flag : count && *count != 0; }
    void clear() const {
        if (flag) *flag = false;
        if (count) *count = 0;
    }
};

struct ToolWindowEntry {
    const char* window;  // the window's name; "" for a flag without a window of its own
    const char* caption; // caption in the refusal lists; nullptr for a window that is not listed
    bool holdsLayer;     // listed by OpenLayerToolWindowNames too
    ToolWindowFlag flag;
    FlagReset reset;
    bool closedByClearSoftware;
    bool closedByClearProj;
};

// The table; the listed windows come first, in the order of the refusal lists.
const std::vector<ToolWindowEntry>& ToolWindowRegistry();

// Names of the windows that ClearSoftware (clearProj) closes, in the order they are closed: the
// alphabetical order of the window names, letter case aside.
std::vector<std::string> ClearSoftwareWindows();
std::vector<std::string> ClearProjWindows();

// Start-up: the colour-ramp picker, the calculator, the DXF reader, Google Earth (and the map
// following it), the drawing layer's three in-use flags, the DEM window and the move settings.
void InitToolStateFlags();
// Every map-state initialisation: the open flag of every listed window and of the datum editor, the
// GPS window, the map properties window and the custom scale window; the two window counts; the
// find-by-location mask state.
void ResetToolWindowFlags();

// For each listed window whose flag is set, in table order: its caption in double quotes followed
// by ", "; "" when none is open. The second form lists only the windows that hold a layer.
std::string OpenToolWindowNames();
std::string OpenLayerToolWindowNames();

// The shape type names and geometry classes (model/shape_type_names.h), by their earlier names.
using model::GeometryClassOfCode;
using model::LayerGeometryClass;
using model::ShapeTypeName;
using model::ShapeTypeNameOfCode;

} // namespace mainwindow
