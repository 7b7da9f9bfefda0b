// Compiled only while the shapefile engine is missing (see pending_shape_files.h).
#if !__has_include("model/shape_layer_files.h")
#include "model/pending_shape_files.h"

namespace model {

void OpenShapeLayer(long, const std::string&) {
    ShpIOError = 1;
}
void SaveShapeLayer(long, const std::string&) {
    ShpIOError = 1;
}
void CloseShapeFiles(long) {}

} // namespace model
#endif
