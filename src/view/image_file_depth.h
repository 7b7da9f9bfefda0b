#pragma once
// Whether a picture file can take a changed image layer picture. The picture is held as 24-bit
// colour and written by the codecs at that depth; a file that holds more or other than that (16-bit
// heights, a colour table, transparency, grey levels, GeoTIFF tags) would lose it in the rewrite.
#include <string>

namespace view {

// The reason the picture file at path cannot take a changed picture, or "" when it can.
std::string PictureFileRefusesChange(const std::string& path);

} // namespace view
