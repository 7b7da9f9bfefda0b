#pragma once
// Table maintenance: tables shaped like another layer's, a table written under another name, the
// clean-up that drops the rows of deleted features, and the copying (or adding) of one row's values
// into a row of another layer.
//
// A table written over an existing one is written beside it and renamed into place, so a failure
// leaves the old table as it was. Values pass through their text forms, except that a field whose
// definition is the same on both sides is copied byte for byte and a blank value stays blank.
#include <string>

namespace model {

// A new table for layer j beside path with the field definitions of layer i (every field when
// mode is non-zero, only the names j lacks when 0); no rows. DbfError.
void CreateDbfLikeLayer(long i, long j, const std::string& path, int mode);
// A new table for layer i beside path with the fields of every visible layer that has a selected
// feature (a name already taken is skipped); no rows. DbfError.
void CreateDbfFromStructure(long i, const std::string& path);
// Writes layer i's table (edits included) beside path: one row per feature, deleted ones included,
// blank rows for features without one; field names as stored, types by family (C, N, D, L), the
// language-driver byte and the end-of-file mark as the layer's table has them (the caller copies
// the .cpg that goes with the byte).
// Nothing for a layer without a table. DbfError.
void SaveDbfAs(long i, const std::string& path);
// Rewrites the table beside path without the rows of deleted features, then reopens it for layer i
// (its edits are in the new table). On failure the old table and the layer's edits stay as they
// were and DbfError is 1. Nothing for a layer without a table.
void CleanDbfFile(long i, const std::string& path);
// The fields of layer i's buffer into layer j's buffer (which becomes dirty): by position (mode -1)
// or by field name (mode 0; missing names skipped); any other mode copies nothing.
void CopyBufferByNames(long i, long j, int mode);
// The same, but numeric fields of layer i add their value to the target's (a blank source adds
// nothing; a sum that overflowed its field stays marked "*").
void AddBufferNumbers(long i, long j, int mode);
// Row r of layer i read into its buffer, CopyBufferByNames, and the target's buffer committed as
// row s.
void CopyRecordByNames(long i, long r, long j, long s, int mode);
// The same with AddBufferNumbers.
void CopyRecordAddNumbers(long i, long r, long j, long s, int mode);

// Whether the rows that layer i's table file counts in its header are followed by the end-of-file
// mark (0x1A), which other programs write and read; and writing that mark after row RecordCount - 1
// of layer i's table. A table rewritten (sorted, restructured, saved under another name) keeps the
// mark of the table it came from.
bool dbfFileHasEndMark(long i);
bool writeDbfEndMark(long i);

} // namespace model
