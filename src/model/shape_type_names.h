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

} // namespace model
