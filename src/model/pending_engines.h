#pragma once
// Stand-ins for the shapefile and dBASE engines until they are part of the build: the names and
// signatures the layer lifecycle calls. Opening fails (nothing is read), saving and closing do
// nothing. This file and pending_engines.cpp go away once the engines are merged.
#include <string>

namespace model {

// 0: the last shape-file open or save succeeded; 1: it failed.
inline int ShpIOError = 0;
void OpenShapeLayer(long layer, const std::string& path);
void SaveShapeLayer(long layer, const std::string& path);
void CloseShapeFiles(long layer);

// 0 after a successful table open or create, 1 after a failure.
inline int DbfError = 0;
void OpenDbf(long i, const std::string& path);
void SaveDbf(long i);
void CloseDbf(long i);
void CreateDefaultDbf(long i, const std::string& path);
void CreateDrawingDbf(long i, const std::string& path);

} // namespace model
