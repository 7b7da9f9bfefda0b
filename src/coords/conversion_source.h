#pragma once
// What a layer's .prj says about a conversion of its coordinates in the conversion window: the
// system of the table it states (to propose), and whether the system, zone and hemisphere chosen
// contradict it (to refuse). A layer without a .prj is converted as the user states. Qt-free.
#include <string>

namespace coords {

// The first system of SpheroidTable (index >= 1) whose ellipsoid and datum shift are those of the
// layer's .prj and whose projection, in a UTM zone where it has one, is the one the .prj states; 0
// when the layer has no readable .prj or no system of the table is it. zone and south get the UTM
// zone and hemisphere the .prj states (read from its parameters, not its name) whether or not the
// table has its system, and stay as they are when it states none.
long PrjTableSystem(long layer, long& zone, bool& south);

// Why the layer's coordinates cannot be converted from what the window chose: from UTM (fromUtm) of
// system in zone and hemisphere south, or from geographic coordinates into that system (whose datum
// the conversion keeps). A .prj that states another projection, another ellipsoid or datum, a unit
// other than the metre, or a datum the program knows no shift for contradicts the choice. "" when the
// .prj agrees or the layer has none.
std::string ConversionPrjRefusal(long layer, long system, bool fromUtm, long zone, bool south);

} // namespace coords
