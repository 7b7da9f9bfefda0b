#pragma once
// The dBASE III attribute table of a layer: the file beside its shapefile (same folder and base
// name, extension "dbf"). Row r (0-based) belongs to feature r + 1; rows are never reordered and
// deletion is marked on the feature, not in the table.
//
// File layout (little-endian): version (3), the date of the last creation (year - 1900, month,
// day), record count (Long), header length (33 + 32 * n), record length (1 + the field lengths),
// 20 reserved bytes, then one 32-byte descriptor per field (name 11 bytes zero-padded, type
// letter, 4 address bytes, length, decimal count, 14 reserved bytes), the terminator 0x0D, and the
// rows: a deletion byte (" " in every row written here) and each field's text.
//
// All reading and writing of rows goes through the layer's one RecordBuffer. Interactive edits go
// to an edit copy (a "qvx" temporary file beside the table) until SaveDbf copies them into the
// table; CloseDbf without SaveDbf discards them and leaves the table as it was.
//
// Input is untrusted: the header length, record length, field count and field lengths are checked
// against each other and the file size before anything is allocated. Descriptors are read up to
// the 0x0D terminator, bounded by the header length. A record count larger than the file holds is
// cut to the rows present (with one notice).
//
// A table made with WriteDbfHeader is written to a new file beside its target and renamed into
// place by CloseDbf, so a table replaced under an existing name is never half written, and an old
// longer file leaves no tail.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace model {

// 0 after a successful open or create, 1 after a failure; set 0 first by every open and create.
inline int DbfError = 0;

// Closes every table file and edit copy this module holds (edit copies deleted, tables being
// created abandoned) and resets DbfError. Tests call it in SetUp.
void ClearDbfModule();

// Opens the layer's table file (its Path with extension "dbf") when it is not open.
void EnsureDbfOpen(long i);
// Reads the header and field descriptors of the table beside path into layer i; DbfError.
void OpenDbf(long i, const std::string& path);
// The language-driver byte of Windows-1252 (ANSI), which GDAL and this program read as that page.
inline constexpr std::uint8_t WindowsAnsiLanguageDriver = 0x03;

// An empty table structure in memory: version 3, today's date, no rows, no fields, entry 0 (the
// deletion byte) set, buffer blanked; not loaded, not open, not modified. Its language-driver byte
// names Windows-1252, the page its texts are written in. Files the layer held are closed first (its
// edit copy deleted).
void InitDbfHeader(long i);
// Appends a field: name trimmed and cut to 10 bytes (not upper-cased), type letter, length and
// decimal count as they are stored in the descriptor (0..255).
void AddDbfField(long i, const std::string& name, const std::string& type, int length, int decimals);
// Writes the header of a new table beside path from the structure in memory and keeps it open for
// the rows (WriteDbfRecord, SetDbfRecordCount); CloseDbf puts it in place. DbfError.
void WriteDbfHeader(long i, const std::string& path);
// RecordCount = count, and the count in the file header.
void SetDbfRecordCount(long i, long count);
// Row r (0 <= r < RecordCount) into RecordBuffer: from the edit copy when the row is there, else
// from the table; true when it was read. A row outside the table is no read: false, and the buffer
// stays as it was. A row of the table that cannot be read (a table cut short by another program,
// an edit copy that lost its bytes) gives false with the buffer blank, CurrentRecord -1 and
// BufferLost set, so no caller shows or stores another record's bytes in its place; a commit or
// write of a lost buffer is refused until a read succeeds or BlankRecordBuffer starts a new row.
bool ReadDbfRecord(long i, long r);
// RecordBuffer into row r of the table itself (bypassing the edit copy).
void WriteDbfRecord(long i, long r);

