/*
 * Drives Google Earth through platform::GEApp() and keeps the connection and synchronisation flags
 * in step with what its calls return. The camera commands share one path: readyForCommand tests
 * the link, the current camera is read, changed where needed and sent back, and the new extents go
 * into platform::GEViewBounds. A failed call on that path ends in dropLink. GESaveRectifiedImage
 * works from those stored bounds, so they must be current before it is called. The commands for
 * features and layers turn a box's middle into degrees and hand it to GEGotoLatLon.
 */
#include "exchange/google_earth_link.h"

#include "exchange/tool_window_flags.h"
#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/file_services.h"
#include "model/image_placement.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/shape_layer_files.h"
#include "model/utm.h"
#include "platform/do_events.h"
#include "platform/earth/earth_link.h"
#include "platform/vb_runtime.h"
#include "tables/add_records.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace exchange {

namespace {

using platform::GEApp;

constexpr const char* NotConnectedNotice =
    " *** Google Earth is not connected , Please Login Google Earth -> Tools Menu *** ";
constexpr const char* BusyNotice = " *** Google Earth is busy, Please wait and try again later *** ";
constexpr const char* NotAvailableNotice = " *** Google Earth is not available on this system *** ";
constexpr const char* AccessNotice =
    " *** Please be sure that Quellorn Vexil GIS and Google Earth are opened and "
    "running as the same, either as adminstrators or as not adminstrators. *** ";
// The fastest flight.
constexpr double FlightSpeed = 999.0;
// How long GESyncOn waits for Google Earth's view to complete (days: 86.4 seconds).
constexpr double SyncWaitDays = 0.001;

// Not connected any more: both flags cleared, the Synchronize item unticked, the application and
// view-size objects let go.
void dropLink() {
    platform::GEConnected = false;
    platform::GESynced = false;
    view::MainForm().SetSynchronizeGEMapChecked(false);
    GEApp().release();
}

// Both tests are needed, because the open flag can be off while GEForm still points to a window,
// and there may be no window at all.
void checkWindow() {
    if (GEFormOpen && GEForm) GEForm->CheckConn();
}

// The connected and not-busy tests shared by the commands; false (with the notice) when the command
// must not go on. readFailed is set when the progress could not be read.
bool readyForCommand(bool force, bool& readFailed) {
    // Tells the two kinds of refusal apart: callers drop the link when the progress could not be
    // read, but keep it when Google Earth is just busy.
    readFailed = false;
    if (!platform::GEConnected) {
        view::LogMessage(NotConnectedNotice);
        return false;
    }
    long progress = 0;
    if (!GEApp().streamingProgress(progress)) {
        readFailed = true;
        return false;
    }
    // 99 and below counts as busy. force skips this test only; a missing connection or a failed
    // read still refuses the command.
    if (progress <= 99 && !force) {
        view::LogMessage(BusyNotice);
        return false;
    }
    return true;
}

// Reads into a local record first, so a failed read leaves the last complete bounds in
// GEViewBounds.
bool readViewBounds() {
    platform::GEViewBoundsRecord b;
    if (!GEApp().viewExtents(b)) return false;
    platform::GEViewBounds = b;
    return true;
}

void showCamera(const platform::GECameraRecord& c) {
    if (GEFormOpen && GEForm)
        GEForm->ShowCamera(c.FocusPointLatitude, c.FocusPointLongitude, GEAltitudeOfRange(c.Range));
}

const view::MapProjectionSettingsRecord& mapSettings() {
    return view::MapViewState.MapProjectionSettings;
}

// Unit 1 means metres; every other value is handled as degrees by the conversions below.
bool mapInMetres() {
    return mapSettings().MapUnit == 1;
}

// The numbers of the control-point table, in the runtime's text form.
std::string numberText(double v) {
    return platform::GeneralNumberText(v);
}

// record counts from 1 and is written as the ID, while the DBF calls count from 0, so record 1 is
// read and committed at index 0. SRC is the point in the image's frame, DIS the same point in
// degrees.
void writeControlPoint(long layer, long record, double srcX, double srcY, double disX, double disY) {
    model::ReadDbfRecord(layer, record - 1);
    model::SetFieldValue(layer, model::FindFieldIndex(layer, "ID"), std::to_string(record));
    model::SetFieldValue(layer, model::FindFieldIndex(layer, "SRC_X"), numberText(srcX));
    model::SetFieldValue(layer, model::FindFieldIndex(layer, "SRC_Y"), numberText(srcY));
    model::SetFieldValue(layer, model::FindFieldIndex(layer, "DIS_X"), numberText(disX));
    model::SetFieldValue(layer, model::FindFieldIndex(layer, "DIS_Y"), numberText(disY));
    model::CommitDbfRecord(layer, record - 1);
}

} // namespace

