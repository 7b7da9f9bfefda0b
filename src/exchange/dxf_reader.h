#pragma once
// The DXF reader: the drawing entities of a DXF text file become a new shapefile set beside it (same
// base name) with the table "ID" C 10, "Layer" C 20, "Entity" C 20, "Text" C 245; record r - 1
// belongs to feature r. The result is written and released, not added to the map.
//
// Entities: ARC, CIRCLE, ELLIPSE (densified), LINE, POINT, VERTEX, POLYLINE and LWPOLYLINE (one part,
// closed by flag 70 bit 1), SOLID (outline order 1, 2, 4, 3, closed), TEXT and MTEXT (the baseline
// from the insertion point), BLOCK definitions and their INSERTs. Entity names are found by code-0
// groups wherever they stand; everything else is skipped, and the drawing entities among it (those
// of the ENTITIES and BLOCKS sections, or of a drawing without sections, replays included) are
// counted by kind in one notice after a saved import:
// " *** DXF File <path>: <n> entities skipped, of kinds this reader does not convert: HATCH 1,
// SPLINE 2 *** ". A missing Z group counts as 0.
//
// Blocks: a definition is recorded as its groups and replayed at every INSERT. A block vertex b ends
// at insertion + R * S * (b - base), base being the block's own 10/20 point, scaling before
// rotation (zero or missing scales count as 1). INSERTs inside a replayed block nest through a
// stack, so the rest of the outer block and of the file is read on; an INSERT that is the last
// entity of its block is inserted within it like any other; blocks that would insert themselves are
// skipped. Inside a replay the "Layer" field holds the INSERT's layer. MTEXT groups after its
// embedded object (group 101) are not read.
//
// Texts are stored as the drawing's bytes; the new set's ".cpg" names the drawing's page (UTF-8 from
// AC1021 on, else its header's $DWGCODEPAGE, Windows-1252 when it has none).
//
// The input is untrusted: a file that ends inside a group, a group code beyond 16 bits, a number
// that is not finite ("inf" and "nan" included) or a coordinate beyond the range of the shapefile
// header's box (that of a single, about 3.4e38) or that becomes so, a value that asks for an
// unbounded curve, blocks nested deeper than 16 levels, replays beyond 256 groups per group stored in
// the drawing's block definitions and in the entities it reads (at least 100,000, at most
// DxfReplayBudget; a group counts once for every 64 bytes of its value begun, a feature a replay
// makes as 16 groups and each of its vertices as one; comments and groups the entity's reader skips
// store nothing) or more vertices than two per byte
// of the file (at least 1,000,000, at most 10,000,000) take the failure path: the reason with the file's line
// number
// (" *** DXF File <path>, line <n>: <reason> *** "), then " *** Can not open DXF File <path> *** ",
// nothing saved; never a crash.
#include "model/progress_panel.h"

#include <string>

namespace exchange {

// Features converted by the last import, and 1 when it failed.
inline long DxfImportCount = 0;
inline int DxfImportFailed = 0;
// Groups that replays of blocks may hand out in one import at most, whatever the drawing stores
// (every INSERT replays its whole block): about what a few seconds and 100 MB of features allow.
inline long long DxfReplayBudget = 2'000'000;

// Converts the DXF of path (its extension forced to "dxf") into a shapefile of shapeType (1, 3, 5, 8,
// 11, 13, 15, 18, 21, 23, 25 or 28) beside it, driving the window's progress (nullptr: none).
// Works in a temporary layer slot under the busy mark "Convert AutoCad DXF to Shape file"; a stop
// request on that slot ends the reading and saves what was read. A shapefile path that belongs to a
// loaded layer is refused with " *** Can not Make Shape File <path> *** ", and so is an existing set
// of that name (any letter case) unless mayReplace: only the user, asked by the window, lets an
// import replace files it did not make.
void ImportDxfToShape(const std::string& path, long shapeType, model::ProgressPanel* window,
                      bool mayReplace = false);
// True when a .shp, .shx or .dbf of shpPath's set exists, in any letter case.
bool ShapeFileSetExists(const std::string& shpPath);

// Creates the empty shapefile of shapeType for path (extension "shp") with its table in slot, then
// closes both; the outcome is in ShpIOError and DbfError.
void MakeDxfShapeFile(long slot, const std::string& path, long shapeType);

// The slot the running import works in (NoFreeTempLayer when none runs): its window asks it for the
// stop question.
long DxfImportSlot();

} // namespace exchange
