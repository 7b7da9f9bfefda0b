#pragma once
// The nested parts of a layer record: shape state, table state, image state, network state and the
// attribute-edit history. Every part is a plain value: a record copied when layers are reordered
// copies all of it. A default-constructed part is the state of a cleared record: every field empty,
// zero or false, and no file open.
//
// File numbers are the program's own numbers of open files (0 = none); the modules that open files
// keep the open handles under those numbers.
#include "model/shape_types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace model {

// ---- Shape state -------------------------------------------------------------------------------

struct LayerShpState {
    long WorkShapeType = 0;  // ShapeTypeCode every new or undeleted feature receives
    ShpFileHeader ShpHeader; // its box is the layer extent
    ShpFileHeader ShxHeader;
    ShpRecordHeader CurRecordHeader; // record header last read or written
    ShxIndexEntry CurShxEntry;       // index entry last read or written; the writer's running position
    long ShxFileNum = 0;
    long ShpFileNum = 0;
    long FeatureCount = 0; // features 1..FeatureCount
    bool ShpOpen = false;
    bool ShxOpen = false;
    // The geometry changed since it was read or saved.
    bool ShapesModified = false;
    // Set by every change to the geometry, also by the edits that leave ShapesModified (and the
    // layer list's mark) to a later refresh: a save writes the shapes when either is set, so that a
    // change never waits in memory while the save reports the layer saved.
    bool GeometryEdited = false;
    // A bulk operation changed features without recomputing the layer extent.
    bool ExtentPending = false;
    // Slots 0..at least FeatureCount; slot 0 is the image footprint of an image layer.
    std::vector<ShpFeature> Features;
};

// The geometry holds changes the files do not: what a save writes and the close questions ask about.
inline bool ShapesChanged(const LayerShpState& s) {
    return s.ShapesModified || s.GeometryEdited;
}

// ---- Table state -------------------------------------------------------------------------------

// One field of a layer's dBASE table. Entry 0 of the fields array is the deletion byte treated as a
// field (type 'C', length 1, start 0, end 0, empty name), so field k is entry k.
struct DbfFieldDesc {
    std::string FieldName;                      // the 11 name bytes as in the file
    char FieldType = 0;                         // 'N', 'C', 'D' or 'L'
    std::array<std::uint8_t, 4> FieldAddress{}; // as in the file (written 0)
    int FieldLength = 0;
    int FieldDecimals = 0;
    std::array<std::uint8_t, 14> FieldReserved{}; // as in the file
    // First and last byte of the field in the record buffer.
    int FieldStart = 0;
    int FieldEnd = 0;
    // "0." followed by FieldDecimals zeros when FieldDecimals > 0, else "0".
    std::string NumberFormat;
};

struct LayerDbfState {
    long DbfFileNum = 0;
    long EditCopyFileNum = 0;
    std::string EditCopyPath;
    std::uint8_t Version = 0;           // header byte 0
    std::array<std::uint8_t, 3> Date{}; // header bytes 1..3
    long RecordCount = 0;
    int HeaderLength = 0;
    int RecordLength = 0;
    std::array<std::uint8_t, 20> Reserved{}; // header bytes 12..31
    int FieldCount = 0;
    long CurrentRecord = 0;
    std::vector<DbfFieldDesc> Fields;       // 0..FieldCount
    std::vector<std::uint8_t> RecordBuffer; // one row, byte 0 the deletion byte
    // For each row 0..RecordCount its slot in the edit copy, -1 = not there; the last entry stands
    // for the next row to append and is always -1.
    std::vector<long> EditSlot;
    long EditLastSlot = 0; // -1 = none used (set by the table module when it opens a table)
    bool BufferDirty = false;
    // A read failed: the buffer is blank and belongs to no row, so nothing is stored from it until
    // a read succeeds or the buffer is blanked on purpose (BlankRecordBuffer).
    bool BufferLost = false;
    bool TableModified = false;
    bool TableLoaded = false;
    bool EditCopyOpen = false;
    bool FileOpen = false;
};

// ---- Image state -------------------------------------------------------------------------------