void ClearGoogleEarthLink() {
    platform::ClearEarthLinkState();
    GEForm = nullptr;
    GEFormOpen = false;
}

// Rounding the range first makes a flown altitude come back unchanged: 1445 gives the range
// 4999.7, which rounds to 5000, and 5000 / 3.46 = 1445.08 is cut to 1445. Cutting 4999.7 to 4999
// instead would show 1444.
double GEAltitudeOfRange(double range) {
    return std::floor(std::floor(range + 0.5) / GERangeFactor);
}

// x goes with longitude and y with latitude, the reverse of the order of the output arguments.
// When the conversion fails, lat and lon keep their old values.
bool GEMapPointToLatLon(double x, double y, double& lat, double& lon) {
    if (!mapInMetres()) {
        lat = y;
        lon = x;
        return true;
    }
    const auto& m = mapSettings();
    model::UTMPair p;
    if (!model::tryUTMToLatLon(x, y, m.MapZone, m.MapHemisphere != 0, m.MapCrs, p)) return false;
    lon = p.x;
    lat = p.y;
    return true;
}

bool GELatLonToMapPoint(double lat, double lon, double& x, double& y) {
    if (!mapInMetres()) {
        x = lon;
        y = lat;
        return true;
    }
    const auto& m = mapSettings();
    model::UTMPair p;
    // The arguments are latitude first, but the pair comes back as x, y. As above, the outputs are
    // written only on success.
    if (!model::tryLatLonToUTM(lat, lon, m.MapZone, m.MapHemisphere != 0, m.MapCrs, p)) return false;
    x = p.x;
    y = p.y;
    return true;
}

void GEConnectToggle() {
    if (!platform::GEConnected) {
        std::intptr_t window = 0;
        if (!GEApp().available()) {
            view::LogMessage(NotAvailableNotice);
        } else if (GEApp().connect() && GEApp().mainWindowHandle(window)) {
            // Google Earth's main window keeps its own parent here: the map takes its picture
            // through the link instead of embedding the window.
            platform::GEConnected = true;
            return;
        } else {
            view::LogMessage(AccessNotice);
        }
    }
    // Reached when disconnecting and after each failed attempt; only a successful connect returns
    // earlier. After a failure this also takes back the synchronised flag and menu tick that
    // GESyncOn sets before it connects.
    dropLink();
}

void GESyncOn() {
    if (platform::GESynced) return;
    platform::GESynced = true;
    view::MainForm().SetSynchronizeGEMapChecked(true);
    // The test matters because the call is a toggle: on a link already connected it would
    // disconnect.
    if (!platform::GEConnected) GEConnectToggle();
    if (platform::GEConnected) {
        view::LogMessage(" *** To Synchronize Google Earth: Please be sure Google Earth is not maximized and "
                         "is not Full Screen *** ");
        const auto& size = view::MapViewState.MapPixelSize;
        (void)GEApp().setRenderSize(size.PixelsWide, size.PixelsHigh);
        // Until the view is complete, bounded in time; the wait sleeps between reads.
        double start = 0;
        model::StartClock(start);
        long progress = 0;
        // Ends when the view is complete, when the progress cannot be read or when the time is up;
        // the map is redrawn in all three cases.
        while (GEApp().streamingProgress(progress) && progress <= 99 &&
               model::IsClockRunning(start, SyncWaitDays))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        view::RedrawMap();
    }
    // Also run after a failed connect, so that the window shows the real state.
    checkWindow();
}

