#pragma once
// Layers > Save Layer As and the command "SAVE LAYER ... AS ...": writes a layer under a new file
// name and reopens it from there. frmMap::SaveLayerAsFile forwards here. Qt-free.
#include <string>

namespace mainwindow {

// Writes layer i (1..LayerCount) to path (shapes and table; the picture and world file of an
// image layer) and reopens it from there in the same slot; CurrentDir moves to path's folder.
// Refused with " *** Save Layer As <path> has been canceled *** " while the layer is busy, and when
// path names the files of another loaded layer (their open files would be replaced under it). A
// write that fails logs " *** Save Layer As has been canceled *** " and leaves the layer bound to
// its old files.
void SaveLayerAsFile(long i, const std::string& path);

} // namespace mainwindow
