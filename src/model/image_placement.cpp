#include "model/image_placement.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/dbf_layouts.h"
#include "model/extents.h"
#include "model/file_services.h"
#include "model/image_footprint.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/number_services.h"
#include "model/path_services.h"
#include "model/save_failure.h"
#include "model/shape_file_sets.h"
#include "model/shape_layer_files.h"
#include "model/shapefile_writer.h"
#include "model/tiff_reader.h"
#include "model/world_file.h"
#include "platform/vb_runtime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace model {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The stored placement is a real one: read from a world file or GeoTIFF tags (or rewritten by a
// coordinate conversion), not the zeros an image without any placement keeps.
bool hasStoredPlacement(const LayerImageState& img) {
    return img.HasWorldFile && std::isfinite(img.StoredLeft) && std::isfinite(img.StoredTop) &&
           std::isfinite(img.StoredRight) && std::isfinite(img.StoredBottom) &&
           img.StoredRight > img.StoredLeft && img.StoredTop > img.StoredBottom;
}

// The table beside an image is its own when it has the control-point layout.
bool isControlPointTable(long layer) {
    const LayerDbfState& t = LayerTable[layer].Table;
    static const char* const names[] = {"ID", "SRC_X", "SRC_Y", "DIS_X", "DIS_Y"};
    if (t.FieldCount < 5 || static_cast<int>(t.Fields.size()) <= 5) return false;
    for (int k = 1; k <= 5; ++k) {
        std::string name = t.Fields[static_cast<std::size_t>(k)].FieldName;
        name = name.substr(0, name.find('\0'));
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        if (lower(name) != lower(names[k - 1])) return false;
    }
    return true;
}

// The folder of a path ("." for a bare name).
std::string folderOf(const std::string& path) {
    const std::string dir = GetFileDir(path);
    return dir.empty() ? "." : dir;
}

// This user's folder for the control-point files of the image at path: under $XDG_STATE_HOME (else
// ~/.local/state), vexil/image-control-points/<FNV-1a hash of the image's full path>, made 0700. ""
// when there is no home to put it in or it cannot be made.
std::string privateFootprintFolder(const std::string& path) {
    namespace fs = std::filesystem;
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        base = state;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        base = std::string(home) + "/.local/state";
    if (base.empty()) return "";
    std::error_code ec;
    const std::string full = fs::absolute(path, ec).lexically_normal().string();
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : full)
        hash = (hash ^ c) * 1099511628211ULL;
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    const fs::path folder = fs::path(base) / "vexil" / "image-control-points" / name;
    fs::create_directories(folder, ec);
    if (ec) return "";
    for (const fs::path& own : {folder.parent_path().parent_path(), folder.parent_path(), folder})
        fs::permissions(own, fs::perms::owner_all, fs::perm_options::replace, ec);
    return folder.string();
}

void refuseFootprintFiles(long layer, const std::string& path, int code) {
    LayerTable[layer].LoadState = LayerNotLoaded;
    ImageIOOk = code != 0 ? code : 1;
    ImageOpenFailure =
        "its control-point files " + GetFileTitle(ChangeFileExt(path, "shp")) + " belong to another data set";
    LogMessage(" *** The image " + GetFileTitle(path) + " cannot be loaded: " +
               GetFileTitle(ChangeFileExt(path, "shp")) + " or its table belongs to another data set *** ");
}

// Opens the table of the image's footprint files, or creates the control-point table when there is
// none; a table of another layout is never replaced.
void openControlPointTable(long layer, const std::string& path) {
    LayerRecord& rec = LayerTable[layer];
    const std::string dbf = findSiblingFile(path, "dbf");
    if (FileExists(dbf)) {
        OpenDbf(layer, dbf);
        if (DbfError != 0 || !isControlPointTable(layer)) {
            const int code = DbfError;
            CloseDbf(layer);
            refuseFootprintFiles(layer, path, code);
            return;
        }
    } else {
        CreateRectifyDbf(layer, ChangeFileExt(path, "shp"));
        if (DbfError == 0) CloseDbf(layer);
        if (DbfError == 0) OpenDbf(layer, ChangeFileExt(path, "dbf"));
        if (DbfError != 0) {
            rec.LoadState = LayerNotLoaded;
            ImageIOOk = DbfError;
            return;
        }
    }
    rec.LoadState = LayerImageLoaded;
}

