#pragma once
// Layers come into LayerTable and leave it: adding a layer from a file, opening a file into a given
// slot, loading shape and image layers, reloading a layer by its file extension (also while a
// project is opened), removing a layer, moving it to another list position, saving a modified layer,
// the questions asked before a layer is removed or reloaded and before the project is closed, and
// closing every layer with the project.
//
// Layer file kinds by lower-case extension: "shp" is a shape layer ("tmp" too, in OpenLayerFile
// only: a temporary layer's shape file); "jpg", "gif" and "bmp" are image layers, "tif" and "png"
// only while the image codecs are started; every other extension is no layer file.
//
// Load failures are reported through LayerLoadResult only (0 success, 2 an image-footprint .shp was
// refused, else the failing step's error code); callers test it.
#include <string>

namespace model {

// The layer file kinds.
enum class LayerFileKind { None, Shape, Image };
// The kind of a path by its extension; "tmp" counts as a shape file only when allowTmp is set.
LayerFileKind LayerFileKindOf(const std::string& path, bool allowTmp = false);

// Appends a new user layer read from path, with default settings. On failure (a file that cannot be
// read, or no layer file at all) the new slot is dropped again and LayerLoadResult is non-zero.
void AddLayerFromFile(const std::string& path);
// Reads path into the existing slot i (a user slot being reloaded or a temporary slot); keeps the
// slot's settings. For a user slot the layer list's item is refreshed.
void OpenLayerFile(long i, const std::string& path);
// Opens the shape files and the table of slot i (a missing table is created: the mask-layout table
// for shape type 100, else the table with the single field "ID").
void LoadShapeLayer(long i, const std::string& path);
// Opens the picture of an image layer into slot i.
void LoadImageLayer(long i, const std::string& path);
// Reloads slot i from its stored Path by extension.
void ReloadLayerByExt(long i);
// Reloads layer i of a project being read; the picture size and map window are those saved.
void LoadProjectLayer(long i, long width, long height, double left, double top, double right, double bottom);
// While the table holds one layer only: a layer extent beyond longitude/latitude ranges switches the
// map unit to metres.
void CheckGeographicExtent(long i);

// Removes layer i, moving the later layers down. Refused (false, with the busy notice) while a long
// function runs on layer i or on a later layer, whose index would shift under it.
bool RemoveLayer(long i);
// Moves layer i to position j; the layers between shift by one toward i's old place, and every layer
// reference of the map state follows. Refused (false, with the busy notice) while a long function
// runs on any layer from i to j.
bool SwapLayers(long i, long j);
// Where a layer reference ref points after layer i moved to position j: i goes to j, the layers
// between shift by one, and 0 (no layer) becomes j as well.
long MovedLayerReference(long ref, long i, long j);
// Where a layer reference ref points after layer i was removed: 0 for i itself, the layers after it
// one slot lower.
long RemovedLayerReference(long ref, long i);

// What a save of the changed parts of a layer came to.
enum class LayerSaveResult { Unchanged, Saved, Failed };
// Saves what changed of layer i (shapes, table, owed .prj, picture, world file) under the busy mark
// "Save Layer", without the busy check and without a log line. The .shp, .shx and .dbf are written
// together or not at all (layer_set_save.h): Failed means that no file changed and the layer keeps
// its unsaved changes. A picture or world file that fails after the set was saved is logged.
LayerSaveResult SaveModifiedLayerFiles(long i);
// SaveModifiedLayerFiles after the busy check, logging the outcome ("Save Layer <name>", or
// " *** Save Layer <name> has been canceled *** " when no file changed); a busy layer refuses with
// a notice. False when the layer was busy or nothing was written.
bool SaveLayerIfModified(long i);
// Layers > Save Layer and SAVE LAYER: the same save, which also writes a layer whose .shx is missing
// and an image layer's picture; shapes and table that did not change are not rewritten. Logs
// "Save Layer <name>", NoChangesToSaveLine when there was nothing to write, or the canceled notice
// when no file changed.
void SaveLayerCmd(long i);
// The line a save logs in place of "Save Layer <name>" when the layer had nothing to write, so that
// a save after an edit that was refused never reads as the edit saved.
std::string NoChangesToSaveLine(const std::string& layerName);

// Questions; true = go on.
bool RemoveLayerAsk(long i);
bool ReloadLayerAsk(long i);
// Asks "  Would you like to save the changes" + SaveChangesPhrase() + " ?   " when the project or a
// layer has changes.
bool CloseProjectAsk();
// What a Yes to the save question saves, as the question names it: " in layer <name> to <file>" for
// each layer with unsaved changes (joined by ","), then " and", then " to " + the project path, or
// "a new project" when the project has no file yet.
std::string SaveChangesPhrase();
// True when any user layer has unsaved shape or table changes.
bool AnyLayerModified();
// True when path names the file of a loaded user layer (the same file, or the same path once
// normalised). Builders that replace a shapefile set refuse such a path: replacing it would pull
// the files from under the layer.
bool IsLoadedLayerFile(const std::string& path);
// Closes every file slot i may hold: shape files, table, network files.
void closeLayerFiles(long i);
// Closes the files of every user layer and empties the table to its temporary slots; the project
// path is emptied and the map's edit target names nothing.
void CloseAllLayers();

} // namespace model
