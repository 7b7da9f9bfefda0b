#pragma once
// Writes a layer's shape state as a .shp/.shx pair (layout in shapefile_format.h) and creates the
// header-only .shp of a new layer. Whole files only: no record is updated in place. Saves are
// driven by SaveShapeLayer and SaveShapeLayerPacked (shape_layer_files.h), which commit or discard
// the new files and close them. Every operation takes the layer index first; a path may name any
// file of the set.
//
// The headers carry ShpHeader's version, reserved Longs, box and Z and M ranges as they stand (the
// box is the layer extent as last computed; nothing here recomputes it or the ranges), so the same
// layer saved twice gives the same bytes. Z types always get their M section; an M that a feature
// does not have is written as "no data" (NoMeasure). A polygon ring whose last vertex is not its
// first is written closed (the first vertex once more); the layer in memory is left as it is.
#include "model/shape_types.h"

#include <functional>
#include <string>

namespace model {

// Makes the .shp of path a header-only file of the given type (file length 50) and leaves it open;
// the layer gets that working shape type, FeatureCount 0 and SavedCount 0. The old .shx, .dbf and
// spatial indexes of path are deleted once the new .shp is in place (the caller creates the table).
// ShpIOError is 1 when the file could not be made (nothing is then deleted), else 0.
void CreateShapeFile(long layer, const std::string& path, long shapeType);
// Starts a new .shx for path (written beside it until committed) holding its header: a copy of
// ShpHeader with file length 50 + 4 * FeatureCount and the working shape type; ShxOpen.
void OpenShxForWrite(long layer, const std::string& path);
// Starts a new .shp for path holding ShpHeader (its file length provisional); ShpOpen.
void OpenShpForWrite(long layer, const std::string& path);
// Puts the content length of the feature's record into CurShxEntry.
void SetRecordContentLength(long layer, long feature);
// Advances the running record offset, sets the content length and writes index entry n; false
// when the entry would pass the length in the .shx header.
bool WriteShxEntry(long layer, long feature, long n);
// WriteShxEntry, then the record header of record n at its offset in the .shp.
bool WriteShpRecordHeader(long layer, long feature, long n);
// Parts 0..NumParts-1 with vertices (a deleted part, count 0, takes no room in the file).
long CountNonEmptyParts(long layer, long feature);
// Writes the feature as record n. A deleted feature (type 0) becomes a null record; the Start of
// every part is recomputed in memory from the counts.
void WriteShpRecord(long layer, long feature, long n);
// Features 1..FeatureCount as records 1..FeatureCount, then the header; ShapesModified cleared.
void WriteAllShapes(long layer);
// Records 1..FeatureCount as WriteAllShapes writes them, record n being feature(n) (a feature of any
// layer, which is not changed: the part starts written are computed from the counts), then the
// header. A null feature(n) ends the writing: false, the files left for the caller to discard.
bool WriteShapesFrom(long layer, const std::function<const ShpFeature*(long)>& feature);
// The undeleted features as records 1..n in their order; each one's selection bit moves to its new
// number. The .shx header still counts every feature, so the caller drops that .shx.
void WriteUndeletedShapes(long layer);
// Writes ShpHeader (with the working shape type) at the start of the open .shp.
void RewriteShpHeader(long layer);

} // namespace model
