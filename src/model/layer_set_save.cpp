#include "model/layer_set_save.h"

#include "model/dbf_deletion_flags.h"
#include "model/dbf_file.h"
#include "model/dbf_maintenance.h"
#include "model/file_replacement.h"
#include "model/file_services.h"
#include "model/held_folder.h"
#include "model/image_placement.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/private_work_folder.h"
#include "model/prj_writer.h"
#include "model/save_failure.h"
#include "model/set_lock.h"
#include "model/set_stamps.h"
#include "model/shape_file_sets.h"
#include "model/shape_layer_files.h"
#include "model/shapefile_reader.h"
#include "model/tiff_reader.h"
#include "model/world_file.h"
#include "platform/vb_runtime.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace model {

namespace {

// True when saving the shapes changes the deletion byte of a row: the table must go with them.
bool deletionFlagsChange(long i) {
    const LayerRecord& rec = LayerTable[i];
    const LayerDbfState& t = rec.Table;
    if (!t.TableLoaded || rec.Shape.WorkShapeType == ShapeTypeCode::RasterImage || t.RecordLength <= 0)
        return false;
    bool change = false;
    const bool read = readDbfDeletionBytes(
        i, std::min(t.RecordCount, rec.Shape.FeatureCount),
        [i, &change](long first, long count, const std::uint8_t* flags) {
            for (long r = 0; r < count && !change; ++r)
                change = static_cast<std::uint8_t>(
                             DeletionByteOf(i, first + r + 1, static_cast<char>(flags[r]))) != flags[r];
            return !change;
        },
        // A row kept as read keeps its byte: only rows deleted or made live here
        // can change.
        [&rec](long row) {
            return rec.Shape.Features[static_cast<std::size_t>(row + 1)].Row != RowDeletion::AsRead;
        });
    // Rows that cannot be read here are left for the table writer to find.
    return change || !read;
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

// True when both files exist and hold the same bytes.
bool sameBytes(const std::string& a, const std::string& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    if (!x || !y) return false;
    std::vector<char> p(1 << 16), q(1 << 16);
    while (x && y) {
        x.read(p.data(), static_cast<std::streamsize>(p.size()));
        y.read(q.data(), static_cast<std::streamsize>(q.size()));
        if (x.gcount() != y.gcount() || !std::equal(p.begin(), p.begin() + x.gcount(), q.begin()))
            return false;
    }
    return !x && !y;
}

bool sameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::path(a).lexically_normal() == fs::path(b).lexically_normal()) return true;
    return FileExists(a) && FileExists(b) && fs::equivalent(a, b, ec) && !ec;
}

// Image layer i's picture encoded as newPicture, a file of a temporary set, to replace target.
bool writePicture(long i, const std::string& newPicture, const std::string& target,
                  std::vector<FileReplacement>& moves) {
    moves.push_back({newPicture, target});
    const PrivateWorkFolder work(newPicture);
    const std::string fresh = work.file("picture." + GetFileExt(newPicture));
    if (fresh.empty()) return false;
    const bool ok = imagePictures().saveImageLayerPicture(i, fresh) && FileExists(fresh);
    if (!ok) {
        NoteSaveFailure("The picture " + GetFileTitle(target) + " could not be encoded");
        return false;
    }
    // The mode of a created file, as BinaryWriter gives (the encoders' own vary).
    GiveNewFileMode(fresh);
    return PlaceWorkFile(fresh, newPicture);
}

// The picture file source copied byte for byte as newPicture, a file of a temporary set, to
// replace target.
bool copyPicture(const std::string& source, const std::string& newPicture, const std::string& target,
                 std::vector<FileReplacement>& moves) {
    moves.push_back({newPicture, target});
    const PrivateWorkFolder work(newPicture);
    const std::string fresh = work.file("picture." + GetFileExt(newPicture));
    if (fresh.empty()) return false;
    // Read where the layer's open found it, written only into the new file of the work folder, which
    // takes the picture's mode as a copy does.
    const int out = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = out >= 0 && CopyFileInto(source, out);
    const int error = errno;
    if (out >= 0) ok = ::close(out) == 0 && ok;
    if (!ok) {
        NoteSaveFailure("The picture " + GetFileTitle(source) +
                        " could not be copied: " + std::strerror(error));
        return false;
    }
    return PlaceWorkFile(fresh, newPicture);
}

// The world file of newPicture, to replace the world file of target (in whatever name it has).
bool writeWorldFile(long i, const std::string& newPicture, const std::string& target,
                    std::vector<FileReplacement>& moves) {
    const bool ok = SaveImageWorldFile(i, newPicture);
    if (!ok) NoteSaveFailure("The world file of " + GetFileTitle(target) + " could not be written");
    const std::string existing = findWorldFile(target);
    moves.push_back(
        {GetWorldFilePath(newPicture), FileExists(existing) ? existing : GetWorldFilePath(target)});
    return ok;
}

