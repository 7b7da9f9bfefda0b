#pragma once
// The whole file interface of a vector layer's geometry: open a .shp/.shx pair into a layer slot,
// save it back complete or without its deleted features, and close whatever is open. The reader
// (shapefile_reader.h) and the writer (shapefile_writer.h) stay behind these operations.
//
// Outcomes are left in ShpIOError (0 succeeded, 1 failed), which callers test right after the
// call; nothing is shown or logged here, except that a save that removes a spatial index beside the
// .shp (shape_file_sets.h) logs it. Outside these operations no shape file of a layer is open,
// except the new .shp that CreateShapeFile leaves open for its caller.
//
// Saves write new files beside the old ones and rename them into place only when everything was
// written: a failed save leaves the old .shp and .shx as they were, and the layer in memory intact.
#include "model/binary_io.h"
#include "model/file_services.h"
#include "model/shape_types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace model {

// 0: the last open or save succeeded; 1: it failed.
inline int ShpIOError = 0;

// One open shape file of a layer, kept under the file number that the layer's shape state holds
// (ShpFileNum, ShxFileNum).
struct OpenShapeFile {
    FileNumber Number;
    BinaryReader Reader;
    BinaryWriter Writer;
    bool Writing = false;
    // A new file written beside its target (renamed over it on commit), not one updated in place.
    bool NewFile = false;
    // The file this entry reads, updates or will replace.
    std::string Target;
    // Reading without index: where the next record header starts (bytes from the file start).
    std::uint64_t NextRecord = 100;
    // The record last positioned at: its first content byte and the end of its content, clipped to
    // the file size.
    std::uint64_t ContentStart = 0;
    std::uint64_t ContentEnd = 0;
};

inline std::map<long, std::unique_ptr<OpenShapeFile>> OpenShapeFiles;

// Takes a free file number and registers an empty entry under it (throws "Too many files" as
// GetFreeFileNum does).
long RegisterShapeFile();
// The entry of a file number, or nullptr.
OpenShapeFile* ShapeFileEntry(long fileNum);
// Closes and forgets one file: readers are closed, files updated in place are flushed, new files
// not yet committed are removed. False when flushing a file updated in place failed.
bool ReleaseShapeFile(long fileNum);
// Closes every registered file and resets ShpIOError and ShapeReadBytesPerThread (tests call it in
// SetUp).
void ClearShapeLayerFiles();

// Reads the .shx and .shp of path (any file of the set) into the slot; stores Path and SavedCount,
// resizes SelBits keeping its bytes, closes the files.
void OpenShapeLayer(long layer, const std::string& path);
// Writes every feature (deleted ones as null records) to the pair of path and removes the spatial
// indexes beside it; sets SavedCount. A slot
// without a loaded layer fails at once. The layer's Path is not changed.
void SaveShapeLayer(long layer, const std::string& path);
// Writes only the undeleted features, renumbered, carries their selection bits to the new numbers
// and deletes the .shx of path (its header would still count every feature); the caller reopens
// the packed file and saves it normally. On failure nothing on disk or in the bits changes.
void SaveShapeLayerPacked(long layer, const std::string& path);
// SaveShapeLayer with feature(n) (of any layer, left unchanged) written as record n in place of the
// layer's feature n, for n in 1..FeatureCount; the layer's own features are not read. A null
// feature(n) fails the save.
void SaveShapeLayerFrom(long layer, const std::string& path,
                        const std::function<const ShpFeature*(long)>& feature);
// Closes the .shp if ShpOpen and the .shx if ShxOpen, clearing the flags; safe when nothing is open.
void CloseShapeFiles(long layer);

} // namespace model
