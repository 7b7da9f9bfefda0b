#pragma once
// Converting a whole layer into a new shapefile of another shape type, optionally merging the
// records that share a value of one field into one destination feature (and summing their numeric
// fields). MakeConvertShapeFile makes the empty file set with the source's fields; ConvertLayerShapes
// fills it through a temporary layer slot with ConvertFeature, reporting in the calling window.
//
// The new set is built under a reserved temporary name beside the destination (TemporaryFileSet)
// and renamed over the destination's files only once it is complete, so a failed run leaves an
// existing file as it was; a run stopped by the user is complete with the records done so far. A destination
// whose files belong to a loaded layer, the source included, is refused: replacing them would pull them from
// under that layer. The new set takes the source's .prj (the one a conversion left it owing, if any) and
// .cpg; no side file of the set it replaces (projection, spatial index) survives.
#include "model/progress_panel.h"

#include <string>
#include <unordered_map>

namespace editing {

// Destination records started during the current ConvertLayerShapes run (records, or keys when
// grouping); shown in its result text.
inline long ConvertedCount = 0;

class DestinationRows;

// The group keys met during one run, each with its destination record (the k-th new key starts
// record k, since the destination starts empty and a key never splits into more records), and the
// run's destination rows when it keeps them in memory (nullptr: rows go through the table).
struct ConvertKeyList {
    std::unordered_map<std::string, long> records;
    DestinationRows* rows = nullptr;
};

// The refusal line of the conversion.
inline constexpr const char* ConvertCanceledNotice = " *** Convert Shape Types has been canceled *** ";

// Converts source record r into dst: a deleted feature is skipped; without a group field (-1) it
// becomes new records (ConvertedCount + 1); with one, the record's trimmed field text is the key and
// the feature is merged into the key's record (geometry appended, attributes copied or added), or
// starts a new record for a new key (ConvertedCount + 1). Keys compare exactly, case included.
void ConvertRecordByKey(long src, long r, long dst, int groupField, ConvertKeyList& keys, int mode);

// Converts the records of src that criteria takes (1 all, 2 selected, 3 unselected) into the file
// set MakeConvertShapeFile made for path, under the busy name "Convert Shape Type" on src and the
// temporary slot, with progress in window; yields after every record and stops at src's stop
// request. The result line stays in the window's txtFunc. The new file is not added to the map.
void ConvertLayerShapes(long src, const std::string& path, int criteria, model::ProgressPanel* window,
                        int groupField, int mode);

// Creates the empty file set of the given shape type with every field of src, ready for
// ConvertLayerShapes on the same path. ShpIOError and DbfError are both 1 when it could not be made
// (a folder that does not exist, a file that cannot be written, a loaded layer's path).
void MakeConvertShapeFile(long src, const std::string& path, long shapeType);

} // namespace editing
