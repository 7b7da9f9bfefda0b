#pragma once
// What the unique values window and its caller share: whether the window is loaded, which layer and
// field it lists, and the values. The caller puts the values that already have a class into
// UniqueValues before it shows the window; when the window has closed, UniqueValues holds exactly
// the values the user picked (empty after Cancel). Keys ignore letter case.
#include "model/unique_values.h"

namespace tables {

struct UniqueRequestRecord {
    long Layer = 0; // 0: nothing requested
    int Field = 0;  // 1..FieldCount; 0: nothing requested
};

inline bool UniqueFormOpen = false;
inline UniqueRequestRecord UniqueRequest;
inline model::UniqueValueStore UniqueValues{model::UniqueValueStore::Keys::IgnoreCase};

} // namespace tables
