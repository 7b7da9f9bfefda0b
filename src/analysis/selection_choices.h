#pragma once
// The choices the query and location windows offer for which features a run looks at (criteria)
// and what it does with the selection (method), as their option buttons number them.
#include "model/selection_bits.h"

namespace analysis {

constexpr int CriteriaAll = 1;
constexpr int CriteriaInside = 2;
constexpr int CriteriaOutside = 3;
constexpr int MethodNew = 1;
constexpr int MethodAdd = 2;
constexpr int MethodClear = 3;

// The criteria takes the record: every one, the selected ones, or the unselected ones.
inline bool CriteriaTakes(long layer, long record, int criteria) {
    switch (criteria) {
    case CriteriaAll:
        return true;
    case CriteriaInside:
        return model::IsFeatureSelected(layer, record);
    case CriteriaOutside:
        return !model::IsFeatureSelected(layer, record);
    default:
        return false;
    }
}

} // namespace analysis