// The placement tags of a TIFF just loaded as the picture: a file whose tags cannot be read keeps
// the placement it had.
void readGeoTiffPlacement(long layer, const std::string& path) {
    if (GetFileExt(path) != "tif") return;
    ReadTiffInfo(path);
    if (TiffReadFailed == 0 && TiffInfo.HasTiePoint) SetImageFromGeoTiff(layer);
}

// Makes the footprint shapefile and the control-point table of the image path: built complete
// under a temporary name in a spare layer slot, then put in place as one set, so that a disk that
// fills up leaves either the whole set or none of it.
bool makeFootprintSet(const std::string& path) {
    ClearSaveFailure();
    const long temp = GetFreeTempLayer();
    if (!IsTempLayerSlot(temp)) return false;
    TemporaryFileSet set;
    if (!ReserveTemporaryFileSet(GetFileDir(path), set)) return false;
    bool ok = false;
    {
        LayerBusyGuard busy(temp, "Make New Image Shape File");
        CreateShapeFile(temp, set.shp, ShapeTypeCode::RasterImage);
        ok = ShpIOError == 0;
        ImageIOOk = ShpIOError;
        if (ok) CreateRectifyDbf(temp, set.shp);
        ok = ok && DbfError == 0;
        if (!ok && ImageIOOk == 0) ImageIOOk = DbfError;
        CloseShapeFiles(temp);
        CloseDbf(temp);
        if (ok) {
            // The shapefile saved once, as an opened image layer's is: this writes its .shx.
            OpenShapeLayer(temp, set.shp);
            LayerTable[temp].LoadState = LayerShapeLoaded;
            if (ShpIOError == 0) SaveShapeLayer(temp, set.shp);
            ok = ShpIOError == 0;
            if (!ok) ImageIOOk = ShpIOError;
            CloseShapeFiles(temp);
        }
        busy.release();
    }
    ClearLayerRecord(temp);
    if (ok && !FileSetComplete(set.shp, 0, 0)) {
        NoteSaveFailure("The new control-point files in " + GetFileDir(path) + " are incomplete");
        ok = false;
    }
    std::vector<FileReplacement> moves;
    for (const char* ext : {"shp", "shx", "dbf"})
        moves.push_back({set.file(ext), ChangeFileExt(path, ext)});
    ok = ok && ReplaceFilesTogether(moves);
    set.discard();
    return ok;
}

} // namespace

void ClearImagePlacement() {
    ImageIOOk = 0;
    ControlPoints = {};
    ControlPointCount = 0;
}

void LoadImagePicture(long layer, const std::string& path) {
    ImageIOOk = 0;
    ImageOpenFailure.clear();
    if (!IsLayerSlot(layer)) {
        ImageIOOk = 1;
        return;
    }
    LayerRecord& rec = LayerTable[layer];
    LayerImageState& img = rec.Image;
    img.HasWorldFile = false;
    img.BitmapInfo = BitmapDesc{};
    try {
        if (!imagePictures().loadLayerPicture(layer, path)) throw std::runtime_error("picture");
        readGeoTiffPlacement(layer, path);
        img.WidthPx = img.BitmapInfo.Width;
        img.HeightPx = img.BitmapInfo.Height;
        ReadImageWorldFile(layer, path);
        OpenImageShapeLayer(layer, path);
        rec.Path = path;
        if (rec.LoadState != LayerImageLoaded) {
            img.PictureLoaded = false;
            if (ImageIOOk == 0) ImageIOOk = 1;
            return;
        }
        UpdateImageFootprint(layer);
        if (img.HasWorldFile) {
            ResetImagePlacement(layer);
            // The footprint must follow the placement just taken, not the box the .shp header held.
            UpdateImageFootprint(layer);
        } else {
            RectifyImageLayer(layer);
        }
        img.PictureLoaded = true;
        img.PictureModified = false;
    } catch (const std::exception&) {
        ImageIOOk = 1;
        img.PictureLoaded = false;
    }
}

void SetImageFromGeoTiff(long layer) {
    if (!IsLayerSlot(layer)) return;
    LayerImageState& img = LayerTable[layer].Image;
    const TiffInfoRecord& t = TiffInfo;
    img.HasWorldFile = t.HasTiePoint;
    img.StoredLeft = t.TiePoint[3];
    img.StoredTop = t.TiePoint[4];
    img.StoredRight = img.StoredLeft + static_cast<double>(t.ImageWidth) * t.PixelScale[0];
    img.StoredBottom = img.StoredTop - static_cast<double>(t.ImageLength) * t.PixelScale[1];
}