void GESyncOff() {
    if (!platform::GESynced) return;
    platform::GESynced = false;
    view::MainForm().SetSynchronizeGEMapChecked(false);
    // Called only while connected, where the toggle disconnects; without the test it would open a
    // connection instead.
    if (platform::GEConnected) GEConnectToggle();
    checkWindow();
}

void GEGotoLatLon(double lat, double lon, double alt, bool quiet, bool force) {
    bool readFailed = false;
    if (!readyForCommand(force, readFailed)) {
        if (readFailed) dropLink();
        return;
    }
    // The window's boxes start at 0, so Go to with untouched boxes does not move the camera.
    if (lat == 0 || lon == 0) return;
    platform::GECameraRecord camera;
    // The current camera is the starting point, so fields that are not set below keep their
    // values.
    if (!GEApp().currentCamera(camera)) return dropLink();
    camera.FocusPointLatitude = lat;
    camera.FocusPointLongitude = lon;
    // Altitude 1000 becomes a range of 3460; altitude 0 keeps the present range, rounded to a
    // whole number.
    camera.Range = alt != 0 ? alt * GERangeFactor : std::floor(camera.Range + 0.5);
    // The bounds are read after the camera is set, and not at all if setting it failed.
    if (!GEApp().setCamera(camera, FlightSpeed) || !readViewBounds()) return dropLink();
    if (!quiet) view::LogMessage("Goto in Google Earth has been done Successfully ");
}

void GERefreshCoords(bool force) {
    bool readFailed = false;
    if (!readyForCommand(force, readFailed)) {
        if (readFailed) dropLink();
        return;
    }
    platform::GECameraRecord camera;
    if (!GEApp().currentCamera(camera)) return dropLink();
    // The boxes are filled before the bounds are read, so they show the new position even if that
    // read then drops the link.
    showCamera(camera);
    if (!readViewBounds()) dropLink();
}

// There is no force here: a pan is refused with the busy notice while the view is still loading.
void GEPanView(double dLat, double dLon) {
    bool readFailed = false;
    if (!readyForCommand(false, readFailed)) {
        if (readFailed) dropLink();
        return;
    }
    platform::GECameraRecord camera;
    if (!GEApp().currentCamera(camera)) return dropLink();
    camera.FocusPointLatitude += dLat;
    camera.FocusPointLongitude += dLon;
    camera.Range = std::floor(camera.Range + 0.5);
    if (!GEApp().setCamera(camera, FlightSpeed)) return dropLink();
    // Shows the camera as it was sent, without reading it back.
    showCamera(camera);
    if (!readViewBounds()) dropLink();
}

