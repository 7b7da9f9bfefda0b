#include "model/layer_set_save.h"

#include "model/dbf_deletion_flags.h"
#include "model/dbf_file.h"
#include "model/dbf_maintenance.h"
#include "model/file_services.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/prj_writer.h"
#include "model/shape_file_sets.h"
#include "model/shape_layer_files.h"
#include "model/shapefile_reader.h"
#include "platform/vb_runtime.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace model {

namespace {

// True when saving the shapes changes the deletion byte of a row: the table must go with them.
bool deletionFlagsChange(long i) {
    const LayerRecord& rec = LayerTable[i];
    const LayerDbfState& t = rec.Table;
    if (!t.TableLoaded || rec.Shape.WorkShapeType == ShapeTypeCode::RasterImage || t.RecordLength <= 0)
        return false;
    const long rows = std::min(t.RecordCount, rec.Shape.FeatureCount);
    const long perBlock = std::max<long>(1, (1 << 20) / t.RecordLength);
    std::vector<std::uint8_t> block;
    for (long first = 0; first < rows; first += perBlock) {
        const long count = std::min(perBlock, rows - first);
        // Rows that cannot be read here are left for the table writer to find.
        if (!readDbfRows(i, first, count, block)) return true;
        if (ApplyDeletionFlags(i, first, count, block.data())) return true;
    }
    return false;
}

// The shape state a failed save gives back.
struct ShapeSaveState {
    bool modified;
    bool edited;
    long savedCount;
};

void restoreShapes(long i, const ShapeSaveState& before) {
    LayerTable[i].Shape.ShapesModified = before.modified;
    LayerTable[i].Shape.GeometryEdited = before.edited;
    LayerTable[i].SavedCount = before.savedCount;
    layerListMarks().MarkLayerModified(i);
}

bool sameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::path(a).lexically_normal() == fs::path(b).lexically_normal()) return true;
    return FileExists(a) && FileExists(b) && fs::equivalent(a, b, ec) && !ec;
}

} // namespace

std::string SaveAsTarget(long i, const std::string& path, const std::string& ext) {
    const std::string found = findSiblingFile(path, ext);
    const std::string own = findSiblingFile(LayerTable[i].Path, ext);
    // Saving under the layer's own name rewrites its own files.
    if (ChangeFileExt(path, "") == ChangeFileExt(LayerTable[i].Path, "")) return found;
    if (!sameFile(found, own)) return found;
    // "X.SHP" gets "X.DBF": the new set's names follow the letter case of the name chosen.
    const std::string name = std::filesystem::path(path).filename().string();
    const std::string pathExt = name.find('.') == std::string::npos ? "" : name.substr(name.rfind('.') + 1);
    const bool upper =
        !pathExt.empty() && platform::upperAscii(pathExt) == pathExt && GetFileExt(path) != pathExt;
    return ChangeFileExt(path, upper ? platform::upperAscii(ext) : ext);
}

bool SaveLayerFileSet(long i, bool shapes, bool table, LayerSetWritten& written) {
    written = {};
    if (!IsLayerSlot(i)) return false;
    LayerRecord& rec = LayerTable[i];
    const std::string path = rec.Path;
    table = rec.Table.TableLoaded && (table || (shapes && deletionFlagsChange(i)));
    const bool prj = !rec.PendingPrj.empty();
    if (!shapes && !table && !prj) return true;
    // Records the .shp holds that could not be read would be lost in a .shp written anew.
    if (shapes) {
        if (const std::string unread = UnreadRecordsText(i); !unread.empty()) {
            LogMessage(" *** Layer " + rec.Name + " : " + unread + "; its shapes are not written *** ");
            return false;
        }
    }

    TemporaryFileSet set;
    if (!ReserveTemporaryFileSet(GetFileDir(path), set)) return false;
    const ShapeSaveState before{rec.Shape.ShapesModified, rec.Shape.GeometryEdited, rec.SavedCount};
    std::vector<FileReplacement> moves;
    bool ok = true;
    if (shapes) {
        SaveShapeLayer(i, set.shp);
        ok = ShpIOError == 0;
        moves.push_back({set.file("shp"), findSiblingFile(path, "shp")});
        moves.push_back({set.file("shx"), findSiblingFile(path, "shx")});
    }
    if (ok && table) {
        ok = writeTableTo(i, set.file("dbf"), true);
        moves.push_back({set.file("dbf"), dbfPathBeside(path)});
    }
    if (ok && prj) {
        ok = WritePrjFile(set.shp, rec.PendingPrj);
        moves.push_back({set.file("prj"), findSiblingFile(ChangeFileExt(path, "shp"), "prj")});
    }
    ok = ok && ReplaceFilesTogether(moves);
    set.discard();
    DeleteFileIfExists(set.file("prj"));
    if (!ok) {
        if (shapes) restoreShapes(i, before);
        return false;
    }
    if (shapes) {
        // An index of the old records would mislead every program that trusts it.
        RemoveSpatialIndexes(findSiblingFile(path, "shp"));
        written.shapes = true;
    }
    if (table) {
        dbfEditsSaved(i);
        written.table = true;
    }
    if (prj) {
        rec.PendingPrj.clear();
        written.prj = true;
    }
    return true;
}

bool SaveLayerFileSetAs(long i, const std::string& path) {
    if (!IsLayerSlot(i)) return false;
    LayerRecord& rec = LayerTable[i];
    TemporaryFileSet set;
    if (!ReserveTemporaryFileSet(GetFileDir(path), set)) return false;
    const ShapeSaveState before{rec.Shape.ShapesModified, rec.Shape.GeometryEdited, rec.SavedCount};
    std::vector<FileReplacement> moves;
    SaveShapeLayer(i, set.shp);
    bool ok = ShpIOError == 0;
    moves.push_back({set.file("shp"), SaveAsTarget(i, path, "shp")});
    moves.push_back({set.file("shx"), SaveAsTarget(i, path, "shx")});
    if (ok && rec.Table.TableLoaded) {
        SaveDbfAs(i, set.shp);
        ok = DbfError == 0;
        moves.push_back({set.file("dbf"), SaveAsTarget(i, path, "dbf")});
    }
    ok = ok && ReplaceFilesTogether(moves);
    set.discard();
    if (!ok) restoreShapes(i, before);
    return ok;
}

} // namespace model