void ReadImageWorldFile(long layer, const std::string& path) {
    if (!IsLayerSlot(layer)) return;
    LayerImageState& img = LayerTable[layer].Image;
    ReadWorldFile(path, img.StoredLeft, img.StoredTop, img.StoredRight, img.StoredBottom, img.WidthPx,
                  static_cast<double>(img.HeightPx), img.HasWorldFile);
}

bool SaveImageWorldFile(long layer, const std::string& path) {
    if (!IsLayerSlot(layer)) return false;
    LayerRecord& rec = LayerTable[layer];
    if (rec.Shape.WorkShapeType != ShapeTypeCode::RasterImage) return false;
    const ShpFileHeader& h = rec.Shape.ShpHeader;
    if (!WriteWorldFile(path, h.Xmin, h.Ymax, h.Xmax, h.Ymin, rec.Image.WidthPx,
                        static_cast<double>(rec.Image.HeightPx)))
        return false;
    rec.Image.HasWorldFile = true;
    return true;
}

void ResetImagePlacement(long layer) {
    if (!IsLayerSlot(layer)) return;
    LayerRecord& rec = LayerTable[layer];
    ShpFileHeader& h = rec.Shape.ShpHeader;
    const LayerImageState& img = rec.Image;
    if (hasStoredPlacement(img)) {
        h.Xmin = img.StoredLeft;
        h.Ymax = img.StoredTop;
        h.Xmax = img.StoredRight;
        h.Ymin = img.StoredBottom;
    } else {
        h.Xmin = 0;
        h.Ymax = 0;
        h.Xmax = imagePictures().pictureHimetricWidth(layer);
        h.Ymin = -imagePictures().pictureHimetricHeight(layer);
    }
    rec.Image.Rectified = false;
}

void PlaceImageByOffset(long layer, double sx, double sy, double dx, double dy) {
    if (!IsLayerSlot(layer)) return;
    LayerRecord& rec = LayerTable[layer];
    ShpFileHeader& h = rec.Shape.ShpHeader;
    h.Xmin = dx - sx;
    h.Ymax = dy - sy;
    h.Xmax = imagePictures().pictureHimetricWidth(layer) + h.Xmin;
    h.Ymin = h.Ymax - imagePictures().pictureHimetricHeight(layer);
    rec.Image.Rectified = true;
}

void ScaleImageExtent(long layer, double x1, double y1, double x2, double y2, double x3, double y3) {
    if (!IsLayerSlot(layer)) return;
    ShpFileHeader& h = LayerTable[layer].Shape.ShpHeader;
    if (x2 != x1) {
        const double r = std::fabs(x3 - x1) / std::fabs(x2 - x1);
        if (x2 <= x1) {
            h.Xmax = x1 + (h.Xmax - x1) * r;
            h.Xmin = x3 - (x2 - h.Xmin) * r;
        } else {
            h.Xmin = x1 - (x1 - h.Xmin) * r;
            h.Xmax = x3 + (h.Xmax - x2) * r;
        }
    }
    if (y2 == y1) return;
    const double s = std::fabs(y3 - y1) / std::fabs(y2 - y1);
    if (y2 >= y1) {
        h.Ymin = y1 - (y1 - h.Ymin) * s;
        h.Ymax = y3 + (h.Ymax - y2) * s;
    } else {
        h.Ymax = y1 + (h.Ymax - y1) * s;
        h.Ymin = y3 - (y2 - h.Ymin) * s;
    }
}

void UpdateImageFootprint(long layer) {
    if (!IsLayerSlot(layer)) return;
    LayerShpState& s = LayerTable[layer].Shape;
    if (s.Features.empty() || s.Features[0].Parts.empty() || s.Features[0].Parts[0].Points.size() < 5)
        NewImageFootprint(layer);
    const ShpFileHeader& h = s.ShpHeader;
    auto& ring = s.Features[0].Parts[0].Points;
    ring[0] = {h.Xmin, h.Ymax};
    ring[1] = {h.Xmax, h.Ymax};
    ring[2] = {h.Xmax, h.Ymin};
    ring[3] = {h.Xmin, h.Ymin};
    ring[4] = {h.Xmin, h.Ymax};
    RecalcFeatureExtent(layer, 0);
}

