#pragma once
// The pictures of raster image layers: loading, saving, balancing and the picture's size. Where
// the image lies on the map (world files, footprint, control points, rectification) is the model's
// (model/image_placement.h); it reaches the picture through the ImagePictures role.
#include "model/layer_parts.h"
#include "view/picture.h"

#include <string>

namespace view {

// The picture of an image layer, as the layer record holds it.
class ImageLayerPicture : public model::LayerPicture {
public:
    Picture Image;
};

// The layer's picture, or nullptr when it has none.
Picture* LayerImagePicture(long layer);
// The size of the layer's picture in HIMETRIC units, as a picture object reports it.
double PictureHimetricWidth(long layer);
double PictureHimetricHeight(long layer);

// Loads the picture of path into the layer's image part with its bitmap description; false when
// it could not be read. The placement is the model's (model/image_placement.h).
bool LoadLayerPicture(long layer, const std::string& path);
// Writes the picture to path: gif, jpg, png and tif through the image encoders (quality 100, colour
// depth 24, compression 6), any other extension as a Windows bitmap with the extension "bmp".
// Returns the path written; ImageIOOk.
std::string SaveImageLayerPicture(long layer, const std::string& path);
// The picture as SaveImageLayerPicture writes it and the world file of the file written, put in
// place together or not at all (model::SaveImageLayerFilesAs); ImageIOOk. Returns the picture's
// path (with extension "bmp" for a kind the encoders do not write).
std::string SaveImageLayerAs(long layer, const std::string& path);
// Histogram equalisation of the picture in place (nothing is written to disk).
void AutoBalanceImage(long layer);
// Copies a bitmap's description into the layer's image state (BitmapInfo).
void SetLayerBitmapInfo(long layer, const platform::BITMAP& info);

// Draws the samples of a TIFF height image into the layer's picture with the elevation colours;
// model::TiffReadFailed tells the outcome.
void LoadTiffImageLayer(long layer, const std::string& path);

} // namespace view
