#include "terrain/elevation_tiles.h"

#include "model/binary_io.h"
#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/dbf_layouts.h"
#include "model/extents.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/path_services.h"
#include "model/shape_layer_files.h"
#include "model/shape_store.h"
#include "model/shapefile_writer.h"
#include "model/tiff_reader.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "view/message_log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace terrain {

namespace {

// The open tile of a conversion.
model::BinaryReader Tile;

// Leaves the rows of a GeoTIFF when a stop was asked for.
struct StopRows {};

// Characters first..first+count-1 (from 1) of text, shorter or empty past its end.
std::string mid(const std::string& text, std::size_t first, std::size_t count) {
    return first - 1 < text.size() ? text.substr(first - 1, count) : std::string();
}

std::string numberText(double value) {
    return platform::GeneralNumberText(value);
}

double boxValue(const std::string& text) {
    return platform::ParseLocaleNumberLenient(text);
}

bool blank(const std::string& text) {
    return platform::TrimBlanks(text).empty();
}

// Samples per side of a ".hgt" tile of that many bytes: n for 2 * n * n bytes with n >= 2, else 0.
long hgtSide(std::uint64_t bytes) {
    if (bytes % 2 != 0) return 0;
    const auto n = static_cast<std::uint64_t>(std::llround(std::sqrt(static_cast<double>(bytes / 2))));
    return n >= 2 && 2 * n * n == bytes ? static_cast<long>(n) : 0;
}

// Steps 2 to 5 of reading a header, once the corner and the samples per row are known.
void fillGeometryBoxes(DemFileInfoBoxes& b, double samplesPerRow) {
    const double lon = boxValue(b.Lon), lat = boxValue(b.Lat);
    if (blank(b.ClipLeft)) b.ClipLeft = numberText(lon);
    if (blank(b.ClipTop)) b.ClipTop = numberText(lat + 1);
    if (blank(b.ClipRight)) b.ClipRight = numberText(lon + 1);
    if (blank(b.ClipBottom)) b.ClipBottom = numberText(lat);
    b.Points = numberText(samplesPerRow);
    const double points = boxValue(b.Points);
    // A row of one sample has no spacing: the reading ends here.
    if (points - 1 == 0) return;
    b.Interval = numberText(3600 / (points - 1));
    b.ClipCount =
        std::to_string(DemPointCount(boxValue(b.Interval), boxValue(b.ClipLeft), boxValue(b.ClipTop),
                                     boxValue(b.ClipRight), boxValue(b.ClipBottom)));
}

// The clip test with all bounds inclusive. The positions come from repeated addition, so a sample
// meant to lie on a border may miss it by a few units in the last place: a millionth of the step
// counts as on the border.
struct ClipWindow {
    bool on = false;
    double left = 0, top = 0, right = 0, bottom = 0, slack = 0;
    bool keeps(double x, double y) const {
        return !on || (left - slack <= x && x <= right + slack && bottom - slack <= y && y <= top + slack);
    }
};

// The progress value shown last, so that the bar is only touched when it moves.
class ProgressSteps {
public:
    explicit ProgressSteps(model::ProgressReport& report) : report_(report) {}
    void show(long value) {
        if (value == last_) return;
        last_ = value;
        report_.step(static_cast<int>(value));
    }

private:
    model::ProgressReport& report_;
    long last_ = -1;
};

void convertHgt(long slot, double lon, double lat, double step, long rowLength, const ClipWindow& clip,
                model::ProgressReport& progress) {
    ProgressSteps shown(progress);
    double x = lon, y = lat + 1;
    std::int16_t sample = Tile.i16be();
    while (!Tile.overrun()) {
        const double height = sample;
        if (clip.keeps(x, y)) AddDemPoint(slot, x, y, height);
        sample = Tile.i16be();
        ++DemSampleCount;
        x += step;
        if (DemSampleCount % rowLength == 0) {
            x = lon;
            y -= step;
        }
        platform::DoEvents();
        if (model::CheckLayerStop(slot)) break;
        shown.show(static_cast<long>((Tile.position() - 2) / 1024));
    }
}

void convertTiff(long slot, double lon, double lat, double step, const ClipWindow& clip,
                 model::ProgressReport& progress) {
    ProgressSteps shown(progress);
    double x = lon, y = lat + 1;
    try {
        const bool read = model::ReadTiffRows(Tile, [&](long row, const std::vector<long>& values) {
            for (long value : values) {
                if (clip.keeps(x, y)) AddDemPoint(slot, x, y, static_cast<double>(value));
                x += step;
                platform::DoEvents();
            }
            x = lon;
            y -= step;
            if (model::CheckLayerStop(slot)) throw StopRows{};
            shown.show(row);
        });
        if (!read) throw std::runtime_error("the image rows cannot be read");
    } catch (const StopRows&) {
    }
}

} // namespace