void OpenImageShapeLayer(long layer, const std::string& path) {
    if (!IsLayerSlot(layer)) return;
    LayerRecord& rec = LayerTable[layer];
    rec.LoadState = LayerNotLoaded;
    rec.Image.FootprintElsewhere.clear();
    const std::string shp = findSiblingFile(path, "shp");
    // An image in a folder this user cannot write, without control-point files beside it, still
    // opens: its files are made in a folder of the user's own, named after the image's full path.
    const bool noneBeside = !FileExists(shp) && !FileExists(findSiblingFile(path, "shx")) &&
                            !FileExists(findSiblingFile(path, "dbf"));
    static bool inPrivateFolder = false;
    if (noneBeside && !inPrivateFolder && ::access(folderOf(path).c_str(), W_OK | X_OK) != 0) {
        const std::string folder = privateFootprintFolder(path);
        if (!folder.empty()) {
            // Once, in the private folder: it is never left for another.
            inPrivateFolder = true;
            OpenImageShapeLayer(layer, folder + "/" + GetFileTitle(path));
            inPrivateFolder = false;
            rec.Path = path;
            if (rec.LoadState == LayerImageLoaded) {
                rec.Image.FootprintElsewhere = folder;
                LogMessage("The folder of the image " + GetFileTitle(path) +
                           " cannot be written: its control points are kept in " + folder);
            }
            return;
        }
    }
    if (FileExists(shp)) {
        OpenShapeLayer(layer, shp);
        rec.Path = path;
        if (ShpIOError != 0 || rec.Shape.ShpHeader.ShapeType != ShapeTypeCode::RasterImage) {
            // Another data set's shapefile of this name: left exactly as it is.
            refuseFootprintFiles(layer, path, ShpIOError);
            return;
        }
        openControlPointTable(layer, path);
        return;
    }
    // Without a .shp, a stray .shx or .dbf of that name belongs to something else: creating the
    // footprint files would replace them.
    if (FileExists(findSiblingFile(path, "shx")) || FileExists(findSiblingFile(path, "dbf"))) {
        refuseFootprintFiles(layer, path, 1);
        return;
    }
    if (!makeFootprintSet(path)) {
        rec.LoadState = LayerNotLoaded;
        if (ImageIOOk == 0) ImageIOOk = 1;
        ImageOpenFailure =
            "its control-point files " + GetFileTitle(ChangeFileExt(path, "shp")) + " could not be made";
        LogMessage(" *** The image " + GetFileTitle(path) + " cannot be loaded: its control-point files " +
                   GetFileTitle(ChangeFileExt(path, "shp")) + " could not be made *** ");
        const std::string reason = SaveFailureLine();
        if (!reason.empty()) LogMessage(reason);
        return;
    }
    OpenShapeLayer(layer, ChangeFileExt(path, "shp"));
    rec.Path = path;
    if (ShpIOError != 0) {
        rec.LoadState = LayerNotLoaded;
        ImageIOOk = ShpIOError;
        return;
    }
    if (rec.Shape.ShpHeader.ShapeType != ShapeTypeCode::RasterImage) return;
    rec.LoadState = LayerShapeLoaded;
    openControlPointTable(layer, path);
}

bool IsImageFootprintSet(const std::string& path) {
    const std::string shp = findSiblingFile(path, "shp");
    if (!FileExists(shp))
        return !FileExists(findSiblingFile(path, "shx")) && !FileExists(findSiblingFile(path, "dbf"));
    const long temp = GetFreeTempLayer();
    if (!IsTempLayerSlot(temp)) return false;
    bool own = false;
    {
        LayerBusyGuard busy(temp, "Check Image Shape File");
        OpenShapeLayer(temp, shp);
        own = ShpIOError == 0 && LayerTable[temp].Shape.ShpHeader.ShapeType == ShapeTypeCode::RasterImage;
        CloseShapeFiles(temp);
        const std::string dbf = findSiblingFile(path, "dbf");
        if (own && FileExists(dbf)) {
            OpenDbf(temp, dbf);
            own = DbfError == 0 && isControlPointTable(temp);
            CloseDbf(temp);
        }
    }
    ClearLayerRecord(temp);
    return own;
}

