#include "model/dbf_layouts.h"

#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/path_services.h"

#include <vector>

namespace model {

namespace {

struct LayoutField {
    const char* name;
    const char* type;
    int length;
    int decimals;
    // The value of every new row; nullptr: the feature number.
    const char* value;
};

// Builds the table of layer i beside path with one row per feature, then opens it.
void createTable(long i, const std::string& path, const std::vector<LayoutField>& layout) {
    DbfError = 0;
    if (!IsLayerSlot(i)) {
        DbfError = 1;
        return;
    }
    InitDbfHeader(i);
    for (const LayoutField& f : layout)
        AddDbfField(i, f.name, f.type, f.length, f.decimals);
    WriteDbfHeader(i, path);
    bool ok = DbfError == 0;
    const long count = LayerTable[i].Shape.FeatureCount;
    for (long r = 1; ok && r <= count; ++r) {
        SetFieldValue(i, 0, " ");
        for (std::size_t k = 0; k < layout.size(); ++k)
            SetFieldValue(i, static_cast<int>(k) + 1, layout[k].value ? layout[k].value : std::to_string(r));
        ok = writeDbfRecordChecked(i, r - 1);
    }
    ok = ok && setDbfRecordCountChecked(i, count);
    if (!ok) {
        // Nothing was put in place: an old table beside path stays as it was.
        abandonNewTable(i);
        InitDbfHeader(i);
        DbfError = 1;
        return;
    }
    CloseDbf(i);
    if (DbfError != 0) return;
    OpenDbf(i, path);
}

// The tables made when a layer is opened are for a shapefile found without one. A table that is
// there but could not be read is the user's data (for a mask layout: its colours and label texts):
// it is reported and left alone, and the layer stays without a table. True when path has no table.
bool noTableBeside(const std::string& path) {
    const std::string existing = dbfPathBeside(path);
    if (!FileExists(existing)) return true;
    DbfError = 1;
    LogMessage(" *** Table " + GetFileTitle(existing) + " cannot be read, it is left as it is *** ");
    return false;
}

} // namespace

void CreateDefaultDbf(long i, const std::string& path) {
    if (!noTableBeside(path)) return;
    createTable(i, path, {{"ID", "C", 10, 0, nullptr}});
}

void CreateHgtPointDbf(long i, const std::string& path) {
    createTable(i, path,
                {{"ID", "C", 10, 0, nullptr},
                 {"LON_X", "N", 15, 9, "0"},
                 {"LAT_Y", "N", 15, 9, "0"},
                 {"Z_MTR", "N", 6, 0, "0"}});
}

void CreateTinDbf(long i, const std::string& path) {
    createTable(i, path, {{"ID", "C", 10, 0, nullptr}, {"AverageZ", "N", 13, 3, "0"}});
}

void CreateContourDbf(long i, const std::string& path) {
    createTable(i, path, {{"ID", "C", 10, 0, nullptr}, {"CONTOUR", "N", 13, 3, "0"}});
}

void CreateDxfDbf(long i, const std::string& path) {
    createTable(i, path,
                {{"ID", "C", 10, 0, nullptr},
                 {"Layer", "C", 20, 0, " "},
                 {"Entity", "C", 20, 0, " "},
                 {"Text", "C", 245, 0, " "}});
}

void CreateRectifyDbf(long i, const std::string& path) {
    createTable(i, path,
                {{"ID", "C", 10, 0, nullptr},
                 {"SRC_X", "N", 20, 13, "0"},
                 {"SRC_Y", "N", 20, 13, "0"},
                 {"DIS_X", "N", 20, 13, "0"},
                 {"DIS_Y", "N", 20, 13, "0"}});
}

void CreateDrawingDbf(long i, const std::string& path) {
    if (!noTableBeside(path)) return;
    createTable(i, path,
                {{"ID", "C", 10, 0, nullptr},
                 {"Shape", "C", 10, 0, "PolyLine"},
                 {"Visible", "L", 1, 0, "Y"},
                 {"ForeColor", "N", 20, 0, "0"},
                 {"FillColor", "N", 20, 0, "0"},
                 {"DrawMode", "N", 5, 0, "0"},
                 {"DrawStyle", "N", 5, 0, "0"},
                 {"DrawWidth", "N", 5, 0, "0"},
                 {"FillStyle", "N", 5, 0, "0"},
                 {"FName", "C", 50, 0, "Times New Roman"},
                 {"FBold", "L", 1, 0, "N"},
                 {"FItalic", "L", 1, 0, "N"},
                 {"FSize", "N", 5, 2, "10"},
                 {"FForceSize", "L", 1, 0, "N"},
                 {"SetFScale", "L", 1, 0, "N"},
                 {"FScale", "N", 20, 5, "0"},
                 {"LabelText", "C", 100, 0, "  "}});
}

void CreateGpsDbf(long i, const std::string& path) {
    createTable(i, path,
                {{"User", "C", 30, 9, " "},
                 {"GPSDate", "N", 20, 9, "0"},
                 {"PSW", "C", 30, 9, " "},
                 {"Lon", "N", 20, 9, "0"},
                 {"Lat", "N", 20, 9, "0"},
                 {"Accuracy", "N", 2, 0, "0"}});
}

} // namespace model
