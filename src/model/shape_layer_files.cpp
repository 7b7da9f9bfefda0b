#include "model/shape_layer_files.h"

#include "model/file_services.h"
#include "model/held_folder.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/selection_bits.h"
#include "model/shape_file_sets.h"
#include "model/shapefile_reader.h"
#include "model/shapefile_writer.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>

namespace model {

long RegisterShapeFile() {
    FileNumber number = FileNumber::take();
    const long num = number.number();
    auto entry = std::make_unique<OpenShapeFile>();
    entry->Number = std::move(number);
    OpenShapeFiles[num] = std::move(entry);
    return num;
}

OpenShapeFile* ShapeFileEntry(long fileNum) {
    auto it = OpenShapeFiles.find(fileNum);
    return it == OpenShapeFiles.end() ? nullptr : it->second.get();
}

bool ReleaseShapeFile(long fileNum) {
    auto it = OpenShapeFiles.find(fileNum);
    if (it == OpenShapeFiles.end()) return true;
    OpenShapeFile& e = *it->second;
    bool ok = true;
    if (e.Writing) {
        if (e.NewFile)
            e.Writer.abandon();
        else if (e.Writer.isOpen())
            ok = e.Writer.commit();
    }
    e.Reader.close();
    OpenShapeFiles.erase(it);
    return ok;
}

void ClearShapeLayerFiles() {
    while (!OpenShapeFiles.empty())
        ReleaseShapeFile(OpenShapeFiles.begin()->first);
    ShpIOError = 0;
    ShapeReadBytesPerThread = DefaultShapeReadBytesPerThread;
}

void CloseShapeFiles(long layer) {
    if (!IsLayerSlot(layer)) return;
    LayerShpState& s = LayerTable[layer].Shape;
    if (s.ShpOpen) {
        ReleaseShapeFile(s.ShpFileNum);
        s.ShpOpen = false;
    }
    if (s.ShxOpen) {
        ReleaseShapeFile(s.ShxFileNum);
        s.ShxOpen = false;
    }
}

namespace {

// Puts the new .shp (and the new .shx when withIndex) in place of the old ones, both or neither.
// The old .shx is kept under a second name until the .shp has been replaced, so that a failure
// between the two renames can put it back.
bool commitNewFiles(LayerShpState& s, bool withIndex) {
    OpenShapeFile* shp = s.ShpOpen ? ShapeFileEntry(s.ShpFileNum) : nullptr;
    OpenShapeFile* shx = s.ShxOpen ? ShapeFileEntry(s.ShxFileNum) : nullptr;
    if (!shp || !shp->NewFile || shp->Writer.failed()) return false;
    if (!withIndex) return shp->Writer.commit();
    if (!shx || !shx->NewFile || shx->Writer.failed()) return false;

    // In the folder the layer's open holds, where one is held (held_folder.h).
    std::string backup;
    if (FileExists(shx->Target)) {
        std::string candidate = shx->Writer.tempPath() + ".old";
        if (LinkIn(shx->Target, candidate) == 0) backup = candidate;
    }
    if (!shx->Writer.commit()) {
        if (!backup.empty()) (void)UnlinkIn(backup);
        return false;
    }
    if (!shp->Writer.commit()) {
        // The old .shp stands: give it back its own index, or none (it is then read without one).
        if (!backup.empty())
            (void)RenameIn(backup, shx->Target);
        else
            (void)UnlinkIn(shx->Target);
        return false;
    }
    if (!backup.empty()) (void)UnlinkIn(backup);
    return true;
}

// from: the features written as records 1..FeatureCount in place of the layer's own.
void saveShapeLayer(long layer, const std::string& path, bool packed,
                    const std::function<const ShpFeature*(long)>* from = nullptr) {
    if (!IsLayerSlot(layer) || LayerTable[layer].LoadState == LayerNotLoaded) {
        ShpIOError = 1;
        return;
    }
    ShpIOError = 0;
    LayerRecord& rec = LayerTable[layer];
    LayerShpState& s = rec.Shape;
    // What a failed save must leave as it was.
    const bool wasModified = s.ShapesModified, wasEdited = s.GeometryEdited;
    const std::vector<std::uint8_t> selection = packed ? rec.SelBits : std::vector<std::uint8_t>{};
    const bool projectModified = ProjectModified;
    bool ok = false;
    try {
        OpenShxForWrite(layer, path);
        OpenShpForWrite(layer, path);
        bool written = true;
        if (packed)
            WriteUndeletedShapes(layer);
        else if (from)
            written = WriteShapesFrom(layer, *from);
        else
            WriteAllShapes(layer);
        ok = written && commitNewFiles(s, !packed);
    } catch (const std::exception&) {
        ok = false;
    }
    CloseShapeFiles(layer);
    if (!ok) {
        s.ShapesModified = wasModified;
        s.GeometryEdited = wasEdited;
        if (packed) {
            rec.SelBits = selection;
            ProjectModified = projectModified;
        }
        ShpIOError = 1;
        return;
    }
    rec.SavedCount = s.FeatureCount;
    // An index of the old records would mislead every program that trusts it.
    RemoveSpatialIndexes(findSiblingFile(path, "shp"));
    // The packed file's index would still count every feature: the caller reopens the packed
    // .shp without it and saves it normally, which writes a new one.
    if (packed) DeleteFileIfExists(findSiblingFile(path, "shx"));
}

} // namespace

void OpenShapeLayer(long layer, const std::string& path) {
    ShpIOError = 0;
    if (!IsLayerSlot(layer)) {
        ShpIOError = 1;
        return;
    }
    LayerRecord& rec = LayerTable[layer];
    LayerShpState& s = rec.Shape;
    const long countBefore = s.FeatureCount;
    // A new .shp that CreateShapeFile left open is finished before the slot is read anew.
    CloseShapeFiles(layer);
    try {
        OpenShxFile(layer, path);
        OpenShpFile(layer, path);
        if (!s.ShpOpen) {
            CloseShapeFiles(layer);
            // The features are untouched, so their count must stay theirs.
            s.FeatureCount = countBefore;
            ShpIOError = 1;
            return;
        }
        ReadAllShapes(layer);
        rec.Path = path;
        rec.SavedCount = s.FeatureCount;
        ResizeSelectionBits(rec.SelBits, s.FeatureCount);
        CloseShapeFiles(layer);
    } catch (const std::exception&) {
        CloseShapeFiles(layer);
        if (ShpOpenFailure.empty()) ShpOpenFailure = "its .shp could not be read";
        // The features read so far stay; the count never claims slots the array does not have.
        const long slots = static_cast<long>(s.Features.size()) - 1;
        if (s.FeatureCount > slots) s.FeatureCount = slots > 0 ? slots : 0;
        ShpIOError = 1;
    }
}

void SaveShapeLayer(long layer, const std::string& path) {
    saveShapeLayer(layer, path, false);
}

void SaveShapeLayerPacked(long layer, const std::string& path) {
    saveShapeLayer(layer, path, true);
}

void SaveShapeLayerFrom(long layer, const std::string& path,
                        const std::function<const ShpFeature*(long)>& feature) {
    saveShapeLayer(layer, path, false, &feature);
}

} // namespace model
