/*
 * Resets feature slot 0 of a layer to an unplaced image frame, leaving any later features
 * untouched.
 */
#include "model/image_footprint.h"

#include "model/layer_table.h"

namespace model {

void NewImageFootprint(long layer) {
    if (!IsLayerSlot(layer)) return;
    auto& features = LayerTable[layer].Shape.Features;
    if (features.empty()) features.resize(1);
    ShpFeature& f = features[0];
    f = ShpFeature{};
    f.ShapeType = ShapeTypeCode::RasterImage;
    f.NumParts = 1;
    // Kept equal to the part's own count and its five points, the fifth closing the ring.
    f.NumPoints = 5;
    f.Parts.resize(1);
    f.Parts[0].NumPoints = 5;
    f.Parts[0].Points.assign(5, ShpPoint{});
}

} // namespace model
