// Compiled only while the dBASE engine is missing (see pending_dbf_files.h).
#if !__has_include("model/dbf_file.h")
#include "model/pending_dbf_files.h"

namespace model {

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
#endif
