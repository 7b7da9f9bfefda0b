#pragma once
// The project file (.qvx): the map window and picture size, the map's coordinate settings, every
// layer's file path and display settings with its selection bits, and the user's coordinate systems
// with their datum shifts. It holds no geometry and no attributes: opening a project reopens every
// layer from its own files.
//
// Layout (little-endian, no padding, no framing; the writer writes version 16.007 and every field,
// the reader honours the version gates):
//   version Double (below 1.17 refused); layer count n Long; reserved Double; picture width and
//   height 2 Longs; map window Left, Top, Right, Bottom 4 Doubles; the eight bytes of
//   MapProjectionSettings when version > 3.6, else the map unit byte alone when version > 1.17
//   (1.17 itself has neither); n layer blocks; then, when the file goes on, the count u of user
//   coordinate systems, u coordinate-system blocks, u again and u datum-shift blocks.
// Layer block: Name (trimmed), Path (the file name alone when the layer lies in the project's
//   folder), SavedCount c, R((c + 7) / 8) + 1 selection bytes (R: nearest, halves to even),
//   Visible, ScaleMode, MinScale, MaxScale, ShowVertices, VertexSize, [ClassField, ClassLast when
//   version > 3.9], per class: pen and fill triplets, draw mode, pen style, pen width, fill style,
//   [the class value, untrimmed, when version > 3.9]; Selectable, selection pen and fill triplets,
//   SelDrawMode, SelPenStyle, SelPenWidth, SelFillStyle, Editable, edit pen and fill triplets,
//   EditDrawMode, EditPenStyle, EditVertexWidth, EditPenWidth, EditFillStyle, ShowLabels,
//   LabelField, LabelFontName (trimmed), LabelBold, LabelItalic, LabelSize, [label triplet when
//   version > 3.91], [LabelForceSize, LabelScaleWithMap, LabelRefScale when version > 4.0],
//   LabelScaleMode, LabelMinScale, LabelMaxScale, UseNetFactor, NetFactorField, route pen and fill
//   triplets, NetDrawMode, NetPenStyle, NetPenWidth, NetFillStyle, HyperlinkOn, HyperlinkField,
//   HyperlinkMode, HyperlinkProgram (trimmed), Show3D, FixedHeight, HeightField, HeightSource,
//   HeightScaleMode, the .shp header box as 4 Singles, ScriptPeriod, RecordScript and
//   StartScriptUrl (both trimmed).
// Strings are length-prefixed (Long count, then the bytes); triplets are red, green, blue bytes.
#include "model/model_host.h"

#include <string>

namespace model {

class ProgressPanel;

// The path of the current project file; empty when there is none.
inline std::string ProjectPath;
// A Double that only travels through the file (written back as it was read; 0 at start-up).
inline double ProjectReserved = 0;

// Empties the project path and the reserved Double (tests call it in SetUp).
void ClearProjectFile();
// The path of the current project file (empty when none).
std::string GetProjectPath();

// Writes the project to path with its extension forced to "qvx"; modified layers are saved first.
// The new file is written beside the old one and renamed into place, so a failed save leaves the
// old project as it was. LayerLoadResult 0 success, 1 failure (with a notice in the log); a layer
// whose changes could not be saved fails the project save too.
void SaveProject(const std::string& path);

// Reads the project at path (extension forced to "qvx") and reopens its layers. width and height
// take the saved picture size for the layer loads only; left, top, right and bottom receive the
// saved map window. LayerLoadResult 0 success, 1 failure (logged; no layer is then left open).
// Every layer with a hyperlink program or a script schedule is marked as the project's choice
// (LayerRecord::Origin), so that the user is asked before it first runs.
// The layers load one after another with progress on panel (none when null); every one of them is
// busy with "Open Project" until the last has loaded, and the open yields after each: a stop asked
// for meanwhile (Terminate All Running Functions) ends it there, the layers not reached left in the
// project without their files read, as a layer whose files are missing.
void OpenProject(const std::string& path, long width, long height, double& left, double& top, double& right,
                 double& bottom, ProgressPanel* panel = nullptr);

} // namespace model
