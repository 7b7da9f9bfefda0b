#pragma once
// What a layer's files were when it was read, so that a save never writes beside files that another
// program (or another process of this one) replaced or rewrote since: a set whose files changed is
// refused with the reason, and the user opens it again to see what it holds now.
#include "model/layer_record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace model {

class ReadWitnesses;

// What path is now (no witness of its content): the file a write of path changes, spelled one way.
FileStamp CurrentStamp(const std::string& path);

// Records what layer i's .shp, .shx and .dbf (an image layer's picture and world file) are now.
void StampLayerFiles(long i);

// What path's .shp, .shx and .dbf are now, in the order StampLayerFiles keeps them: taken before a
// shape layer is read, so that a write made while it was read is seen.
std::vector<FileStamp> ShapeSetStamps(const std::string& path);
// StampLayerFiles for a shape layer just read, whose files were beforeRead when the read began, with
// the digests of the bytes its readers took (reads): a file another program wrote meanwhile keeps its
// earlier stamp (so a save is refused) and the log says so; a file whose status alone changed keeps
// its earlier status time, so that the next save asks its content.
void StampLayerFilesReadSince(long i, const std::vector<FileStamp>& beforeRead, ReadWitnesses& reads);

// The first file of layer i's set that is no longer what it was when stamped, or "" when none is
// (or the layer was never stamped: a layer built in memory).
std::string ChangedLayerFile(long i);

// path when a loaded layer stamped the file a write of path changes and that file is there but no
// longer what the layer read, else "": the one check every writer of a set's files makes before it
// replaces one (a file removed since is written anew).
std::string ChangedStampedFile(const std::string& path);

// True when the file with this identity is one a loaded layer read (and stamped) as its own.
bool IsStampedFile(std::uint64_t device, std::uint64_t inode);

// This program has just written path (a save, a sort, a pack): every layer that stamped it takes
// its new state, so that its next save is not refused for the program's own write.
void RestampFile(const std::string& path);

} // namespace model
