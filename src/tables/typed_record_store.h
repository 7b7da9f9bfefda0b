#pragma once
// Storing the values a person typed into one record's cells (the attribute-table window's rows and
// the Edit Feature window's record): only the cells that differ from what the record shows, in the
// table's code page, through the edit copy. What could not be stored is reported, not shown as if
// it were: the cell takes back what the record holds and its history step is taken back.
#include <functional>
#include <string>
#include <vector>

namespace tables {

// Stores the typed texts of record `record` (1-based) of layer: for each field k of 1..fields whose
// typed(k) differs from shown(k), the record's shown text, the value is put into the record, which
// is then committed. Answers the fields whose typed value was not stored: all the edited ones when
// the record could not be read or committed (a notice is logged), else those whose text the code
// page refused. For each of them the history step its cell noted is taken back; afterwards the
// record buffer holds the record as it is stored, so shown(k) gives the text to put back.
std::vector<int> StoreTypedRecord(long layer, long record, int fields,
                                  const std::function<std::string(int)>& typed,
                                  const std::function<std::string(int)>& shown);

} // namespace tables
