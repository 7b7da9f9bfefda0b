#pragma once
// Stand-ins for the table operations until the dBASE engine is part of the build: the names and
// signatures the layer lifecycle calls. Opening and creating fail, saving and closing do nothing.
// Included through engine_links.h only while the engine is missing; this file and its .cpp go away
// once it is merged.
#include <string>

namespace model {

// 0 after a successful table open or create, 1 after a failure.
inline int DbfError = 0;
void OpenDbf(long i, const std::string& path);
void SaveDbf(long i);
void CloseDbf(long i);
void CreateDefaultDbf(long i, const std::string& path);
void CreateDrawingDbf(long i, const std::string& path);

} // namespace model
