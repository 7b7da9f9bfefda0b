#pragma once
// What a layer's numbers are, as its files state it: the .prj beside it (or the one a conversion left
// it owing), else, for an image, its GeoTIFF keys. Every measure asks this, so that no path takes
// longitudes and latitudes for metres, grads for degrees or feet for metres.
#include <string>

namespace model {

struct LayerUnits {
    enum class Kind {
        Unstated, // no .prj (nor GeoTIFF keys): the numbers are what the map unit says
        Linear,   // projected coordinates, metres in one unit
        Angular,  // longitudes and latitudes, degrees in one unit
    };
    Kind kind = Kind::Unstated;
    double metres = 1;
    double degrees = 1;
    std::string name; // the unit's name as the file gives it ("" when it names none)
    // False when the file names a unit without a size this program can use; the unit's name (or
    // what the file says instead) is in name.
    bool usable = true;
};

// The units of layer's numbers (a shape or image layer); Unstated for no layer.
LayerUnits StatedLayerUnits(long layer);

} // namespace model
