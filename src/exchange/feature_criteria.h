#pragma once
// Which features an export writes: criteria 1 every feature, 2 the selected ones, 3 the others; any
// other value none. Deleted features are the caller's to pass over.
#include "model/selection_bits.h"

namespace exchange {

inline bool FeatureMeetsCriteria(long layer, long feature, int criteria) {
    switch (criteria) {
    case 1:
        return true;
    case 2:
        return model::IsFeatureSelected(layer, feature);
    case 3:
        return !model::IsFeatureSelected(layer, feature);
    default:
        return false;
    }
}

} // namespace exchange
