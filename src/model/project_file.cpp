#include "model/project_file.h"

#include "model/binary_io.h"
#include "model/busy_stop.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/path_services.h"
#include "model/progress_panel.h"
#include "model/save_failure.h"
#include "model/selection_bits.h"
#include "model/spheroid_table.h"
#include "platform/vb_runtime.h"

#include <climits>
#include <deque>
#include <stdexcept>
#include <vector>

namespace model {

namespace {

// Projects written before this version are refused.
constexpr double OldestProjectVersion = 1.17;
// The fewest bytes a layer block can take (every string empty, one class, no selection byte beyond
// the two of an empty layer); bounds the layer count a file can claim.
constexpr std::uint64_t MinLayerBlockBytes = 157;
// The fewest bytes of one value class (no class value string).
constexpr std::uint64_t MinClassBytes = 10;

// A failure while reading or writing, with the description the log shows.
struct ProjectError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const char* const PastEnd = "Input past end of file";

std::uint8_t byteOf(long v) {
    return static_cast<std::uint8_t>(v);
}

void writeRgb(BinaryWriter& out, const RgbTriplet& t) {
    out.u8(t.Red);
    out.u8(t.Green);
    out.u8(t.Blue);
}

RgbTriplet readRgb(BinaryReader& in) {
    RgbTriplet t;
    t.Red = in.u8();
    t.Green = in.u8();
    t.Blue = in.u8();
    return t;
}

// The number of selection bytes a layer of c features stores: R((c + 7) / 8) + 1.
long selectionByteCount(long c) {
    return SelectionByteBound(c) + 1;
}

// ---- Writing -----------------------------------------------------------------------------------

// The stored path: the file name alone when the layer lies in the project's own folder (compared
// exactly, letter case included), so that a moved project folder still finds its layers.
std::string storedLayerPath(const std::string& layerPath, const std::string& projectPath) {
    if (GetFileDir(layerPath) == GetFileDir(projectPath)) return GetFileTitle(layerPath);
    return layerPath;
}

void writeLayerBlock(BinaryWriter& out, long k) {
    const LayerRecord& r = LayerTable[k];
    const long c = r.SavedCount;
    // L3, L4: the selection bytes for the saved feature count, zero where the array is shorter.
    out.i32(static_cast<std::int32_t>(c));
    const long n = selectionByteCount(c);
    for (long b = 0; b < n; ++b)
        out.u8(b < static_cast<long>(r.SelBits.size()) ? r.SelBits[static_cast<std::size_t>(b)] : 0);
    out.u8(r.Visible ? 1 : 0); // L5
    out.u8(byteOf(r.ScaleMode));
    out.f64(r.MinScale); // L6
    out.f64(r.MaxScale);
    out.u8(r.ShowVertices ? 1 : 0); // L7
    out.u8(byteOf(r.VertexSize));
    out.i32(static_cast<std::int32_t>(r.ClassField)); // L8
    out.i32(static_cast<std::int32_t>(r.ClassLast));
    for (long cl = 0; cl <= r.ClassLast; ++cl) { // L9
        auto at = [cl](const auto& v, auto fallback) {
            return cl < static_cast<long>(v.size()) ? v[static_cast<std::size_t>(cl)] : fallback;
        };
        writeRgb(out, at(r.ClassPenRgb, RgbTriplet{}));
        writeRgb(out, at(r.ClassFillRgb, RgbTriplet{}));
        out.u8(byteOf(at(r.ClassDrawMode, 0)));
        out.u8(byteOf(at(r.ClassPenStyle, 0)));
        out.u8(byteOf(at(r.ClassPenWidth, 0)));
        out.u8(byteOf(at(r.ClassFillStyle, 0)));
        WriteLenString(out, at(r.ClassValue, std::string()));
    }
    out.u8(r.Selectable ? 1 : 0); // L10
    writeRgb(out, r.SelPenRgb);   // L11
    writeRgb(out, r.SelFillRgb);
    out.u8(byteOf(r.SelDrawMode)); // L12
    out.u8(byteOf(r.SelPenStyle));
    out.u8(byteOf(r.SelPenWidth));
    out.u8(byteOf(r.SelFillStyle));
    out.u8(r.Editable ? 1 : 0);
    writeRgb(out, r.EditPenRgb); // L13
    writeRgb(out, r.EditFillRgb);
    out.u8(byteOf(r.EditDrawMode)); // L14: vertex width before pen width
    out.u8(byteOf(r.EditPenStyle));
    out.u8(byteOf(r.EditVertexWidth));
    out.u8(byteOf(r.EditPenWidth));
    out.u8(byteOf(r.EditFillStyle));
    out.u8(r.ShowLabels ? 1 : 0);
    out.i32(static_cast<std::int32_t>(r.LabelField));           // L15
    WriteLenString(out, platform::TrimBlanks(r.LabelFontName)); // L16
    out.u8(r.LabelBold ? 1 : 0);                                // L17
    out.u8(r.LabelItalic ? 1 : 0);
    out.u8(byteOf(r.LabelSize));
    writeRgb(out, r.LabelRgb);        // L18
    out.u8(r.LabelForceSize ? 1 : 0); // L19
    out.u8(r.LabelScaleWithMap ? 1 : 0);
    out.f64(r.LabelRefScale);         // L20
    out.u8(byteOf(r.LabelScaleMode)); // L21
    out.f64(r.LabelMinScale);         // L22
    out.f64(r.LabelMaxScale);
    out.u8(r.UseNetFactor ? 1 : 0);                       // L23
    out.i32(static_cast<std::int32_t>(r.NetFactorField)); // L24
    writeRgb(out, r.NetPenRgb);                           // L25
    writeRgb(out, r.NetFillRgb);
    out.u8(byteOf(r.NetDrawMode)); // L26
    out.u8(byteOf(r.NetPenStyle));
    out.u8(byteOf(r.NetPenWidth));
    out.u8(byteOf(r.NetFillStyle));
    out.u8(r.HyperlinkOn ? 1 : 0);
    out.i32(static_cast<std::int32_t>(r.HyperlinkField));          // L27
    out.u8(byteOf(r.HyperlinkMode));                               // L28
    WriteLenString(out, platform::TrimBlanks(r.HyperlinkProgram)); // L29
    out.u8(r.Show3D ? 1 : 0);                                      // L30
    out.i32(static_cast<std::int32_t>(r.FixedHeight));             // L31
    out.i32(static_cast<std::int32_t>(r.HeightField));
    out.u8(byteOf(r.HeightSource)); // L32
    out.u8(byteOf(r.HeightScaleMode));
    // L33: the .shp header box, each value rounded to the nearest Single.
    const ShpFileHeader& h = r.Shape.ShpHeader;
    out.f32(static_cast<float>(h.Xmin));
    out.f32(static_cast<float>(h.Ymin));
    out.f32(static_cast<float>(h.Xmax));
    out.f32(static_cast<float>(h.Ymax));
    out.u8(byteOf(r.ScriptPeriod));                            // L34
    WriteLenString(out, platform::TrimBlanks(r.RecordScript)); // L35
    WriteLenString(out, platform::TrimBlanks(r.StartScriptUrl));
}

void writeUserSystems(BinaryWriter& out) {
    const long last = spheroidUpperBound();
    const long u = last > LastBuiltinSystem ? last - LastBuiltinSystem : 0;
    out.i32(static_cast<std::int32_t>(u));
    for (long s = LastBuiltinSystem + 1; s <= last; ++s) {
        const SpheroidRecord& c = SpheroidTable[static_cast<std::size_t>(s)];
        WriteLenString(out, platform::TrimBlanks(c.Name));
        WriteLenString(out, platform::TrimBlanks(c.Code));
        for (double v : {c.SemiMajor, c.SemiMinor, c.InvFlattening, c.FalseEasting, c.FalseNorthing,
                         c.CentralMeridian, c.ScaleFactor, c.LatitudeOfOrigin})
            out.f64(v);
    }
    out.i32(static_cast<std::int32_t>(u));
    for (long s = LastBuiltinSystem + 1; s <= last; ++s) {
        const SpheroidRecord& c = SpheroidTable[static_cast<std::size_t>(s)];
        for (double v : {c.ShiftDX, c.ShiftDY, c.ShiftDZ, c.RotXSec, c.RotYSec, c.RotZSec, c.ShiftScale})
            out.f64(v);
    }
}

// ---- Reading -----------------------------------------------------------------------------------

// A path as written on Windows: a drive letter or a backslash.
bool isWindowsPath(const std::string& p) {
    bool drive =
        p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
    return drive || p.find('\\') != std::string::npos;
}

// The layer file a stored path names. A name without a folder lies in the project's folder. A
// Windows path that does not exist here is tried in the project's folder under its file name.
std::string resolveLayerPath(const std::string& stored, const std::string& projectDir) {
    if (stored.find('/') == std::string::npos && stored.find('\\') == std::string::npos)
        return projectDir + stored;
    if (isWindowsPath(stored) && !FileExists(stored)) {
        const std::string local = projectDir + GetFileTitle(stored);
        if (FileExists(local)) {
            LogMessage("Layer " + stored + " has been opened as " + local);
            return local;
        }
    }
    return stored;
}

void requireBytes(const BinaryReader& in, std::uint64_t count) {
    if (count > in.remaining()) throw ProjectError(PastEnd);
}

void readLayerBlock(BinaryReader& in, double version, const std::string& projectDir, LayerRecord& r) {
    r.Name = ReadLenString(in); // L1
    const std::string stored = ReadLenString(in);
    if (in.overrun()) throw ProjectError(PastEnd);
    // No file system holds a longer path; a stranger's project that stores one is not worked through.
    if (stored.size() > PATH_MAX)
        throw ProjectError("A layer's stored path is longer than any path a file system holds (" +
                           std::to_string(stored.size()) + " bytes)");
    r.Path = resolveLayerPath(stored, projectDir); // L2

    const long c = in.i32(); // L3
    if (c < 0) throw ProjectError("Subscript out of range");
    const long bytes = selectionByteCount(c);
    requireBytes(in, static_cast<std::uint64_t>(bytes));
    r.SavedCount = c;
    r.SelBits.assign(static_cast<std::size_t>(bytes), 0); // L4
    in.read(r.SelBits.data(), r.SelBits.size());
    r.MarkBits.clear();

    r.Visible = in.u8() != 0; // L5
    r.ScaleMode = in.u8();
    r.MinScale = in.f64(); // L6
    r.MaxScale = in.f64();
    r.ShowVertices = in.u8() != 0; // L7
    r.VertexSize = in.u8();
    r.ClassField = 0;
    r.ClassLast = 0;
    if (version > 3.9) { // L8
        r.ClassField = in.i32();
        r.ClassLast = in.i32();
    }
    if (r.ClassLast < 0) throw ProjectError("Subscript out of range");
    requireBytes(in, (static_cast<std::uint64_t>(r.ClassLast) + 1) * MinClassBytes);
    const auto classes = static_cast<std::size_t>(r.ClassLast) + 1;
    r.ClassPenRgb.assign(classes, {});
    r.ClassFillRgb.assign(classes, {});
    r.ClassPenColor.assign(classes, 0);
    r.ClassFillColor.assign(classes, 0);
    r.ClassDrawMode.assign(classes, 0);
    r.ClassPenStyle.assign(classes, 0);
    r.ClassPenWidth.assign(classes, 0);
    r.ClassFillStyle.assign(classes, 0);
    r.ClassValue.assign(classes, std::string());
    for (std::size_t k = 0; k < classes; ++k) { // L9
        r.ClassPenRgb[k] = readRgb(in);
        r.ClassFillRgb[k] = readRgb(in);
        r.ClassDrawMode[k] = in.u8();
        r.ClassPenStyle[k] = in.u8();
        r.ClassPenWidth[k] = in.u8();
        r.ClassFillStyle[k] = in.u8();
        if (version > 3.9) r.ClassValue[k] = ReadLenString(in);
        if (in.overrun()) throw ProjectError(PastEnd);
    }
    r.Selectable = in.u8() != 0; // L10
    r.SelPenRgb = readRgb(in);   // L11
    r.SelFillRgb = readRgb(in);
    r.SelDrawMode = in.u8(); // L12
    r.SelPenStyle = in.u8();
    r.SelPenWidth = in.u8();
    r.SelFillStyle = in.u8();
    r.Editable = in.u8() != 0;
    r.EditPenRgb = readRgb(in); // L13
    r.EditFillRgb = readRgb(in);
    r.EditDrawMode = in.u8(); // L14: vertex width before pen width
    r.EditPenStyle = in.u8();
    r.EditVertexWidth = in.u8();
    r.EditPenWidth = in.u8();
    r.EditFillStyle = in.u8();
    r.ShowLabels = in.u8() != 0;
    r.LabelField = in.i32();             // L15
    r.LabelFontName = ReadLenString(in); // L16
    r.LabelBold = in.u8() != 0;          // L17
    r.LabelItalic = in.u8() != 0;
    r.LabelSize = in.u8();
    r.LabelRgb = r.ClassPenRgb[0];
    if (version > 3.91) r.LabelRgb = readRgb(in); // L18
    r.LabelForceSize = false;
    r.LabelScaleWithMap = false;
    r.LabelRefScale = 0;
    if (version > 4.0) {
        r.LabelForceSize = in.u8() != 0; // L19
        r.LabelScaleWithMap = in.u8() != 0;
        r.LabelRefScale = in.f64(); // L20
    }
    r.LabelScaleMode = in.u8(); // L21
    r.LabelMinScale = in.f64(); // L22
    r.LabelMaxScale = in.f64();
    r.UseNetFactor = in.u8() != 0; // L23
    r.NetFactorField = in.i32();   // L24
    r.NetPenRgb = readRgb(in);     // L25
    r.NetFillRgb = readRgb(in);
    r.NetDrawMode = in.u8(); // L26
    r.NetPenStyle = in.u8();
    r.NetPenWidth = in.u8();
    r.NetFillStyle = in.u8();
    r.HyperlinkOn = in.u8() != 0;
    r.HyperlinkField = in.i32();            // L27
    r.HyperlinkMode = in.u8();              // L28
    r.HyperlinkProgram = ReadLenString(in); // L29
    r.Show3D = in.u8() != 0;                // L30
    r.FixedHeight = in.i32();               // L31
    r.HeightField = in.i32();
    r.HeightSource = in.u8(); // L32
    r.HeightScaleMode = in.u8();
    r.HeightScaleMin = 0;
    r.HeightScaleMax = 0;
    r.SavedExtent.XMin = in.f32(); // L33
    r.SavedExtent.YMin = in.f32();
    r.SavedExtent.XMax = in.f32();
    r.SavedExtent.YMax = in.f32();
    r.ScriptPeriod = in.u8(); // L34
    r.ScriptPalette = 0;
    r.RecordScript = ReadLenString(in); // L35
    r.StartScriptUrl = ReadLenString(in);
    if (in.overrun()) throw ProjectError(PastEnd);
    r.LastPropTab = 1;
    r.Shape.ExtentPending = false;
}

// Every Long colour rebuilt from its triplet, through the triplet setters.
void rebuildColours(long k) {
    LayerRecord& r = LayerTable[k];
    for (long cl = 0; cl <= r.ClassLast; ++cl) {
        RgbToLyrClassForeColor(k, r.ClassPenRgb[static_cast<std::size_t>(cl)], cl);
        RgbToLyrClassFillColor(k, r.ClassFillRgb[static_cast<std::size_t>(cl)], cl);
    }
    RgbToLyrLabelColor(k, r.LabelRgb);
    RgbToLyrSelForeColor(k, r.SelPenRgb);
    RgbToLyrSelFillColor(k, r.SelFillRgb);
    RgbToLyrEditForeColor(k, r.EditPenRgb);
    RgbToLyrEditFillColor(k, r.EditFillRgb);
    RgbToLyrNetForeColor(k, r.NetPenRgb);
    RgbToLyrNetFillColor(k, r.NetFillRgb);
}

struct UserSystem {
    SpheroidRecord Record;
};

struct DatumShift {
    double DX = 0, DY = 0, DZ = 0, RX = 0, RY = 0, RZ = 0, Scale = 0;
};

// Ends a failed open: no layer is left open and no project is current. The reason is a notice, as
// every failure is, so that a batch that could not read its project ends with status 1.
void failOpen(const std::string& message) {
    LayerLoadResult = 1;
    LogMessage(" *** " + message + " *** ");
    CloseAllLayers();
}

} // namespace

void ClearProjectFile() {
    ProjectPath.clear();
    ProjectReserved = 0;
}

std::string GetProjectPath() {
    return ProjectPath;
}

void SaveProject(const std::string& path) {
    ClearSaveFailure();
    LayerLoadResult = 0;
    ProjectModified = false;
    ProjectPath = ChangeFileExt(path, "qvx");
    BinaryWriter out;
    try {
        if (!out.open(ProjectPath))
            throw ProjectError(
                FileExists(GetFileDir(ProjectPath)) || GetFileDir(ProjectPath).empty()
                    ? (SaveFailureReason.empty() ? "Path/File access error" : SaveFailureReason)
                    : "Path not found");
        ProjectVersion = CurrentProjectVersion;
        out.f64(ProjectVersion);                        // 1
        out.i32(static_cast<std::int32_t>(LayerCount)); // 2
        out.f64(ProjectReserved);                       // 3
        const ProjectMapWindow w = mapStateHooks().projectMapWindow();
        out.i32(w.PixelsWide); // 4
        out.i32(w.PixelsHigh);
        out.f64(w.Left); // 5
        out.f64(w.Top);
        out.f64(w.Right);
        out.f64(w.Bottom);
        for (std::uint8_t b : mapStateHooks().mapProjectionSettings()) // 6
            out.u8(b);
        std::string unsaved;                     // the first layer whose changes did not reach its files
        for (long k = 1; k <= LayerCount; ++k) { // 7
            WriteLenString(out, platform::TrimBlanks(LayerTable[k].Name));
            WriteLenString(out, storedLayerPath(LayerTable[k].Path, ProjectPath));
            // Saved first, so that SavedCount and the extent written below are those on disk.
            SaveLayerIfModified(k);
            const LayerRecord& r = LayerTable[k];
            if (unsaved.empty() &&
                (ShapesChanged(r.Shape) || r.Table.TableModified || r.Image.PictureModified))
                unsaved = r.Name;
            writeLayerBlock(out, k);
        }
        // Every layer had its try; a project that says it was saved must not hide a failed one.
        if (!unsaved.empty()) throw ProjectError("Layer " + unsaved + " has not been saved");
        writeUserSystems(out); // 8 to 11
        if (out.failed() || !out.commit())
            throw ProjectError(SaveFailureReason.empty() ? "Device I/O error" : SaveFailureReason);
    } catch (const std::exception& e) {
        out.abandon();
        LayerLoadResult = 1;
        ProjectModified = true; // nothing was saved
        // The command's own line, then what stopped it on a line of its own.
        LogMessage(" *** Save Project has been canceled *** ");
        LogMessage(std::string(" *** ") + e.what() + " *** ");
    }
}

namespace {

// One line for the layers whose files are missing, naming the first of them: a project of thousands
// of such entries gets one line, not thousands.
void logMissingLayerFiles(const std::vector<std::string>& missing) {
    constexpr std::size_t Named = 10;
    std::string names;
    for (std::size_t k = 0; k < missing.size() && k < Named; ++k)
        names += (k ? ", " : "") + missing[k];
    if (missing.size() > Named) names += " and " + std::to_string(missing.size() - Named) + " more";
    LogMessage(" *** " + std::to_string(missing.size()) + " layer" + (missing.size() == 1 ? "" : "s") +
               " of the project could not be loaded, their files are missing: " + names + " *** ");
}

} // namespace

void OpenProject(const std::string& path, long width, long height, double& left, double& top, double& right,
                 double& bottom, ProgressPanel* panel) {
    (void)width, (void)height; // replaced by the saved picture size for the layer loads
    LayerLoadResult = 0;
    ProjectModified = false;
    ProjectPath = ChangeFileExt(path, "qvx");
    const std::string projectPath = ProjectPath;
    try {
        BinaryReader in;
        if (!in.open(projectPath))
            throw ProjectError(FileExists(projectPath) ? "Path/File access error" : "File not found");
        const double version = in.f64(); // 1
        if (in.overrun()) throw ProjectError(PastEnd);
        ProjectVersion = version;
        if (!(version >= OldestProjectVersion)) {
            failOpen("Can not open an Old Version Prject : " + projectPath);
            return;
        }
        const long n = in.i32();          // 2
        const double reserved = in.f64(); // 3
        const long pixelsWide = in.i32(); // 4
        const long pixelsHigh = in.i32();
        const double wLeft = in.f64(); // 5
        const double wTop = in.f64();
        const double wRight = in.f64();
        const double wBottom = in.f64();
        MapProjectionBytes settings = mapStateHooks().mapProjectionSettings();
        if (version > 3.6) { // 6
            for (auto& b : settings)
                b = in.u8();
        } else if (version > OldestProjectVersion) { // 6': the map unit alone
            settings[0] = in.u8();
        }
        if (in.overrun()) throw ProjectError(PastEnd);
        if (n < 0) throw ProjectError("Subscript out of range");
        requireBytes(in, static_cast<std::uint64_t>(n) * MinLayerBlockBytes);

        // Everything is read and checked before any layer is touched.
        const std::string projectDir = GetFileDir(projectPath);
        std::vector<LayerRecord> layers(static_cast<std::size_t>(n));
        for (auto& r : layers)
            readLayerBlock(in, version, projectDir, r); // 7

        std::vector<SpheroidRecord> systems;
        if (!in.atEnd()) {
            long u = in.i32();             // 8
            while (!in.atEnd() && u > 0) { // 9
                SpheroidRecord s;
                s.Name = ReadLenString(in);
                s.Code = ReadLenString(in);
                s.SemiMajor = in.f64();
                s.SemiMinor = in.f64();
                s.InvFlattening = in.f64();
                s.FalseEasting = in.f64();
                s.FalseNorthing = in.f64();
                s.CentralMeridian = in.f64();
                s.ScaleFactor = in.f64();
                s.LatitudeOfOrigin = in.f64();
                if (in.overrun()) throw ProjectError(PastEnd);
                s.FalseNorthingSouth = s.FalseNorthing;
                systems.push_back(std::move(s));
                u -= 1;
            }
        }
        std::vector<DatumShift> shifts;
        if (!in.atEnd()) {
            long u = in.i32();             // 10
            while (!in.atEnd() && u > 0) { // 11
                DatumShift d;
                d.DX = in.f64();
                d.DY = in.f64();
                d.DZ = in.f64();
                d.RX = in.f64();
                d.RY = in.f64();
                d.RZ = in.f64();
                d.Scale = in.f64();
                if (in.overrun()) throw ProjectError(PastEnd);
                shifts.push_back(d);
                u -= 1;
            }
        }
        in.close();

        // Install: the layer table holds exactly the project's layers and empty temporary slots.
        for (long i = 1; i <= LayerCount; ++i)
            if (LayerTable.contains(i)) closeLayerFiles(i);
        LayerCount = n;
        LayerTable.redim(FirstTempLayer, n);
        for (long k = 1; k <= n; ++k) {
            LayerTable[k] = std::move(layers[static_cast<std::size_t>(k - 1)]);
            rebuildColours(k);
            // What this file chose to run asks the user first.
            LayerRecord& r = LayerTable[k];
            r.Origin.HyperlinkProgram = !platform::TrimBlanks(r.HyperlinkProgram).empty();
            r.Origin.ScheduleAwaitingConsent = r.ScriptPeriod != 0;
        }
        ProjectReserved = reserved;
        mapStateHooks().setMapProjectionSettings(settings);
        std::vector<std::string> missing;
        {
            // Nothing else may touch a layer of the project while it opens; the stop key reaches them.
            std::deque<LayerBusyGuard> busy;
            for (long k = 1; k <= n; ++k) {
                busy.emplace_back(k, "Open Project");
                SetLayerStop(k, false);
            }
            ProgressReport progress(panel, false);
            progress.start(1, static_cast<int>(n), "Open Project");
            for (long k = 1; k <= n; ++k) {
                LoadProjectLayer(k, pixelsWide, pixelsHigh, wLeft, wTop, wRight, wBottom);
                // A layer whose files are missing stays in the project, not loaded.
                if (!FileExists(LayerTable[k].Path)) missing.push_back(LayerTable[k].Path);
                LayerLoadResult = 0;
                progress.step(static_cast<int>(k));
                YieldToEvents();
                if (k < n && AnyLayerStopRequested()) {
                    LogMessage(" *** Open Project " + GetFileTitle(projectPath) +
                               " has been stopped: " + std::to_string(n - k) + " of its " +
                               std::to_string(n) + " layers are left in it without their files read *** ");
                    break;
                }
            }
            for (long k = 1; k <= n; ++k)
                SetLayerStop(k, false);
        }
        if (!missing.empty()) logMissingLayerFiles(missing);

        // The datum shifts belong to the systems this project appended, wherever they landed.
        const long firstAppended = spheroidUpperBound() + 1;
        for (const SpheroidRecord& s : systems)
            AddSpheroidRecord(s.Name, s.Code, s.SemiMajor, s.SemiMinor, s.InvFlattening, s.FalseEasting,
                              s.FalseNorthing, s.FalseNorthingSouth, s.CentralMeridian, s.ScaleFactor,
                              s.LatitudeOfOrigin, 0, 0, 0, 0, 0, 0, 0);
        for (std::size_t r = 0; r < shifts.size() && r < systems.size(); ++r) {
            const DatumShift& d = shifts[r];
            SetDatumShift(firstAppended + static_cast<long>(r), d.DX, d.DY, d.DZ, d.RX, d.RY, d.RZ, d.Scale);
        }
        // A project's own systems are judged as a .prj's are: one that cannot be used is named now
        // (it keeps its place, so that the project's other numbers still point where they did), and
        // every conversion refuses it.
        for (long k = firstAppended; k <= spheroidUpperBound(); ++k)
            if (const std::string problem =
                    coordinateSystemProblem(SpheroidTable[static_cast<std::size_t>(k)]);
                !problem.empty())
                LogMessage(" *** The coordinate system " + SpheroidTable[static_cast<std::size_t>(k)].Name +
                           " of the project " + projectPath + " can not be used: " + problem + " *** ");
        left = wLeft;
        top = wTop;
        right = wRight;
        bottom = wBottom;
    } catch (const std::exception& e) {
        failOpen("Can not open Prject " + projectPath + " : " + e.what());
    }
}

} // namespace model
