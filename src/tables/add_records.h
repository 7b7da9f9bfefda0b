#pragma once
// Appending empty records to a layer: each new record is a feature of the layer's shape type with
// one part and one vertex at X 0, Y 0 (two for image and mask layouts, whose features need a pair)
// and a blank table row. The attribute-table window's "Add Empty Records..." shows progress; the
// Google Earth link appends without it.
#include <string_view>

namespace model {
class ProgressPanel;
}

namespace tables {

// Shared with the Add Records window: the layer the records go to (set by the caller before the
// window shows) and the count the window leaves.
inline long AppendLayerNo = 0;
inline long AppendRecordCount = 0;

// Appends count records (nothing below 1) under the busy word "Add Records", yielding after each
// and stopping early on a stop request; the records added so far stay. The layer extent is
// recomputed, then the layer's table window and the map are refreshed.
void AddEmptyRecords(long layer, long count);
// The same with the window's progress bar counting the records.
void AddEmptyRecordsProgress(long layer, long count, model::ProgressPanel* panel);

// The record count a typed text asks for: its leading number read with "." as decimal point (0
// when there is none), rounded half to even. A value beyond a Long leaves previous.
long AppendCountFromText(std::string_view text, long previous);

} // namespace tables
