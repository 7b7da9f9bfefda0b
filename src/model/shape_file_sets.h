#pragma once
// A shapefile set as a whole on disk: the files beside the .shp, .shx and .dbf that describe or index
// them, the name under which a rewrite builds a new set, and putting a new set in place of a layer's.
//
// Other programs trust the side files: a spatial index (.sbn/.sbx, .qix) left beside a rewritten
// .shp points at records that moved, and a .prj left from a replaced set declares the wrong
// coordinates. Whatever rewrites a .shp removes the indexes it does not rewrite.
#include "model/file_replacement.h"

#include <memory>
#include <string>
#include <vector>

namespace model {

// The spatial index files that other programs keep beside a .shp.
inline constexpr const char* SpatialIndexExts[] = {"sbn", "sbx", "qix", "fbn", "fbx"};

// Removes the spatial index files of the set of shp; when any was there, logs one line naming them.
void RemoveSpatialIndexes(const std::string& shp);
// Removes GDAL's attribute index (.idm, .ind) beside a table that was written, and logs it.
void RemoveAttributeIndexes(const std::string& dbf);

// Removes every side file of the set of dest (projection, code page, indexes, metadata) and copies
// the .prj and .cpg of the set of source, when it has them, to the set of dest; a set written over
// itself keeps its own .prj and .cpg.
void ReplaceSideFiles(const std::string& source, const std::string& dest);

// A name reserved for building a new set: an exclusive placeholder file in the folder ("qvx….tmp")
// and the set beside it under the same name, none of whose files existed when it was reserved.
// The name never meets a user's file. The placeholder holds TemporarySetMark and stays locked while
// any copy of the reservation lives, so that the files of a set whose process was killed are known
// for what they are (RecoverInterruptedSaves) and those of a running one are left alone.
struct TemporaryFileSet {
    std::string placeholder;
    std::string shp;
    std::shared_ptr<const int> lock;

    std::string file(const char* ext) const;
    // Deletes the placeholder and whatever files of the set exist.
    void discard() const;
};

// Reserves a TemporaryFileSet in folder ("" for the current one); false when none could be made.
bool ReserveTemporaryFileSet(const std::string& folder, TemporaryFileSet& out);

// The .shp of shp is as long as its header says, its .shx holds one entry per feature and its .dbf
// header counts records rows, all of which the file holds.
bool FileSetComplete(const std::string& shp, long features, long records);

// Renames the .shp, .dbf and .shx of files over the layer's files of their kind. When a rename fails, the
// files already replaced get their old content back (kept as hard links beside them), so the layer never ends
// with a new .shp beside an old .dbf. On success the layer's spatial indexes are removed
// (RemoveSpatialIndexes).
bool ReplaceLayerFileSet(const std::string& layerPath, const TemporaryFileSet& files);

} // namespace model