// ---- The edit cycle ----------------------------------------------------------------------------
void OpenDbfEditCopy(long i);
// Stores a changed buffer (BufferDirty) as row r of the edit copy; only existing rows
// (0 <= r < RecordCount). An edited image-layer control point moves its image corners. The edit
// copy takes room on its disk ahead of its rows, so a full disk refuses the row that does not fit,
// never one stored before it.
void CommitDbfRecord(long i, long r);
// Fills the buffer with blanks and sets BufferDirty (the buffer is a new row: BufferLost cleared).
void BlankRecordBuffer(long i);
// A blank row r in the edit copy; r = RecordCount appends one row (rows between are blank too). A
// row r that the table already holds for a feature the layer has only now (the table had more rows
// than shapes) keeps its values, with a notice.
void AppendBlankRecord(long i, long r);
// Copies the edited rows into the table and writes the record count; DbfError 0 on success. On a
// write failure the edits stay in the edit copy (TableModified stays set), a notice is logged and
// DbfError is 1.
void SaveDbf(long i);
// Closes and deletes the edit copy (unsaved edits are lost).
void CloseDbfEditCopy(long i);
// Closes the table and its edit copy; unsaved edits are discarded. A table being created is put
// in place here; when that fails the old file stays and DbfError is 1.
void CloseDbf(long i);

// ---- Used by the other table modules -----------------------------------------------------------
// Closes the table file only (not the edit copy); the table stays loaded. False when a table being
// created could not be put in place. A table being created is kept open unless finishing is true.
bool closeDbfFile(long i, bool finishing);
// Drops a table being created (its target stays as it was); the layer has no table afterwards.
void abandonNewTable(long i);
// Puts a table being created in place and keeps it open there; false on failure.
bool finishNewTable(long i);
// The table file path beside a layer or shapefile path: the existing ".dbf" sibling (any letter
// case) or the path with extension "dbf".
std::string dbfPathBeside(const std::string& path);
// "0." followed by decimals zeros when decimals > 0, else "0".
std::string dbfNumberFormat(int decimals);
// The layer-list item shows the table's modified mark anew.
void markTableChanged(long i);
// Row r into RecordBuffer (from the edit copy when fromCopy and the row is there); false when the
// row cannot be read (the buffer is then undefined). The table file must be open.
bool readDbfRow(long i, long r, bool fromCopy);
// Rows first..first + count - 1 (0-based) as they stand, edit-copy rows included, into out (resized
// to count * RecordLength bytes) with one read of the table file; false when they cannot all be
// read. RecordBuffer is left alone.
bool readDbfRows(long i, long first, long count, std::vector<std::uint8_t>& out);
// Rows 0..rows - 1 in blocks of about a megabyte, each block read with readDbfRows and handed to
// visit(first, count, bytes); stops when visit returns false. False when a block cannot be read.
bool readDbfRowBlocks(long i, long rows,
                      const std::function<bool(long first, long count, std::uint8_t* bytes)>& visit);
// The deletion byte (the first byte) of rows 0..rows - 1 as they stand, edit-copy rows included,
// handed to visit(first, count, bytes) a block at a time; stops when visit returns false. Short rows
// are read whole a block at a time, a long row's byte alone: the cost follows the rows, not the
// table's bytes. Where needed is given, a long row it returns false for is not read and comes as 0
// (a caller whose answer for the row does not depend on the byte). False when a byte cannot be read.
bool readDbfDeletionBytes(long i, long rows,
                          const std::function<bool(long first, long count, const std::uint8_t* bytes)>& visit,
                          const std::function<bool(long row)>& needed = {});
// count rows (RecordLength bytes each) from rows written at row first with one write; false on failure.
bool writeDbfRows(long i, long first, long count, const std::uint8_t* rows);
// WriteDbfRecord, SetDbfRecordCount and CommitDbfRecord that tell whether the write succeeded (a
// commit with nothing to store succeeds; a lost buffer, BufferLost, is never written).
bool writeDbfRecordChecked(long i, long r);
bool commitDbfRecordChecked(long i, long r);
bool setDbfRecordCountChecked(long i, long count);
// Writes layer i's table as it stands (the rows of its file with the edited rows of the edit copy
// in their places, RecordCount rows, the end-of-file mark when the file had one) to a new file that
// replaces target only once it is complete; withFlags: every row's deletion byte follows its
// feature (dbf_deletion_flags.h). The layer's table file is closed first (target may be the table
// itself; it reopens on demand). False when it could not be written: target is then as it was and
// the edits stay in the edit copy.
bool writeTableTo(long i, const std::string& target, bool withFlags);
// After the table's new file is in place: the edits are saved, the edit copy goes.
void dbfEditsSaved(long i);

} // namespace model
