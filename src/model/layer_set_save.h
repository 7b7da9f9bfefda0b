#pragma once
// Writing a layer's shapefile set: its .shp, .shx and .dbf (and an owed .prj, and an image layer's
// picture and world file) are written as new files beside the old ones and renamed into place
// together (ReplaceFilesTogether), so a save either puts every file it writes in place or changes
// no file at all. Only then is the layer told
// that it is saved. Every save of a layer, under its own name or another, goes through here.
#include <string>

namespace model {

// What a save of a layer is to write.
struct LayerSetParts {
    bool shapes = false;    // .shp and .shx
    bool table = false;     // .dbf
    bool picture = false;   // an image layer's picture
    bool worldFile = false; // an image layer's world file
};

// The files a save put in place.
struct LayerSetWritten {
    bool shapes = false; // .shp and .shx
    bool table = false;  // .dbf
    bool prj = false;
    bool picture = false;
    bool worldFile = false;
};

// Writes layer i's set under its own Path: the shapes when asked, the table when asked or when the
// saved shapes change a row's deletion flag, the .prj the layer owes, and an image layer's picture
// and world file when asked. All of them are written under temporary names first and put in place
// together (ReplaceFilesTogether). True when everything asked was written (or there was nothing to
// write); false when no file changed, with the cause noted (save_failure.h); the layer then keeps
// its unsaved state. Shapes written byte for byte as the files hold them are not put in place, so
// their spatial indexes stay; indexes are removed only when the .shp changed.
bool SaveLayerFileSet(long i, const LayerSetParts& parts, LayerSetWritten& written);

// True when the world file of image layer i (or, without one, the GeoTIFF tags of its picture)
// already places the image where the layer's placement is: a save then leaves it alone.
bool ImagePlacementStored(long i);

// Writes layer i as a complete set named by path (shapes, table with SaveDbfAs) and puts the new
// .shp, .shx and .dbf in place together; the layer's own files are never written, even when path
// differs from them only in letter case. False when no file changed. The side files (.prj, .cpg)
// are the caller's.
bool SaveLayerFileSetAs(long i, const std::string& path);

// Writes image layer i's picture and its world file under path (a picture kind the encoders do not
// write, under path with extension "bmp", which written receives) and puts both in place together,
// or neither: a failure never leaves a new picture beside the world file of the picture it
// replaced. False when no file changed.
bool SaveImageLayerFilesAs(long i, const std::string& path, std::string& written);

// The file of path's set with extension ext that a save under path writes: the existing one in
// any letter case, except a file of layer i's own set (then ext in the letter case of path's own
// extension).
std::string SaveAsTarget(long i, const std::string& path, const std::string& ext);

} // namespace model
