/*
 * Keeps one point file loaded in a temporary layer slot and adds the current GpsFix to its shapes
 * and its table. Opening claims the slot, marks it busy and loads an existing or newly created
 * file; adding works on the loaded layer; closing writes shapes and table and frees the slot.
 * GpsPointLayer ties these steps together: adding and closing do nothing unless it names a slot
 * with a loaded table. Failures are read from the shared ShpIOError, DbfError and LayerLoadResult.
 */
#include "coords/gps_recorder.h"

#include "coords/gps_settings.h"
#include "coords/nmea_reader.h"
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
#include "model/shape_types.h"
#include "model/shapefile_format.h"
#include "model/shapefile_writer.h"
#include "platform/vb_dates.h"
#include "platform/vb_runtime.h"
#include "view/message_log.h"

#include <charconv>

namespace coords {

namespace {

void releaseSlot(long slot) {
    model::SetLayerBusy(slot, false, std::string());
    model::ClearLayerRecord(slot);
}

void cancelNotice(const std::string& path) {
    view::LogMessage(" *** Write GPS Points to " + model::GetFileTitle(model::ChangeFileExt(path, "shp")) +
                     " has been canceled *** ");
}

// Both characters must be consumed: "4:" stops after one and is refused, as is text too short to
// hold two.
bool twoDigits(const std::string& text, std::size_t at, int& out) {
    if (at + 2 > text.size()) return false;
    const char* first = text.data() + at;
    const auto [ptr, ec] = std::from_chars(first, first + 2, out);
    return ec == std::errc() && ptr == first + 2;
}

// The fix's date and time ("dd-mm-yy", "hh:mm:ss GMT") as one date serial; false when the date is
// not a date.
bool fixDateSerial(double& serial) {
    const std::string& d = GpsFix.DateText;
    const std::string& t = GpsFix.TimeText;
    int day = 0, month = 0, year = 0;
    // Fixed offsets, separators unchecked: "05-11-23" gives day 5, month 11, year 23.
    if (d.size() != 8 || !twoDigits(d, 0, day) || !twoDigits(d, 3, month) || !twoDigits(d, 6, year))
        return false;
    if (!platform::TryDateSerial(year, month, day, serial)) return false;
    int h = 0, m = 0, s = 0;
    // An unreadable time still leaves a valid serial, that of the date alone.
    if (twoDigits(t, 0, h) && twoDigits(t, 3, m) && twoDigits(t, 6, s))
        serial += platform::TimeSerial(h, m, s);
    return true;
}

// A table without the named field is skipped silently, so an existing file with other columns can
// still be appended to.
void setField(long slot, const char* name, const std::string& value) {
    const int k = model::FindFieldIndex(slot, name);
    if (k > 0) model::SetFieldValue(slot, k, value);
}

} // namespace

void ClearGpsRecorder() {
    GpsPointLayer = model::NoFreeTempLayer;
}

bool GpsPointLayerOpen() {
    // The slot test comes first because it guards the index into LayerTable.
    return model::IsTempLayerSlot(GpsPointLayer) && model::LayerTable[GpsPointLayer].Table.TableLoaded;
}

void CreateGpsPointFile(const std::string& path) {
    const long slot = GpsPointLayer;
    model::ShpIOError = 0;
    model::DbfError = 0;
    model::CreateShapeFile(slot, path, model::ShapeTypeCode::PointZ);
    if (model::ShpIOError != 0) {
        model::CloseShapeFiles(slot);
        return;
    }
    model::CreateGpsDbf(slot, path);
    // A table failure is copied into ShpIOError, so that flag alone tells whether either half
    // failed.
    if (model::DbfError != 0) model::ShpIOError = 1;
    model::CloseDbf(slot);
    model::CloseShapeFiles(slot);
}

void OpenGpsPointLayer(const std::string& path) {
    if (platform::TrimBlanks(path).empty()) return;
    const std::string shp = model::ChangeFileExt(path, "shp");
    const long slot = model::GetFreeTempLayer();
    if (!model::IsTempLayerSlot(slot)) return cancelNotice(path);
    // Set before any file work, since CreateGpsPointFile takes its slot from here.
    GpsPointLayer = slot;
    model::SetLayerBusy(slot, true, GpsPointBusyName);
    // Undoes the claim on every failure after this point; the files are closed before the slot's
    // record is cleared.
    const auto cancel = [&] {
        model::CloseShapeFiles(slot);
        model::CloseDbf(slot);
        releaseSlot(slot);
        GpsPointLayer = model::NoFreeTempLayer;
        cancelNotice(path);
    };
    if (model::FileExists(shp)) {
        // Appended to, never replaced: a file of a loaded layer would be written under that layer,
        // and one that does not open as PointZ would lose its shapes.
        if (model::IsLoadedLayerFile(shp)) return cancel();
        model::OpenLayerFile(slot, shp);
        if (model::LayerLoadResult != 0 ||
            model::LayerTable[slot].Shape.WorkShapeType != model::ShapeTypeCode::PointZ ||
            !model::LayerTable[slot].Table.TableLoaded)
            return cancel();
        return;
    }
    // Creation closes the new file again, so it is loaded below by the same call as an existing
    // one.
    CreateGpsPointFile(shp);
    if (model::ShpIOError != 0 || model::DbfError != 0) return cancel();
    model::OpenLayerFile(slot, shp);
    if (model::LayerLoadResult != 0 || !model::LayerTable[slot].Table.TableLoaded) return cancel();
}

void CloseGpsPointLayer() {
    if (!GpsPointLayerOpen()) return;
    const long slot = GpsPointLayer;
    const std::string path = model::LayerTable[slot].Path;
    model::RecalcLayerExtent(slot);
    model::SaveShapeLayer(slot, path);
    // Taken before the table is saved, so the notice covers a failure of either; the files are
    // closed and the slot freed regardless.
    const bool shapesSaved = model::ShpIOError == 0;
    model::SaveDbf(slot);
    if (!shapesSaved || model::DbfError != 0)
        view::LogMessage(" *** Write GPS Points to " + model::GetFileTitle(path) + " has failed *** ");
    model::CloseDbf(slot);
    model::CloseShapeFiles(slot);
    releaseSlot(slot);
    GpsPointLayer = model::NoFreeTempLayer;
}

void AddGPSPoint() {
    if (!GpsPointLayerOpen()) return;
    const long slot = GpsPointLayer;
    // Features count from 1 and table records from 0: with 4 points stored, the new one is feature
    // 5, record 4, ID "5".
    const long n = model::LayerTable[slot].Shape.FeatureCount;
    model::AddNewFeature(slot);
    model::AddPart(slot, n + 1);
    // The zero just before the altitude is M.
    model::AppendVertex(slot, n + 1, 0, GpsFix.Longitude, GpsFix.Latitude, 0, GpsFix.Altitude);
    model::AppendBlankRecord(slot, n);
    const auto text = [](double v) { return platform::GeneralNumberText(v); };
    setField(slot, "ID", std::to_string(n + 1));
    setField(slot, "GPS_LAT", text(GpsFix.Latitude));
    setField(slot, "GPS_LNG", text(GpsFix.Longitude));
    setField(slot, "GPS_ALT", text(GpsFix.Altitude));
    setField(slot, "GPS_DATE", GpsFix.DateText);
    setField(slot, "GPS_TIME", GpsFix.TimeText);
    setField(slot, "GPS_SPEED", text(GpsFix.Speed));
    setField(slot, "Lon", text(GpsFix.Longitude));
    setField(slot, "Lat", text(GpsFix.Latitude));
    double serial = 0;
    // Without a valid date GPSDate is not set, while the point and its other fields are kept.
    if (fixDateSerial(serial)) setField(slot, "GPSDate", text(serial));
    model::CommitDbfRecord(slot, n);
}

void GpsAutoPointTick() {
    GpsSettings.LineCounter += 1;
    // With "200" the 200th line adds a point and counting restarts; an interval of 1 or less adds
    // one on every line.
    if (static_cast<double>(GpsSettings.LineCounter) >=
        platform::ParseLocaleNumberLenient(GpsSettings.Interval)) {
        GpsSettings.LineCounter = 0;
        AddGPSPoint();
    }
}

} // namespace coords
