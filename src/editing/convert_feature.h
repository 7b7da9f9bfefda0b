#pragma once
// Moving one feature between layers whose shape types may differ: the geometry goes over as far as
// the destination type can hold it, M and Z where both sides have them, and the attribute row is
// copied (or added) by field position or by field name. Every tool that carries features from one
// layer into another (cut and copy of selections, the whole-layer conversion, dividing, the record
// sorter) goes through ConvertFeature.
//
// Geometry is chosen by the two layers' working shape types, not by the feature's own:
//   point types 1, 11, 21; multipoint types 8, 18, 28; line and polygon types 3, 5, 13, 15, 23, 25
//   with the image footprint (99) and the mask layout (100), both handled as polygons.
// Into a point layer every vertex becomes a feature of its own (with the source's attributes)
// unless oneRecord is set, when the one feature keeps only the first vertex. Into a multipoint
// layer every vertex goes to part 0. Into a line or polygon layer each source part becomes a part
// (a point source adds its vertex to the last part). Other types on either side copy no geometry.
//
// The values carried by each vertex depend on the source layer's type: 0 and 0 from the plain
// types, the vertex's M and Z from the Z types, its M and Z 0 from the M types; the destination
// keeps what its own type can hold.
namespace editing {

// Attribute modes of ConvertFeature.
inline constexpr int ConvertCopyAttributes = 0; // the source row replaces the destination's values
inline constexpr int ConvertAddAttributes = 1;  // numeric fields are summed, the others replaced
// Any other mode copies no attributes.

// Copies feature r of layer src into feature d of layer dst (d = -1, or d past the destination
// table's rows, appends a new feature with a blank row). byPosition copies field k into field k;
// otherwise each source field goes to the destination field of its name (names it lacks are
// skipped). The destination's ShapesModified is set; refresh rebuilds its layer extent.
void ConvertFeature(long src, long r, long dst, long d, bool oneRecord, bool refresh, int mode,
                    bool byPosition);

// Starts a further destination feature when feature d already has a point (a new feature and row,
// with the attributes of source record r copied), and gives a feature without a part its first
// one. d names the destination feature to append to afterwards.
void NewConvertRecord(long src, long r, long dst, long& d, bool byPosition);

// ConvertFeature, then deletes the source feature (soft delete, its selection cleared): the
// feature moves. refresh also rebuilds the source layer's extent.
void MoveFeatureToLayer(long src, long r, long dst, long d, bool oneRecord, bool refresh, int mode,
                        bool byPosition);

} // namespace editing
