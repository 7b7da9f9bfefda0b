#pragma once
// Operations over ranges of a layer's records.
namespace editing {

// Deletes every feature from record first to record last inclusive (downwards when first > last),
// whether or not it was deleted already, under the busy name "Delete Features". Yields after each
// record and stops at a stop request (CheckLayerStop logs its notice); the layer extent is rebuilt
// at the end. A layer that is not loaded is left alone. Busy refusal and clearing an old stop
// request are the caller's business.
void DeleteFeatureRange(long layer, long first, long last);

} // namespace editing
