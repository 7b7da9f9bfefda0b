/*
 * Translates shape type codes into display names and geometry classes with two independent
 * switches. The layer versions fetch the code from the layer's ShpHeader through headerShapeType
 * and pass it to the code versions, so both give the same answer for the same type.
 */
#include "model/shape_type_names.h"

#include "model/layer_table.h"

namespace model {

std::string ShapeTypeNameOfCode(long code) {
    switch (code) {
    case 0:
        return "Null Shape";
    case 1:
        return "Point";
    case 3:
        return "PolyLine";
    case 5:
        return "Polygon";
    case 8:
        return "MultiPoint";
    case 11:
        return "Point + Measure + Z";
    case 13:
        return "PolyLine + Measure + Z";
    case 15:
        return "Polygon + Measure + Z";
    case 18:
        return "MultiPoint + Measure + Z";
    case 21:
        return "Point + Measure";
    case 23:
        return "PolyLine + Measure";
    case 25:
        return "Polygon + Measure";
    case 28:
        return "MultiPoint + Measure";
    case 31:
        return "MultiPatch";
    case 99:
        return "Raster Image";
    case 100:
        return "Mask Layer";
    default:
        return {};
    }
}

int GeometryClassOfCode(long code) {
    switch (code) {
    case 1:
    case 8:
    case 11:
    case 18:
    case 21:
    case 28:
        return 1;
    case 3:
    case 13:
    case 23:
    case 31:
        return 2;
    case 5:
    case 15:
    case 25:
        return 3;
    case 99:
        return 4;
    default:
        return 0;
    }
}

namespace {
// The -1 for an index that is no layer slot matches no case in either switch, so callers get an
// empty name and class 0; a 0 here would be shown as "Null Shape".
long headerShapeType(long i) {
    return IsLayerSlot(i) ? LayerTable[i].Shape.ShpHeader.ShapeType : -1;
}
} // namespace

std::string ShapeTypeName(long i) {
    return ShapeTypeNameOfCode(headerShapeType(i));
}

int LayerGeometryClass(long i) {
    return GeometryClassOfCode(headerShapeType(i));
}

} // namespace model