void ReadControlPoints(long layer) {
    ControlPointCount = 0;
    if (!IsLayerSlot(layer)) return;
    LayerRecord& rec = LayerTable[layer];
    if (rec.Table.FieldCount < 5) return;
    const long last =
        std::min<long>(rec.Shape.FeatureCount, static_cast<long>(rec.Shape.Features.size()) - 1);
    for (long r = 1; r <= last && ControlPointCount < 2; ++r) {
        if (rec.Shape.Features[static_cast<std::size_t>(r)].ShapeType == 0) continue;
        // A feature without its table row, or whose row cannot be read, has no control point.
        if (r - 1 >= rec.Table.RecordCount || !ReadDbfRecord(layer, r - 1)) continue;
        ControlPoint& p = ControlPoints[static_cast<std::size_t>(ControlPointCount)];
        p.SrcX = platform::ParseLocaleNumberLenient(GetDbfFieldText(layer, 2));
        p.SrcY = platform::ParseLocaleNumberLenient(GetDbfFieldText(layer, 3));
        p.DisX = platform::ParseLocaleNumberLenient(GetDbfFieldText(layer, 4));
        p.DisY = platform::ParseLocaleNumberLenient(GetDbfFieldText(layer, 5));
        ++ControlPointCount;
    }
}

void RectifyImageLayer(long layer) {
    if (!IsLayerSlot(layer) || LayerTable[layer].LoadState != LayerImageLoaded) return;
    LayerBusyGuard busy(layer, "Rectify Image Layer");
    ReadControlPoints(layer);
    if (ControlPointCount == 0) {
        ResetImagePlacement(layer);
    } else {
        const ControlPoint& p = ControlPoints[0];
        PlaceImageByOffset(layer, p.SrcX, p.SrcY, p.DisX, p.DisY);
        if (ControlPointCount >= 2) {
            const ControlPoint& q = ControlPoints[1];
            // Where Q lies after the translation, and where it belongs.
            ScaleImageExtent(layer, p.DisX, p.DisY, q.SrcX + p.DisX - p.SrcX, q.SrcY + p.DisY - p.SrcY,
                             q.DisX, q.DisY);
        }
    }
    UpdateImageFootprint(layer);
    windowHooks().updateRectifyMenus(layer);
    ClearSaveFailure();
    // A world file that may not be written (a link this program did not read) is said, not skipped
    // in silence.
    if (!SaveImageWorldFile(layer, LayerTable[layer].Path)) {
        if (const std::string reason = SaveFailureLine(); !reason.empty()) {
            LogMessage(" *** The world file of " + GetFileTitle(LayerTable[layer].Path) +
                       " was not written *** ");
            LogMessage(reason);
        }
    }
}

void UnRectifyImageLayer(long layer) {
    if (!IsLayerSlot(layer) || LayerTable[layer].LoadState != LayerImageLoaded) return;
    LayerBusyGuard busy(layer, "UnRectify Image Layer");
    ResetImagePlacement(layer);
    UpdateImageFootprint(layer);
    windowHooks().updateRectifyMenus(layer);
}

void MoveImageCorner(long layer, long feature, long part, long vertex, double x, double y, int axisFlags) {
    if (!IsLayerSlot(layer)) return;
    LayerShpState& s = LayerTable[layer].Shape;
    if (s.WorkShapeType != ShapeTypeCode::RasterImage) return;
    if (feature < 0 || feature > s.FeatureCount || feature >= static_cast<long>(s.Features.size())) return;
    ShpFeature& f = s.Features[static_cast<std::size_t>(feature)];
    if (part < 0 || part >= static_cast<long>(f.Parts.size())) return;
    auto& points = f.Parts[static_cast<std::size_t>(part)].Points;
    if (vertex < 0 || vertex >= static_cast<long>(points.size())) return;
    if (axisFlags & 1) points[static_cast<std::size_t>(vertex)].X = x;
    if (axisFlags & 2) points[static_cast<std::size_t>(vertex)].Y = y;
    // A moved control point no longer fits the rectification it came from.
    LayerTable[layer].Image.Rectified = false;
    windowHooks().updateRectifyMenus(layer);
    RecalcFeatureExtent(layer, feature);
    RecalcLayerExtent(layer);
}

} // namespace model
