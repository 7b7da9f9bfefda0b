#pragma once
// The KML writer: one vector layer as a KML 2.2 document. The document is named after the layer,
// holds one style per value class ("Style" + k) and one for selected features ("StyleSel"), and one
// placemark per point vertex, per polyline part and per polygon, in feature order. Placemarks carry no name:
// the balloon shows the layer name and the feature's label when the layer's labels are on. A polygon feature
// gives one placemark per outer ring, its holes written as inner boundaries (kml_rings.h). Coordinates are
// WGS 84 longitude and latitude, converted from the layer's system where needed (lonlat_placement.h); a layer
// that cannot be placed so is refused with a message and no file is written.
//
// UTF-8, lines ended by CR LF, no indentation; numbers with at most 15 significant digits and "."
// whatever the locale. The document is written beside its target and renamed over it once
// complete: a stopped export still ends with "</Document>" and "</kml>".
#include "model/progress_panel.h"

#include <string>

namespace exchange {

// The icon every icon style names: the plain circle of the Earth viewer's public icon set.
inline constexpr const char* KmlIconAddress =
    "http://maps.google.com/mapfiles/kml/shapes/placemark_circle.png";

// Features written by the last export (a feature counts once however many placemarks it gave).
inline long KmlWrittenCount = 0;

// The style blocks of the layer's classes 0..last and the selection style, every line but the
// last ended by CR LF.
std::string WriteKmlStyles(long layer);

// Writes layer's features chosen by criteria (1 all, 2 selected, 3 not selected, any other none;
// deleted ones never) to path with the extension "kml". The layer's stop request is cleared at the
// start and polled after every written feature; the layer is not marked busy. The window's progress
// and status show the run and its result line (nullptr: none). Nothing for a layer that is not
// loaded; a file that cannot be created or written is reported in the message log.
void ExportLayerToKml(long layer, int criteria, const std::string& path, model::ProgressPanel* window);

} // namespace exchange
