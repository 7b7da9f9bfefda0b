/*
 * Defines the layer and table file calls without touching any file: opens, creates and the shape
 * save only set their error flag to 1.
 */
#include "model/pending_engines.h"

namespace model {

void OpenShapeLayer(long, const std::string&) {
    ShpIOError = 1;
}
void SaveShapeLayer(long, const std::string&) {
    ShpIOError = 1;
}
void CloseShapeFiles(long) {}
void OpenDbf(long, const std::string&) {
    DbfError = 1;
}
void SaveDbf(long) {}
void CloseDbf(long) {}
void CreateDefaultDbf(long, const std::string&) {
    DbfError = 1;
}
void CreateDrawingDbf(long, const std::string&) {
    DbfError = 1;
}

} // namespace model