// The files of path's set, whose locks its writers take (set_lock.h): an image and its world file, or
// a shape set's .shp, .shx and .dbf.
std::vector<std::string> setFiles(const std::string& path) {
    std::vector<std::string> files{path, findWorldFile(path)};
    for (const char* ext : {"shp", "shx", "dbf"})
        files.push_back(findSiblingFile(path, ext));
    return files;
}

// False, with the reason noted, when a file of layer i's set is no longer the one it read: another
// program (or another process of this one) saved the set since, and a save would mix its files
// with this layer's.
bool setUnchangedSinceRead(long i) {
    const std::string changed = ChangedLayerFile(i);
    if (changed.empty()) return true;
    NoteSaveFailure("The file " + changed +
                    " was changed by another program since it was opened; nothing was written (open the "
                    "layer again to see what it holds now)");
    return false;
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

bool ImagePlacementStored(long i) {
    if (!IsLayerSlot(i)) return false;
    const LayerRecord& rec = LayerTable[i];
    const ShpFileHeader& h = rec.Shape.ShpHeader;
    double left = 0, top = 0, right = 0, bottom = 0;
    bool found = false;
    if (FileExists(findWorldFile(rec.Path))) {
        ReadWorldFile(rec.Path, left, top, right, bottom, rec.Image.WidthPx,
                      static_cast<double>(rec.Image.HeightPx), found);
    } else if (GetFileExt(rec.Path) == "tif") {
        ReadTiffInfo(rec.Path);
        found = TiffReadFailed == 0 && TiffInfo.HasTiePoint;
        left = TiffInfo.TiePoint[3];
        top = TiffInfo.TiePoint[4];
        right = left + static_cast<double>(TiffInfo.ImageWidth) * TiffInfo.PixelScale[0];
        bottom = top - static_cast<double>(TiffInfo.ImageLength) * TiffInfo.PixelScale[1];
    }
    if (!found || rec.Image.WidthPx <= 0) return false;
    // A millionth of a pixel: the rounding of a world file's thirteen decimals, not a placement.
    const double tolerance = 1e-6 * std::fabs(h.Xmax - h.Xmin) / static_cast<double>(rec.Image.WidthPx);
    return std::fabs(left - h.Xmin) <= tolerance && std::fabs(right - h.Xmax) <= tolerance &&
           std::fabs(top - h.Ymax) <= tolerance && std::fabs(bottom - h.Ymin) <= tolerance;
}

bool SaveLayerFileSet(long i, const LayerSetParts& parts, LayerSetWritten& written) {
    written = {};
    if (!IsLayerSlot(i)) return false;
    LayerRecord& rec = LayerTable[i];
    const std::string path = rec.Path;
    bool shapes = parts.shapes;
    bool table = rec.Table.TableLoaded && (parts.table || (shapes && deletionFlagsChange(i)));
    const bool prj = !rec.PendingPrj.empty();
    const bool image = rec.Shape.WorkShapeType == ShapeTypeCode::RasterImage;
    const bool picture = image && parts.picture;
    const bool world = image && parts.worldFile;
    if (!shapes && !table && !prj && !picture && !world) return true;
    // An image opened from a folder this user cannot write has nothing of its set to write there.
    if (image && !rec.Image.FootprintElsewhere.empty()) {
        NoteSaveFailure("The folder of " + GetFileTitle(path) +
                        " cannot be written (its control points are kept in " + rec.Image.FootprintElsewhere +
                        "): save the image with Save As to a folder you may write");
        return false;
    }
    // Written in the folder the layer's open read, whatever its name leads to now.
    const FolderScope inFolder(rec.Folder);
    SetLocks locks(setFiles(path));
    if (!locks.held() || !setUnchangedSinceRead(i)) return false;
    // Records the .shp holds that could not be read would be lost in a .shp written anew.
    if (shapes && !ShapesMayBeWritten(i)) return false;

    TemporaryFileSet set;
    if (!ReserveTemporaryFileSet(GetFileDir(path), set)) return false;
    const ShapeSaveState before{rec.Shape.ShapesModified, rec.Shape.GeometryEdited, rec.SavedCount};
    // The picture keeps the extension that chooses its encoder; its world file is named after it.
    const std::string newPicture = set.file(GetFileExt(path).c_str());
    std::vector<FileReplacement> moves;
    bool ok = true;
    if (picture) ok = writePicture(i, newPicture, path, moves);
    if (ok && world) ok = writeWorldFile(i, newPicture, path, moves);
    if (ok && shapes) {
        SaveShapeLayer(i, set.shp);
        ok = ShpIOError == 0;
        // Shapes written exactly as the files hold them change nothing on disk, and their
        // spatial indexes still fit.
        if (ok && sameBytes(set.shp, findSiblingFile(path, "shp")) &&
            sameBytes(set.file("shx"), findSiblingFile(path, "shx")))
            shapes = false;
        if (shapes) {
            moves.push_back({set.file("shp"), findSiblingFile(path, "shp")});
            moves.push_back({set.file("shx"), findSiblingFile(path, "shx")});
        }
    }
    // A table whose edits came back to what it holds (a value typed and typed back) is not put in
    // place either; its edits are still saved.
    bool tableEdited = table;
    if (ok && table) {
        ok = writeTableTo(i, set.file("dbf"), true);
        if (ok && sameBytes(set.file("dbf"), dbfPathBeside(path)))
            table = false;
        else
            moves.push_back({set.file("dbf"), dbfPathBeside(path)});
    }
    if (ok && prj) {
        ok = WritePrjFile(set.shp, rec.PendingPrj);
        moves.push_back({set.file("prj"), findSiblingFile(ChangeFileExt(path, "shp"), "prj")});
    }
    // An index of the old records goes before the new records stand: a save killed after its
    // commit must not leave one beside them (an index is only a help, which any reader does without).
    ok = ok && ReplaceFilesTogether(moves, shapes ? findSiblingFile(path, "shp") : "");
    set.discard();
    for (const std::string& side : {set.file("prj"), newPicture, GetWorldFilePath(newPicture)})
        DeleteFileIfExists(side);
    if (!ok) {
        if (parts.shapes) restoreShapes(i, before);
        return false;
    }
    // Shapes that came out byte for byte as the files hold them were not put in place: nothing of
    // them was written.
    if (shapes) {
        // An index of the old records would mislead every program that trusts it.
        RemoveSpatialIndexes(findSiblingFile(path, "shp"));
        written.shapes = true;
    }
    if (tableEdited) dbfEditsSaved(i);
    if (table) RemoveAttributeIndexes(dbfPathBeside(path));
    written.table = table;
    if (prj) {
        rec.PendingPrj.clear();
        written.prj = true;
    }
    if (picture) {
        rec.Image.PictureModified = false;
        written.picture = true;
    }
    written.worldFile = world;
    return true;
}

bool SaveImageLayerFilesAs(long i, const std::string& path, std::string& written) {
    const std::string ext = GetFileExt(path);
    written =
        ext == "gif" || ext == "jpg" || ext == "png" || ext == "tif" ? path : ChangeFileExt(path, "bmp");
    if (!IsLayerSlot(i)) return false;
    const LayerRecord& rec = LayerTable[i];
    // An unchanged picture saved in its own format is its file, byte for byte: depth, colour table,
    // tags and compression stay. Anything else is encoded as 24-bit colour, which the picture must
    // be able to take without loss.
    const bool copy = !rec.Image.PictureModified && GetFileExt(written) == GetFileExt(rec.Path);
    // The copy is of the file: one another program replaced since it was opened is not this layer's.
    if (copy && !setUnchangedSinceRead(i)) return false;
    if (!copy) {
        const std::string refusal = imagePictures().pictureFileRefusesChange(rec.Path);
        if (!refusal.empty()) {
            NoteSaveFailure(refusal);
            return false;
        }
    }
    const FolderScope own(rec.Folder);
    const FolderScope inFolder(HeldFolder::OfFile(written));
    TemporaryFileSet set;
    if (!ReserveTemporaryFileSet(GetFileDir(written), set)) return false;
    // The picture keeps the extension that chooses its encoder; its world file is named after it.
    const std::string newPicture = set.file(GetFileExt(written).c_str());
    std::vector<FileReplacement> moves;
    const bool pictureOk = copy ? copyPicture(rec.Path, newPicture, written, moves)
                                : writePicture(i, newPicture, written, moves);
    const bool ok = pictureOk && writeWorldFile(i, newPicture, written, moves) && ReplaceFilesTogether(moves);
    set.discard();
    for (const std::string& side : {newPicture, GetWorldFilePath(newPicture)})
        DeleteFileIfExists(side);
    return ok;
}

bool SaveLayerFileSetAs(long i, const std::string& path) {
    if (!IsLayerSlot(i)) return false;
    LayerRecord& rec = LayerTable[i];
    // The new set is made of the layer's records and of the rows its table holds: a table another
    // program replaced since would put its rows under these shapes.
    // Records the .shp holds that could not be read would become null shapes in the copy.
    if (!ShapesMayBeWritten(i)) return false;
    // The layer's own folder is the one its open read; the new set's is opened once, here.
    const FolderScope own(rec.Folder);
    const FolderScope inFolder(HeldFolder::OfFile(path));
    SetLocks locks(setFiles(rec.Path));
    if (!locks.held() || !setUnchangedSinceRead(i)) return false;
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
    ok = ok && ReplaceFilesTogether(moves, SaveAsTarget(i, path, "shp"));
    set.discard();
    if (!ok) restoreShapes(i, before);
    // An index beside the written .shp (the layer's own, or a replaced set's) describes other records.
    if (ok) {
        RemoveSpatialIndexes(SaveAsTarget(i, path, "shp"));
        RemoveAttributeIndexes(SaveAsTarget(i, path, "dbf"));
    }
    return ok;
}

} // namespace model
