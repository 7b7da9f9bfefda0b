#pragma once
// Loads a .shp/.shx pair into a layer's shape state (the layout is in shapefile_format.h). Driven
// by OpenShapeLayer (shape_layer_files.h), which closes the files afterwards; the .dbf is not read
// here. Every operation takes the layer index first; a path may name any file of the set.
//
// The files are untrusted. Every count, start and offset is checked against the record's content
// length and the file size before anything is allocated or indexed; a record that fails the checks
// becomes a deleted placeholder (type 0, one part holding one point at the header's (Xmin, Ymax)).
// Without a usable .shx the records are walked by their own content lengths.
#include <cstdint>
#include <string>

namespace model {

// Record content a thread takes at least when ReadAllShapes reads a layer on several threads: below
// it, starting a thread costs more than the work it takes. Tests lower it so that small files are read
// on several threads too; ClearShapeLayerFiles restores it.
inline constexpr std::uint64_t DefaultShapeReadBytesPerThread = std::uint64_t{8} << 20;
inline std::uint64_t ShapeReadBytesPerThread = DefaultShapeReadBytesPerThread;

// Opens the .shx beside path and reads its header: FeatureCount from the header's file length
// (bounded by the entries the file really holds) and ShxOpen. A missing .shx, or one whose file
// code is not 9994, leaves FeatureCount 0 and ShxOpen false (the .shp is then read without it).
void OpenShxFile(long layer, const std::string& path);
// Opens the .shp beside path and reads its header: WorkShapeType and ShpOpen (false when the file
// is missing or its file code is not 9994, and ShpOpenFailure says which); always clears
// ShapesModified.
void OpenShpFile(long layer, const std::string& path);
// Why the last OpenShpFile left ShpOpen false, in words for the log ("" when it opened).
inline std::string ShpOpenFailure;
// Reads the index entry of record r into CurShxEntry; false when it lies beyond the index.
bool ReadShxEntry(long layer, long r);
// Positions the .shp at record r (through the index when it is open, else at the next record) and
// reads its header into CurRecordHeader; false when there is no such record.
bool ReadShpRecordHeader(long layer, long r);
// Parses record r into Features[r].
void ReadShpRecord(long layer, long r);
// Reads every record, then prepares slot 0 as the image frame, drops the layer's undo steps and
// recomputes the layer extent; ShapesModified ends false. The records are found one after another,
// then parsed on up to four threads (one per ShapeReadBytesPerThread of content, never more than the
// machine has cores); the features are the same as read one by one.
void ReadAllShapes(long layer);

// The records of the layer that could not be read from its .shp (ShpFeature::Unread), for a person:
// their count and numbers ("3 records of its .shp could not be read: 121, 125 to 126"); "" when
// every record was read.
std::string UnreadRecordsText(long layer);
// False, with the notice logged, when the layer holds records its .shp could not give: a .shp written
// from it (a save, a Save As, a pack) would lose them, so none is written. Every writer of shapes
// asks it.
bool ShapesMayBeWritten(long layer);

} // namespace model
