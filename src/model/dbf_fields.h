#pragma once
// Typed access to the fields of a layer's table through its record buffer, and the text forms of
// their values. Field k runs 0..FieldCount; field 0 is the deletion byte.
//
// Text forms: numbers are stored right-aligned with "." and shown with the locale's decimal
// separator; dates are stored as yyyymmdd and shown as dd/mm/yyyy, and a shown date is read back
// day first, so a round trip never swaps day and month; other values are stored left-aligned.
// A number is stored with every digit it has (rounded to the field's decimals), never in exponent
// form. A blank value stays blank in every type. A number too long for its field is not cut to another
// number: the field is filled with "*" and one notice is logged per field. A character value is cut
// to the field length, at a character boundary when the text is UTF-8.
#include "platform/text_codec.h" // CodePage

#include <string>
#include <string_view>

namespace model {

// The first field 1..n whose trimmed name (GetFieldName) equals name (UTF-8 text, trimmed, letter
// case of A-Z ignored); -1 if none.
int FindFieldIndex(long i, const std::string& name);
// The field's name as a person reads it: the non-zero name bytes decoded from the table's code page
// (UTF-8), its letters a-z in upper case; "" for k outside 0..n.
std::string GetFieldName(long i, int k);
// The non-zero name bytes as the descriptor stores them; what a copy of the field is written with.
std::string GetFieldNameBytes(long i, int k);
// "Character" (C, M, T), "Date" (D), "Logical" (L), "Numeric" (B, F, G, I, N, Y), any other type
// byte as its decimal number; "" for k outside 0..n.
std::string GetFieldTypeName(long i, int k);
// 10 for a date field (its shown form), else the length; 0 for k outside 0..n.
int GetFieldWidth(long i, int k);
int GetFieldLength(long i, int k);
int GetFieldDecimals(long i, int k);
std::string GetFieldNumberFormat(long i, int k);
// The buffer's text of field k, untrimmed; numbers with the locale's separator, dates shown as
// dd/mm/yyyy (a blank date as "  /  /    "); "" for k outside 0..n.
std::string GetDbfFieldText(long i, int k);
// The trimmed text of every field followed by one blank (free-text search).
std::string GetRecordText(long i);
// Stores value into field k of the buffer in the field's stored form; sets BufferDirty when a byte
// changes. Nothing for k outside 0..n.
void SetFieldValue(long i, int k, const std::string& value);

// The field's stored bytes as they stand in the buffer ("" for k outside 0..n), and bytes put back
// as they stand (cut or blank-padded to the field length); the latter sets BufferDirty when a byte
// changes. Undo and the copies of unchanged values use these, so a value is never re-formatted.
std::string GetFieldBytes(long i, int k);
void SetFieldBytes(long i, int k, std::string_view bytes);

// ---- Text in the table's code page --------------------------------------------------------------
// The page of layer i's table: its ".cpg" file, else the language-driver byte of its header, else
// Windows-1252 (read from the files once while they stay unchanged).
platform::CodePage TableCodePage(long i);
// GetDbfFieldText decoded from the table's page (UTF-8), as a person sees it.
std::string GetFieldShownText(long i, int k);
// Text a person typed or pasted (UTF-8) stored as SetFieldValue does, in the table's page. A
// character the page cannot hold refuses the value: the field keeps its bytes, a notice is logged and
// the answer is false. Text longer than a text field is cut between whole characters, and the first
// such value of the field (until resetOverflowNotices) logs a notice of what was kept and left out.
bool SetFieldTypedValue(long i, int k, const std::string& text);
// Why SetFieldTypedValue would refuse text for field k (the reason its notice gives), or "" when the
// table's page holds every character of it.
std::string TypedValueRefusal(long i, int k, const std::string& text);

// ---- Copies between tables ---------------------------------------------------------------------
// What the copies of one run cut or marked, logged once at its end (LogFieldCopyCounts).
struct FieldCopyCounts {
    long numbersTooWide = 0; // stored as the "*" overflow mark
    long textsCut = 0;
    long textsNotInPage = 0; // left blank: a character the target's code page cannot hold
};
// A value copied from a field of type sourceType whose stored bytes are sourceBytes into field k of
// layer i's buffer. Equal numeric definitions and date to date copy the bytes as they stand (a
// date that is no date stays as it is); a date that is no date goes into no other type (blank), and
// a text that reads as no date goes into a date field as blank. A number too wide for its field
// or a text cut to fit is counted (counts may be null) rather than logged per value.
void SetCopiedFieldValue(long i, int k, char sourceType, int sourceDecimals, const std::string& sourceBytes,
                         FieldCopyCounts* counts);
// Text bytes of layer a's code page as bytes of layer b's; false (bytes untouched) when a character
// has no byte in b's page.
bool transcodeText(long a, long b, std::string& bytes);
// One notice for what a run counted ("" function name for none); nothing when nothing was counted.
void LogFieldCopyCounts(const FieldCopyCounts& counts, const std::string& function, long layer);

// ---- Used by the other table modules -----------------------------------------------------------
// B, F, G, I, N, Y.
bool isNumericFieldType(char type);
// text cut to at most n bytes, never inside a UTF-8 sequence when text is UTF-8.
std::string cutToBytes(const std::string& text, std::size_t n);
// A shown date read day first (dd/mm/yyyy, also "-" or "." between, or year first yyyy-mm-dd);
// false for anything that is no existing date in that order.
bool parseShownDate(const std::string& text, double& serial);
// True when the field's stored bytes are all blanks (or zero bytes).
bool isFieldBlank(long i, int k);
// Forgets which fields of layer i (of every layer with all) already had their overflow notice or
// their notice of a typed text cut.
void resetOverflowNotices(long i, bool all = false);

} // namespace model
