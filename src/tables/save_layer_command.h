#pragma once
// "Save Layer" of the attribute-table window and of the Edit Feature window.
#include <functional>

namespace tables {

// Saves what changed of layer and logs the outcome: "Save Layer " + name, the no-changes line when
// there was nothing to write (model::NoChangesToSaveLine), or " *** Save layer " +
// name + " has been canceled *** " when the layer is busy, when a file could not be written, or
// when the window's pending edit (commitPending, which answers whether it was stored) could not
// be stored: a save that would keep less than the window shows writes nothing. A feature being
// drawn on the map loses its rubber vertex first, so the pointer's place is never saved as a
// vertex.
void SaveLayerFromWindow(long layer, const std::function<bool()>& commitPending);

} // namespace tables
