#pragma once
// World files: the six-line text file beside an image that places it on the map (named by
// GetWorldFilePath: the image extension's first and third letters and "w"). Lines: A, the pixel
// width in map units; two rotation terms (written 0, ignored when read); -E, the pixel height as a
// negative number; C and F, the X and Y of the centre of the top-left pixel. This is the published
// convention every other GIS reads and writes, so line 6 lies half a pixel below the top edge.
// Numbers are written "0.0000000000000" with "." whatever the locale, each line ended by CR LF.
#include <string>

namespace model {

// Writes the world file of the image imagePath for an image covering x1..x2, y1..y2 in map units
// (either order) of widthPx x heightPx pixels. The file is written whole beside the old one and
// renamed into place, so no tail of a longer earlier file remains. False when it could not be
// written or the size is not positive.
bool WriteWorldFile(const std::string& imagePath, double x1, double y1, double x2, double y2, long widthPx,
                    double heightPx);

// Reads the world file of imagePath (found without regard to letter case) into the image's edges
// for an image of widthPx x heightPx pixels; found becomes true. A missing file, one shorter than
// six lines, or one whose pixel sizes are zero or not numbers leaves every out-argument unchanged.
void ReadWorldFile(const std::string& imagePath, double& left, double& top, double& right, double& bottom,
                   long widthPx, double heightPx, bool& found);

} // namespace model
