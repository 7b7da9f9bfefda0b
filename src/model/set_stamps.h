#pragma once
// What a layer's files were when it was read, so that a save never writes beside files that another
// program (or another process of this one) replaced or rewrote since: a set whose files changed is
// refused with the reason, and the user opens it again to see what it holds now.
#include <string>

namespace model {

// Records what layer i's .shp, .shx and .dbf (an image layer's picture and world file) are now.
void StampLayerFiles(long i);

// The first file of layer i's set that is no longer what it was when stamped, or "" when none is
// (or the layer was never stamped: a layer built in memory).
std::string ChangedLayerFile(long i);

// This program has just written path (a save, a sort, a pack): every layer that stamped it takes
// its new state, so that its next save is not refused for the program's own write.
void RestampFile(const std::string& path);

} // namespace model
