#pragma once
// Physical sorting of a block of a layer's records: the layer's .shp, .shx and .dbf are rewritten
// with the records of the block in the order of their values, the records outside the block keeping
// their places, and every record keeping its selection bit and its deleted mark.
//
// Each record of the block gets a text key: the ValueSortKey of each field of the field block, joined
// without separator, one blank, and the record number zero-padded to one digit more than the record
// count has. Keys compare byte by byte; the record number makes them unique, so equal values keep
// their order ascending and come out reversed descending.
//
// The three new files are written under one exclusive "qvx" name in the layer's folder, checked to
// be complete, and only then renamed over the layer's files. A stop request (in the key phase or the
// copy phase) or a failure deletes the new files and leaves the layer's files and its state as they
// were. After a completed sort the layer is reopened (its attribute-edit history starts empty) and
// the map's undo steps that name the layer are dropped, since they name features by number.
#include <cstddef>
#include <cstdint>
#include <string>

namespace model {
class ProgressPanel;
}

namespace tables {

// The most bytes of new rows a sort holds at once; a larger table is written in several passes, each
// reading the layer's rows once.
inline std::size_t SortWindowBytes = std::size_t{64} << 20;

// Record rows recFrom..recTo (1-based, exchanged when reversed) by fields fldFrom..fldTo (1-based,
// likewise); order 0 ascending, 1 descending. The window's panel shows the progress and the function
// name. The caller has checked the busy mark and cleared the stop request. True when the layer's
// files were replaced.
bool SortLayerRows(long layer, long recFrom, long fldFrom, long recTo, long fldTo, int order,
                   model::ProgressPanel* window);

// The key of one record of layer's buffer over fields fldFrom..fldTo, for record number record of a
// table of recordCount records.
std::string RecordSortKey(long layer, long fldFrom, long fldTo, long record, long recordCount);

} // namespace tables
