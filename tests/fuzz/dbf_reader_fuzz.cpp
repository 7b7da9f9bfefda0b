// Fuzz harness for the dBASE reader (README.md here). Input: the bytes of a .dbf. Each input is
// opened as a layer's table; every row it holds is read and every field of it taken as text.
#include "fuzz_support.h"

#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/file_services.h"
#include "model/layer_table.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::makeFolder("dbf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace model;
    const std::string path = fuzz_support::folder() + "/f.dbf";
    fuzz_support::writeFile(path, data, size);
    ClearDbfModule();
    ClearFileServices();
    ClearLayerTable();
    LayerCount = 1;
    ResizeLayerTable();
    ClearLayerRecord(1);
    OpenDbf(1, path);
    if (DbfError == 0) {
        const LayerDbfState& t = LayerTable[1].Table;
        for (long r = 0; r < t.RecordCount; ++r) {
            ReadDbfRecord(1, r);
            for (int k = 0; k <= t.FieldCount; ++k)
                (void)GetDbfFieldText(1, k);
        }
        for (int k = 1; k <= t.FieldCount; ++k)
            (void)GetFieldName(1, k);
    }
    CloseDbf(1);
    ClearLayerRecord(1);
    ClearDbfModule();
    return 0;
}