void ClearDemModule() {
    Tile.close();
    DemKind = 0;
    DemLayer = model::NoFreeTempLayer;
    DemFileOpen = false;
    DemSampleCount = 0;
    DemPointTotal = 0;
}

long DemPointCount(double interval, double left, double top, double right, double bottom) {
    if (interval == 0) return 0;
    const double step = interval / 3600;
    const double count = std::floor(((right - left) / step + 1) * ((top - bottom) / step + 1));
    if (!std::isfinite(count) || count < std::numeric_limits<std::int32_t>::min() ||
        count > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<long>(count);
}

void ReadDemFileInfo(const std::string& path, DemFileInfoBoxes& boxes) {
    const std::string ext = model::GetFileExt(path);
    if (ext != "hgt" && ext != "tif") return;
    DemKind = ext == "hgt" ? 1 : 2;
    if (!model::FileExists(path)) return;
    model::BinaryReader file;
    if (!file.open(path) || file.size() == 0) return;
    if (DemKind == 1) {
        const std::string name = platform::upperAscii(model::GetFileTitle(path));
        boxes.Lon = numberText((mid(name, 4, 1) == "E" ? 1 : -1) * platform::Val(mid(name, 5, 3)));
        boxes.Lat = numberText((mid(name, 1, 1) == "N" ? 1 : -1) * platform::Val(mid(name, 2, 2)));
        fillGeometryBoxes(boxes, std::pow(static_cast<double>(file.size()) / 2, 0.5));
    } else {
        model::ParseTiffHeader(file);
        const model::TiffInfoRecord& t = model::TiffInfo;
        boxes.Lon = platform::FormatNumber(t.TiePoint[3], "#,#");
        boxes.Lat = platform::FormatNumber(t.TiePoint[4] - 1, "#,#");
        fillGeometryBoxes(boxes, static_cast<double>(t.ImageWidth));
    }
}

void OpenDemFile(long layer, const std::string& path) {
    DemKind = 0;
    const std::string ext = model::GetFileExt(path);
    if (ext == "hgt" || ext == "tif") {
        DemKind = ext == "hgt" ? 1 : 2;
        Tile.close();
        DemFileOpen = model::FileExists(path) && Tile.open(path) && Tile.size() != 0;
        if (DemFileOpen && DemKind == 2) model::ParseTiffHeader(Tile);
        if (!DemFileOpen) Tile.close();
    }
    if (model::IsLayerSlot(layer)) {
        model::LayerTable[layer].Shape.ShapesModified = false;
        model::LayerTable[layer].Shape.GeometryEdited = false;
    }
}

void MakeDemShapeFile(long layer, const std::string& path) {
    const std::string shp = model::ChangeFileExt(path, "shp");
    model::SetLayerBusy(layer, true, "Make New DEM Shape File");
    model::CreateShapeFile(layer, shp, model::ShapeTypeCode::Point);
    if (model::ShpIOError == 0) {
        model::CreateHgtPointDbf(layer, shp);
        if (model::DbfError != 0) model::ShpIOError = 1;
    } else {
        model::DbfError = 1;
    }
    model::CloseDbf(layer);
    model::CloseShapeFiles(layer);
    model::SetLayerBusy(layer, false, std::string());
}

void AddDemPoint(long layer, double x, double y, double z) {
    model::AddNewFeature(layer);
    const long f = model::LayerTable[layer].Shape.FeatureCount;
    model::AddPart(layer, f);
    model::AppendVertex(layer, f, 0, x, y, 0, z);
    model::BlankRecordBuffer(layer);
    model::SetFieldValue(layer, 1, std::to_string(f));
    model::SetFieldValue(layer, 2, numberText(x));
    model::SetFieldValue(layer, 3, numberText(y));
    model::SetFieldValue(layer, 4, numberText(z));
    model::WriteDbfRecord(layer, f - 1);
    ++DemPointTotal;
}

void ConvertDemToPointShape(const std::string& path, double lon, double lat, double interval, double points,
                            int clip, double left, double top, double right, double bottom,
                            model::ProgressPanel* window) {
    DemSampleCount = 0;
    DemPointTotal = 0;
    const double step = interval / 3600;
    const std::string shp = model::ChangeFileExt(path, "shp");
    const std::string cannotOpen = " *** Can not open DEM File " + path + " *** ";
    const long slot = model::GetFreeTempLayer();
    if (!model::IsTempLayerSlot(slot)) {
        view::LogMessage(" *** Can not Make Shape File " + shp + " *** ");
        return;
    }
    DemLayer = slot;
    model::SetLayerStop(slot, false);
    const auto refuse = [&](const std::string& line) {
        view::LogMessage(line);
        CloseDemFile(slot);
        DemLayer = model::NoFreeTempLayer;
    };

    OpenDemFile(slot, path);
    if (!DemFileOpen) return refuse(cannotOpen);
    // Checked before anything is written, so that an old output of the tile is not replaced by an
    // empty one: a tile that is not a whole square grid (its rows would drift), a row length below
    // one sample, and an image the TIFF reader cannot decode.
    const double rowLength = platform::RoundHalfEven(points);
    bool described = true;
    if (DemKind == 1 && (hgtSide(Tile.size()) == 0 || !(rowLength >= 1 && rowLength <= INT32_MAX)))
        return refuse(cannotOpen);
    if (DemKind == 2) {
        described = model::TiffInfo.ImageWidth > 0 || model::TiffInfo.ImageLength > 0;
        if (described && !model::TiffPixelLayoutProblem(model::TiffInfo, Tile.size()).empty())
            return refuse(cannotOpen);
    }
    // Every point lies inside the tile: a row of the file is one row of points, and the rows and
    // columns span at most the tile's one degree.
    if (described) {
        const long columns = DemKind == 1 ? hgtSide(Tile.size()) : model::TiffInfo.ImageWidth;
        const long rows = DemKind == 1 ? columns : model::TiffInfo.ImageLength;
        const double span = static_cast<double>(std::max(columns, rows) - 1) * step;
        const bool rowsFit = DemKind != 1 || rowLength == static_cast<double>(columns);
        if (!rowsFit || !(step > 0) || !(span <= 1 + 1e-9)) {
            const double fitting = columns > 1 ? 3600.0 / static_cast<double>(columns - 1) : 0.0;
            return refuse(" *** Can not Convert DEM File " + path + " : its " + std::to_string(columns) +
                          " Points a row take an Interval of at most " +
                          platform::GeneralNumberText(fitting) + " Arc Seconds" +
                          (DemKind == 1 ? " and " + std::to_string(columns) + " Points" : "") + " *** ");
        }
    }
    // Replacing the files of a loaded layer would pull them from under it.
    if (model::IsLoadedLayerFile(shp)) return refuse(" *** Can not Make Shape File " + shp + " *** ");
    MakeDemShapeFile(slot, path);
    if (model::ShpIOError != 0 || model::DbfError != 0)
        return refuse(" *** Can not Make Shape File " + shp + " *** ");

    model::LayerBusyGuard busy(slot, "Convert DEM Height to Tin Shape file");
    model::ProgressReport progress(window, false);
    ClipWindow clipWindow;
    clipWindow.on = clip == 1;
    clipWindow.left = left;
    clipWindow.top = top;
    clipWindow.right = right;
    clipWindow.bottom = bottom;
    clipWindow.slack = std::abs(step) * 1e-6;
    try {
        model::OpenLayerFile(slot, shp);
        if (model::LayerLoadResult != 0) throw std::runtime_error("the new shapefile cannot be opened");
        const long last = DemKind == 1 ? static_cast<long>(Tile.size() / 1024) - 1
                                       : std::max<long>(model::TiffInfo.ImageLength - 2, 0);
        progress.start(0, static_cast<int>(last), model::LayerTable[slot].BusyFunction);
        // Reserved once from the expected count, never beyond the samples the tile holds.
        const long samples = static_cast<long>(Tile.size() / 2);
        const long expected = clip == 1 ? DemPointCount(interval, left, top, right, bottom) : samples;
        model::AllocFeatures(slot, std::clamp<long>(expected, 0, samples));
        Tile.seek(0);
        if (DemKind == 1)
            convertHgt(slot, lon, lat, step, static_cast<long>(rowLength), clipWindow, progress);
        else if (described)
            convertTiff(slot, lon, lat, step, clipWindow, progress);
    } catch (...) {
        model::CloseShapeFiles(slot);
        model::CloseDbf(slot);
        busy.release();
        return refuse(cannotOpen);
    }

    model::RecalcLayerExtent(slot);
    model::SaveShapeLayer(slot, shp);
    bool saved = model::ShpIOError == 0;
    model::SetDbfRecordCount(slot, DemPointTotal);
    model::CloseShapeFiles(slot);
    model::CloseDbf(slot);
    saved = saved && model::DbfError == 0;
    if (saved) {
        if (window)
            window->setStatusText(std::to_string(DemPointTotal) +
                                  " DEM Points have been Converted Successfully to Shape File " +
                                  model::LayerTable[slot].Name);
    } else {
        // A save that failed is not reported as a conversion.
        view::LogMessage(" *** Can not Make Shape File " + shp + " *** ");
    }
    // An image whose description could not be read gives no points, and says why.
    if (!described) view::LogMessage(cannotOpen);
    progress.finish();
    busy.release();
    CloseDemFile(slot);
    DemLayer = model::NoFreeTempLayer;
}

void CloseDemFile(long layer) {
    if (!DemFileOpen) return;
    model::ClearLayerRecord(layer);
    Tile.close();
    DemFileOpen = false;
    model::ResetTiffInfo();
}

} // namespace terrain
