#pragma once
// The DXF writer: the features of one layer as a DXF text file holding a HEADER section that declares
// the page of its texts ($DWGCODEPAGE ANSI_1252) and an ENTITIES section (no TABLES or BLOCKS; layers
// are named only in group 8). Points and multipoints give one POINT per vertex; every non-empty part
// of a line or polygon gives one POLYLINE (66 = 1, flags 70: 1 for polygons, plus 8 for the Z types)
// with its VERTEX entities and a SEQEND; on request each feature's label gives a TEXT. Z is written
// as a real for the Z types, else as the integer 0; M is never written. Lines end with CR LF; numbers
// use "." whatever the locale (dxf_group_stream.h).
// Label texts are decoded from the table's code page and written in the drawing's, a character it
// cannot hold as "\U+XXXX". They are written in DXF's
// caret notation (a line break as "^M^J"), layer names with the characters a DXF symbol name allows
// (others become "_"), so no value can start groups of its own.
//
// The file is written beside its target and renamed over it once complete, so a failed export
// leaves an older file as it was; a stopped export is completed with its tail lines.
#include "model/progress_panel.h"

#include <string>

namespace exchange {

// Features written by the last export (labels not counted), and 1 when it failed.
inline long DxfExportCount = 0;
inline int DxfExportFailed = 0;

// Writes layer's features chosen by criteria (1 all, 2 selected, 3 not selected; deleted ones never)
// to path with extension "dxf", with TEXT labels when withLabels, under the layer's busy mark
// "Writting AutoCad Dxf File"; a stop request ends it after the current feature. The window's
// progress and status show the run and its result line (nullptr: none). Nothing for a layer that
// is not loaded.
void ExportLayerToDxf(long layer, int criteria, const std::string& path, bool withLabels,
                      model::ProgressPanel* window);

} // namespace exchange
