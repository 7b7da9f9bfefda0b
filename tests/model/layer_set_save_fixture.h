#pragma once
// The fixture of the tests of a layer's save on real files: copies of real layers in a temporary
// folder, the layer added, the log, checksums of the folder, a child process to kill, and what GDAL
// and pyshp read of the result.
#include "../support/ogr_features.h"
#include "lifecycle_fixture.h"

#include "../support/full_disk.h"
#include "model/binary_io.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/file_replacement.h"
#include "model/geometry_edit.h"
#include "model/layer_set_save.h"
#include "model/path_services.h"
#include "model/save_failure.h"
#include "model/shape_file_sets.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace model;
using testing_support::runCommand;
namespace fs = std::filesystem;

namespace layer_set_save_test {

// Every file of a folder with its SHA-256, but the filler of a full disk, the work files ("qvx….tmp"),
// and the table's edit copy (a scratch file of its own, "qvx….edt", whose bytes are not the layer's).
inline std::map<std::string, std::string> checksums(const fs::path& folder) {
    std::map<std::string, std::string> sums;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename() != "filler.bin" && e.path().extension() != ".tmp" &&
            e.path().extension() != ".edt")
            sums[e.path().filename().string()] =
                runCommand("sha256sum '" + e.path().string() + "' | cut -c1-64");
    return sums;
}

// chattr +i on a file or folder for the scope (root may write anywhere else; not on a tmpfs).
class Immutable {
public:
    explicit Immutable(const std::string& path) : path_(path) {
        int code = 0;
        runCommand("chattr +i '" + path_ + "' 2>&1", &code);
        ok_ = code == 0;
    }
    ~Immutable() { runCommand("chattr -i '" + path_ + "' 2>&1"); }
    bool ok() const { return ok_; }

private:
    std::string path_;
    bool ok_ = false;
};

// Runs body in a child process and returns how it ended (waitpid status).
inline int inChild(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

} // namespace layer_set_save_test

using namespace layer_set_save_test;

class LayerSetSaveTest : public layer_test::FileLifecycleFixture {
protected:
    // A new feature with its row: a save writes .shp, .shx and .dbf.
    void editShapesAndTable(long l) { addPointFeature(l, 6.5, 46.5, "Added"); }
    // What GDAL and pyshp read of naturalearth_cities after editShapesAndTable.
    void expectAdded() {
        EXPECT_EQ(ogrFeatures(), 244);
        EXPECT_EQ(pyshp("len(r.records()), r.record(243)[0]"), "244 Added\n");
    }
    // The names in folder that a save works under ("qvx…"), but the edit copies of open tables:
    // none may be left after a save ends.
    std::vector<std::string> workFiles(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) {
            bool editCopy = false;
            for (long k = 1; k <= LayerCount; ++k)
                editCopy = editCopy ||
                           (LayerTable[k].Table.EditCopyOpen &&
                            fs::path(LayerTable[k].Table.EditCopyPath).filename() == e.path().filename());
            if (e.path().filename().string().rfind("qvx", 0) == 0 && !editCopy)
                names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    bool logged(const std::string& part) const {
        return std::any_of(log().begin(), log().end(),
                           [&](const std::string& m) { return m.find(part) != std::string::npos; });
    }
    // Closes every layer and opens shp again, as the next run of the program would.
    long reopen() {
        CloseAllLayers();
        ClearLayerTable();
        InitLayerModule();
        lhost.messages.clear();
        AddLayerFromFile(shp);
        EXPECT_EQ(LayerLoadResult, 0) << shp;
        return LayerCount;
    }
    // The set tests/data/shp/<set>/<set>.* copied into folder and added as a layer.
    long addCopy(const std::string& set, const fs::path& folder) {
        for (const auto& e : fs::directory_iterator(testing_support::testDataDir() / "shp" / set))
            fs::copy_file(e.path(), folder / e.path().filename(), fs::copy_options::overwrite_existing);
        shp = (folder / (set + ".shp")).string();
        AddLayerFromFile(shp);
        EXPECT_EQ(LayerLoadResult, 0) << shp;
        return LayerCount;
    }
    // What ADD FEATURE does: a new point feature with its blank row, named in field 1.
    void addPointFeature(long l, double x, double y, const std::string& name) {
        AddNewFeature(l);
        const long n = LayerTable[l].Shape.FeatureCount;
        AddPart(l, n);
        AppendBlankRecord(l, n - 1);
        AppendVertex(l, n, 0, x, y, 0, 0);
        LayerTable[l].Shape.ShapesModified = true;
        ReadDbfRecord(l, n - 1);
        SetFieldValue(l, 1, name);
        CommitDbfRecord(l, n - 1);
    }
    std::string pyshp(const std::string& expression) const {
        return runCommand("/usr/bin/python3 -c \"import shapefile; r = shapefile.Reader('" + shp +
                          "', encoding='latin-1'); print(" + expression + ")\" 2>&1");
    }
    long ogrFeatures() const {
        return testing_support::countOgrFeatures(runCommand("ogrinfo -al -q '" + shp + "' 2>/dev/null"));
    }
    std::string shp;
};
