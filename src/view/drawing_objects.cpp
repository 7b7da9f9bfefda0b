/*
 * Drops the picture of each layer slot within the table's bounds, not just up to LayerCount, then
 * the map pictures and the drawing layer.
 */
#include "view/drawing_objects.h"

#include "model/layer_table.h"
#include "view/drawing_layer.h"
#include "view/drawing_pass.h"

namespace view {

void ClearPicturesAndDrawingObjects() {
    for (long i = model::LayerTable.lowerBound(); i <= model::LayerTable.upperBound(); ++i) {
        model::LayerImageState& image = model::LayerTable[i].Image;
        image.Picture.reset();
        image.PictureLoaded = false;
    }
    mapPictures().ReleasePictures();
    ClearDrawingLayer();
}

} // namespace view
