#pragma once
// GIF writing through giflib (Qt reads GIF but cannot write it).
#include <QImage>
#include <cstdint>
#include <vector>

namespace platform {

// Encodes image as a single-frame GIF89a, with an exact palette when the image has at most 256
// colours and a dithered one otherwise. False when giflib fails.
bool encodeGif(const QImage& image, std::vector<std::uint8_t>& bytes);

} // namespace platform
