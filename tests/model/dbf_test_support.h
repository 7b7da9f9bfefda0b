#pragma once
// Shared by the table suites: a fixture with a clean layer table and table module, a recording
// host, layers with point features, and the independent readers (pyshp, dbfdump, ogrinfo).
#include "../support/test_support.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace dbftest {

struct RecordingHost : public model::UserMessages,
                       public model::LayerListMarks,
                       public model::ImagePictures,
                       public model::MapStateHooks,
                       public model::WindowHooks {
    std::vector<std::string> log;
    void logMessage(const std::string& m) override { log.push_back(m); }
    int count(const std::string& part) const {
        int n = 0;
        for (const auto& l : log)
            n += l.find(part) != std::string::npos;
        return n;
    }
};

class DbfFixture : public ::testing::Test {
protected:
    void SetUp() override {
        model::InstallModelHostRoles(&host);
        model::ClearDbfModule();
        model::ClearFileServices();
        model::ClearLayerTable();
        model::InitSelBitMasks();
        model::LayerCount = 4;
        model::ResizeLayerTable();
        for (long i = model::FirstTempLayer; i <= model::LayerCount; ++i)
            model::ClearLayerRecord(i);
    }
    void TearDown() override {
        model::ClearDbfModule();
        model::ClearModelHost();
    }

    // Layer i: a loaded point layer at dir/name.shp with n features (feature f at (f, f)).
    std::string makePointLayer(long i, const std::string& name, long n) {
        model::LayerRecord& r = model::LayerTable[i];
        r.Path = dir.file(name + ".shp");
        r.Name = name + ".shp";
        r.LoadState = model::LayerShapeLoaded;
        r.Visible = true;
        r.Shape.WorkShapeType = model::ShapeTypeCode::Point;
        r.Shape.FeatureCount = 0;
        model::AllocFeatures(i, n);
        for (long f = 1; f <= n; ++f) {
            model::AddNewFeature(i);
            model::AddPart(i, f);
            model::AppendVertex(i, f, 0, double(f), double(f), 0, 0);
        }
        return r.Path;
    }

    // Reads row r of layer i and returns the trimmed text of field k.
    static std::string cell(long i, long r, int k) {
        model::ReadDbfRecord(i, r);
        std::string s = model::GetDbfFieldText(i, k);
        auto b = s.find_first_not_of(' ');
        return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
    }

    RecordingHost host;
    testing_support::TempDir dir;
};

// The table as python3-pyshp reads it: "F name type size deci" per field, then per row "R n" (or
// "R n deleted") and one "V kind payload" per value: S hex-of-latin1-text, N number, None, D
// yyyy-mm-dd, B True/False. Exits non-zero when pyshp refuses the file ("ERR" and the message).
inline const char* kPyshpDump = R"PY(
import sys, shapefile, binascii, datetime
r = shapefile.Reader(dbf=open(sys.argv[1], 'rb'), encoding='latin1')
for f in r.fields[1:]:
    print('F', f[0], f[1], f[2], f[3])
for n in range(r.numRecords):
    rec = r.record(n)
    if rec is None:
        print('R', n, 'deleted'); continue
    print('R', n)
    for v in rec:
        if v is None: print('V None')
        elif isinstance(v, bool): print('V B', v)
        elif isinstance(v, (int, float)): print('V N', repr(float(v)))
        elif isinstance(v, datetime.date): print('V D', v.isoformat())
        else: print('V S', binascii.hexlify(v.encode('latin1')).decode())
)PY";

// Runs kPyshpDump on a table; the lines of its output.
inline std::vector<std::string> pyshpDump(const testing_support::TempDir& dir, const std::string& dbf,
                                          int* exit) {
    const std::string script = dir.file("pyshp_dump.py");
    testing_support::writeFileText(script, kPyshpDump);
    std::string out =
        testing_support::runCommand("/usr/bin/python3 '" + script + "' '" + dbf + "' 2>&1", exit);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

inline std::string hexOf(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

} // namespace dbftest
