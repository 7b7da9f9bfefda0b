#pragma once
// Find by Data: selecting a layer's features by conditions on the values of its table, and
// collecting the distinct values of a field for the query windows' value lists. Both long
// operations run under the layer's busy mark, yield after every walked row and end at the layer's
// stop request; they report through the calling window's ProgressPanel. The caller refuses a busy
// layer and clears its stop request before calling. No state is kept between calls.
#include "model/progress_panel.h"
#include "model/unique_values.h"

#include <cstdint>
#include <string>
#include <vector>

namespace analysis {

// QueryOperator: 1 " Like", 2 "   =", 3 "   >", 4 "   <", 5 "   >=", 6 "  <=", 7 "  <>"; any other
// value never holds.
enum QueryOperator : int {
    OpLike = 1,
    OpEqual = 2,
    OpGreater = 3,
    OpLess = 4,
    OpGreaterOrEqual = 5,
    OpLessOrEqual = 6,
    OpNotEqual = 7,
};

// The relation list's texts of operators 1..7 (item k - 1 is operator k), leading blanks included.
inline constexpr const char* QueryOperatorTexts[] = {" Like", "   =", "   >", "   <",
                                                     "   >=", "  <=", "  <>"};

// One attribute condition.
struct QueryCondition {
    long Layer = 0;
    int Field = 0;    // 1..FieldCount; 0 or less: no field ("None")
    int Operator = 0; // a QueryOperator
    int Criteria = 0; // the FeatureCriteria chosen with the condition; read by no operation here
    int Method = 0;   // the SelectionMethod chosen with the condition; read by no operation here
    std::string Value;
    std::uint8_t MatchCase = 0; // 0: letter case ignored
};

// Whether condition index holds for the record in its layer's record buffer (read by the caller).
// The cell is the field's shown text without trailing blanks, upper-cased when MatchCase is 0 (the
// Value is expected normalised as FindByDataQuery leaves it). " Like": the value is not empty and
// occurs in the cell, or equals it. Operators 2..7 compare cell against value: as numbers on a
// "Numeric" field; as yyyymmdd on a "Date" field when the value reads as a shown date (a cell that
// does not read as one compares by its text); otherwise as text, byte by byte.
bool EvalQueryCondition(int index, const std::vector<QueryCondition>& conditions);

// Runs conditions 0..lastIndex (those with a Field above 0; none selects every row) over the
// layer's rows and merges the matching features into its selection by criteria (1 all, 2 inside
// the selection, 3 outside it) and method (1 new, 2 add, 3 clear from). Each used condition's Value
// loses its trailing blanks, and is upper-cased when its MatchCase is 0, in place. Deleted features
// are never selected. On the screen the panel shows the progress and the count line
// "<n> Features have been Selected in Layer <name>", and unless stopped the map zooms to the
// selection, at 1 : scale around its centre when scale is not 0, and redraws.
void FindByDataQuery(long layer, int criteria, int method, int lastIndex,
                     std::vector<QueryCondition>& conditions, double scale, model::ProgressPanel* panel);

// UniqueFilterMode: 2 keeps every value; any other value keeps values that contain the filter text
// (case-sensitive, untrimmed) or equal it. An empty filter text keeps every value.
inline constexpr int UniqueFilterAll = 2;
inline constexpr int UniqueFilterContains = 1;

// Adds to values the distinct texts (untrimmed, first text seen per key) of condition index's field
// over the undeleted rows that criteria takes. Only rows whose fields of conditions 0..index-1 equal
// those conditions' Values exactly, untrimmed, are taken; the key is the trimmed texts of those
// fields and of the field itself. Nothing happens for a layer without its table or a negative
// index. The panel shows the progress and "<n> Features have been updated Unique in Layer <name>".
void CollectUniqueValues(model::UniqueValueStore& values, long layer, int index,
                         const std::vector<QueryCondition>& conditions, int criteria, int filterMode,
                         const std::string& filterText, model::ProgressPanel* panel);

} // namespace analysis