bool GESaveRectifiedImage(const std::string& file, double shift) {
    // The picture, its footprint set and its world file are replaced below: never under a loaded
    // layer, and never another data set's files of that name.
    if (model::IsLoadedLayerFile(file) || !model::IsImageFootprintSet(file)) return false;
    const long temp = model::GetFreeTempLayer();
    // Covers the case that no temporary slot is free; nothing has been written yet.
    if (!model::IsTempLayerSlot(temp)) return false;
    bool saved = false;
    {
        // The guard lives in an inner block, so it ends before the slot is emptied, and it also
        // ends on the early return below.
        model::LayerBusyGuard busy(temp, "Save Rectified Image");
        if (!GEApp().saveScreenshot(file, 100)) return false;
        platform::DoEvents();
        // Companion files of an earlier save under this name go only after the new picture is
        // written, so a failed screenshot leaves them in place. The load then starts from the
        // picture alone.
        for (const char* ext : {"dbf", "shx", "shp"})
            model::DeleteFileIfExists(model::ChangeFileExt(file, ext));
        model::DeleteFileIfExists(model::GetWorldFilePath(file));

        model::LoadImageLayer(temp, file);
        if (model::LayerTable[temp].LoadState == model::LayerImageLoaded) {
            model::LayerTable[temp].Name = model::GetFileTitle(file);
            // Two records, one for each control point written below.
            tables::AddEmptyRecords(temp, 2);
            // Adding the records ended the busy mark; the slot stays taken until it is emptied. The
            // table may have grown while the records yielded: the slot is looked up again.
            model::SetLayerBusy(temp, true, "Save Rectified Image");
            const model::LayerRecord& rec = model::LayerTable[temp];
            const platform::GEViewBoundsRecord& b = platform::GEViewBounds;
            // The share cut from each side. A shift of 0.9545 gives 0.0455, so a view from 30 to
            // 40 degrees east becomes 30.455 to 39.545; a shift of 1 cuts nothing.
            const double cut = 1 - shift;
            const double west = b.West + (b.East - b.West) * cut, east = b.East - (b.East - b.West) * cut;
            const double north = b.North - (b.North - b.South) * cut,
                         south = b.South + (b.North - b.South) * cut;
            // The image's bottom-right corner in its own frame, taken before the control points move
            // the layer's box.
            const double right = rec.Shape.ShpHeader.Xmax, bottom = rec.Shape.ShpHeader.Ymin;
            // Without both records in the shapes and in the table there is nothing to rectify by,
            // and saved stays false.
            if (rec.Shape.FeatureCount >= 2 && rec.Table.RecordCount >= 2) {
                // Two opposite corners fix the picture's position and scale: its origin goes to
                // the north-west corner and its bottom right to the south-east.
                writeControlPoint(temp, 1, 0, 0, west, north);
                writeControlPoint(temp, 2, right, bottom, east, south);
                model::SaveShapeLayer(temp, model::ChangeFileExt(file, "shp"));
                // Taken before the table is saved, so that the result belongs to the shape save
                // alone.
                const bool shapesSaved = model::ShpIOError == 0;
                model::SaveDbf(temp);
                saved = shapesSaved && model::DbfError == 0;
                if (saved) model::RectifyImageLayer(temp);
                // Success needs a world file as well as error-free saves, since that file carries
                // the picture's placement.
                saved = saved && model::LayerTable[temp].Image.HasWorldFile;
            }
        }
        // Run whether or not the load worked, so the files are closed before the caller opens the
        // image as a new layer.
        model::CloseShapeFiles(temp);
        model::CloseDbf(temp);
    }
    model::ClearLayerRecord(temp);
    return saved;
}

void GEGoToFeature(long layer, long feature, double altitude) {
    if (!model::IsLayerSlot(layer)) return;
    const model::LayerShpState& s = model::LayerTable[layer].Shape;
    // Features are numbered from 1 and used directly as the index, so the vector must hold more
    // than feature entries.
    if (feature < 1 || feature > s.FeatureCount || feature >= static_cast<long>(s.Features.size())) return;
    const model::ShpFeature& f = s.Features[static_cast<std::size_t>(feature)];
    double lat = 0, lon = 0;
    // The middle of the box in map units: from 10 to 20 it is 10 + 10 / 2 = 15. It is converted to
    // degrees before the flight, and a failed conversion ends the command silently.
    if (!GEMapPointToLatLon(f.Xmin + std::abs(f.Xmax - f.Xmin) / 2, f.Ymin + std::abs(f.Ymax - f.Ymin) / 2,
                            lat, lon))
        return;
    GEGotoLatLon(lat, lon, altitude, false, false);
}

// Works like GEGoToFeature, but from the extent in the layer's header. On a map in degrees an
// extent of zeros gives the point 0, 0, for which GEGotoLatLon does nothing.
void GEGoToLayer(long layer, double altitude) {
    if (!model::IsLayerSlot(layer)) return;
    const model::ShpFileHeader& h = model::LayerTable[layer].Shape.ShpHeader;
    double lat = 0, lon = 0;
    if (!GEMapPointToLatLon(h.Xmin + std::abs(h.Xmax - h.Xmin) / 2, h.Ymin + std::abs(h.Ymax - h.Ymin) / 2,
                            lat, lon))
        return;
    GEGotoLatLon(lat, lon, altitude, false, false);
}

} // namespace exchange
