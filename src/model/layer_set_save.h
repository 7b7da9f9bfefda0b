#pragma once
// Writing a layer's shapefile set: its .shp, .shx and .dbf (and an owed .prj) are written as new
// files beside the old ones and renamed into place together (ReplaceFilesTogether), so a save
// either puts every file it writes in place or changes no file at all. Only then is the layer told
// that it is saved. Every save of a layer, under its own name or another, goes through here.
#include <string>

namespace model {

// The files a save put in place.
struct LayerSetWritten {
    bool shapes = false; // .shp and .shx
    bool table = false;  // .dbf
    bool prj = false;
};

// Writes layer i's set under its own Path: the shapes when shapes is set, the table when table is
// set or when the saved shapes change a row's deletion flag, and the .prj the layer owes. True when
// everything asked was written (or there was nothing to write); false when no file changed, the
// layer then keeps its unsaved state. Spatial indexes are removed only when the .shp changed.
bool SaveLayerFileSet(long i, bool shapes, bool table, LayerSetWritten& written);

// Writes layer i as a complete set named by path (shapes, table with SaveDbfAs) and puts the new
// .shp, .shx and .dbf in place together; the layer's own files are never written, even when path
// differs from them only in letter case. False when no file changed. The side files (.prj, .cpg)
// are the caller's.
bool SaveLayerFileSetAs(long i, const std::string& path);

// The file of path's set with extension ext that a save under path writes: the existing one in
// any letter case, except a file of layer i's own set (then ext in the letter case of path's own
// extension).
std::string SaveAsTarget(long i, const std::string& path, const std::string& ext);

} // namespace model
