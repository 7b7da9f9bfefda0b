#pragma once
// The picture of an image layer as the view holds it in the layer's image part: a Picture that owns
// the bitmap. A copied layer record refers to the same picture.
#include "model/layer_parts.h"
#include "view/picture.h"

namespace view {

struct LayerImagePicture final : model::LayerPicture {
    Picture picture;
};

// The bitmap of the layer image part's picture; 0 when it has none.
inline platform::HBITMAP layerImageBitmap(const model::LayerImageState& image) {
    const auto* p = dynamic_cast<const LayerImagePicture*>(image.Picture.get());
    return p ? p->picture.Handle() : 0;
}

} // namespace view