// The loaded picture of an image layer. The view subsystem derives its own picture from this, so
// that the model holds it without knowing how it is stored. Shared, like an object reference: a
// copied record refers to the same picture.
class LayerPicture {
public:
    virtual ~LayerPicture() = default;
};

// The bitmap description of a picture.
struct BitmapDesc {
    long Type = 0;
    long Width = 0;
    long Height = 0;
    long WidthBytes = 0;
    int Planes = 0;
    int BitsPixel = 0;
    long Bits = 0;
};

// The header of a 24-bit device-independent bitmap and its (empty) colour table.
struct DibInfoHeader {
    long Size = 0; // 40
    long Width = 0;
    long Height = 0;
    int Planes = 0;   // 1
    int BitCount = 0; // 24
    long Compression = 0;
    long SizeImage = 0;
    long XPelsPerMeter = 0;
    long YPelsPerMeter = 0;
    long ClrUsed = 0;
    long ClrImportant = 0;
    std::vector<long> Colors;
};

struct LayerImageState {
    long Reserved1 = 0;    // not used by the image operations
    std::string Reserved2; // not used by the image operations
    std::shared_ptr<LayerPicture> Picture;
    bool PictureLoaded = false;
    bool Rectified = false;
    // The placement read from the world file or the GeoTIFF tags, map units.
    double StoredLeft = 0;
    double StoredTop = 0;
    double StoredRight = 0;
    double StoredBottom = 0;
    long WidthPx = 0;
    long HeightPx = 0;
    bool HasWorldFile = false;
    bool PictureModified = false;
    // The folder of this user's that holds the image's control-point files when the image's own
    // folder could not take them (a share, a disc); "" while they lie beside the image.
    std::string FootprintElsewhere;
    long MemDC = 0;
    long PrevObject = 0;
    // 24-bit pixels, rows bottom-up, each row padded to a multiple of four bytes; only while a
    // pixel operation runs.
    std::vector<std::uint8_t> Pixels;
    BitmapDesc BitmapInfo;
    DibInfoHeader DibHeader;
};

// ---- Attribute-edit history --------------------------------------------------------------------

struct TableEditEntry {
    long Record = 0; // 1-based
    int Field = 0;   // 1-based
    std::string Value;
};

struct TableEditAction {
    long Count = 0;
    std::vector<TableEditEntry> Entries; // 0..Count-1
};

struct TableEditStep {
    long Position = 0;                  // last applied step; 0 = nothing to undo
    long Top = 0;                       // last step that exists
    std::vector<TableEditAction> Steps; // 0..Top; step 0 is never used
};

// ---- Network state -----------------------------------------------------------------------------

// One crossing as seen from the owning record (24 bytes in the .net file).
struct NetLink {
    std::int32_t OtherRecord = 0;
    double X = 0;
    double Y = 0;
    std::int32_t Segment = 0; // segment k joins vertices k-1 and k of the owning feature's part
};

struct NetArrival {
    std::int32_t OtherRecord = 0;
    double RouteLength = 0;
    double PassStamp = 0;
};

struct NetNode {
    std::vector<NetLink> Links; // 0..LastLink
    long Record = 0;
    long LastLink = 0; // -1 when the record has no links
    double Estimate = 0;
    bool Visited = false;
    std::vector<NetArrival> Arrivals; // 0..LastArrival
    long LastArrival = 0;             // -1 when the memo is empty
};

// One walked stretch of one feature of the stored route.
struct RoutePiece {
    long Record = 0;
    std::vector<ShpPoint> Points; // 0..LastPoint, in the feature's vertex order
    long LastPoint = 0;
};

struct LayerNetState {
    long NetFileNum = 0;
    long NtxFileNum = 0;
    std::vector<NetNode> Nodes; // 0..NodeCount; slot 0 is never filled
    long NodeCount = 0;
    std::vector<RoutePiece> Pieces; // 0..PieceCount; pieces 1..PieceCount, slot 0 holds nothing
    long PieceCount = 0;
    double RouteLength = 0; // map units times the network factors
};

} // namespace model
