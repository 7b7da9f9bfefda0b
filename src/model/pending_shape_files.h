#pragma once
// Stand-ins for the shape-layer file operations until the shapefile engine is part of the build:
// the names and signatures the layer lifecycle calls. Opening fails (nothing is read), saving fails,
// closing does nothing. Included through engine_links.h only while the engine is missing; this file
// and its .cpp go away once it is merged.
#include <string>

namespace model {

// 0: the last shape-file open or save succeeded; 1: it failed.
inline int ShpIOError = 0;
void OpenShapeLayer(long layer, const std::string& path);
void SaveShapeLayer(long layer, const std::string& path);
void CloseShapeFiles(long layer);

} // namespace model
