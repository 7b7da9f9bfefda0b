#pragma once
// The display names and geometry classes of the shape type codes, for a code and for the header
// type of a layer.
#include <string>

namespace model {

// The header shape type of layer i: its display name ("" for a code without one), and its geometry
// class: 1 point, 2 line (multipatch included), 3 polygon, 4 raster image, 0 anything else.
std::string ShapeTypeName(long i);
int LayerGeometryClass(long i);
// The same by shape type code.
std::string ShapeTypeNameOfCode(long code);
int GeometryClassOfCode(long code);

// The type lists of the windows that make a new layer: "None" first, then the types a new layer
// can have, with their codes, in list order.
struct ShapeTypeChoice {
    const char* caption;
    long code;
};
inline constexpr ShapeTypeChoice NewLayerTypeChoices[] = {
    {"None", 0},
    {"Point", 1},
    {"PolyLine", 3},
    {"Polygon", 5},
    {"MultiPoints", 8},
    {"Point + Measure", 21},
    {"PolyLine + Measure", 23},
    {"Polygon + Measure", 25},
    {"MultiPoints + Measure", 28},
    {"Point + Measure + Z", 11},
    {"PolyLine + Measure + Z", 13},
    {"Polygon + Measure + Z", 15},
    {"MultiPoints + Measure + Z", 18},
};

} // namespace model
