#pragma once
// The web-map layer script: one layer as a script function "Set" + identifier + "GLayer(Lyr)" that,
// called by the page with the layer's number, hands every feature to the page's map functions
// (SetGLayer, SetGFeatInfo, SetGPoint, SetGPath, SetGPolyline, SetGPolygon, SetGInfoWinContent and
// the SetGImage statements). The common script that defines those functions (VexilGIS.js) is
// fetched from WebTemplateBase and appended to the file.
//
// Every point vertex and every polyline or polygon part of two or more points takes the next
// statement number (from 1 per script), which names one map object of the layer in the page.
// Coordinates are WGS 84 latitude and longitude, converted from the layer's system where needed
// (lonlat_placement.h); a layer that cannot be placed so is refused with a message and no file is
// written. Texts from the table and the labels
// are HTML-escaped and then put in script-string form, so a value can neither end its string nor
// become markup in the page. With encryption the function is written as one escaped string that
// the page evaluates; evaluating it gives exactly the plain function.
//
// UTF-8, lines ended by CR LF; numbers with at most 15 significant digits and "." whatever the
// locale. The script is written beside its target and renamed over it once complete.
#include "model/progress_panel.h"

#include <set>
#include <string>

namespace exchange {

// The folder (as a file or web address ending in "/") that the common script and the site's
// templates are fetched from: the program's webmap folder, set at start-up.
inline std::string WebTemplateBase;

// Features written by the last layer script (+1 per point, polyline or polygon feature, +2 for an
// image layer).
inline long GmapWrittenCount = 0;

// The pictures the web-map export running now has written into the site's folder (their names in
// upper case): a picture never takes one of them, nor the name of any file that is there, so the export
// replaces no file it did not write and every layer's picture is its own. The site export clears it
// when it starts, a single layer's export when it writes its script.
inline std::set<std::string> GmapPicturesWritten;

// The script function's identifier of a layer: the layer name without its extension, keeping only
// A-Z, a-z, 0-9 and "_"; "Layer" + the layer index when nothing is left (an empty identifier would
// give the function the name of the page's own SetGLayer).
std::string GmapLayerIdentifier(long layer);

// Fetches WebTemplateBase + name as text after yielding ten times; empty when the fetch failed
// (ok false) or came back empty.
std::string FetchWebTemplate(const std::string& name, bool* ok = nullptr);

// Writes the layer script of layer's features chosen by criteria (1 all, 2 selected, 3 not
// selected; deleted ones never) to path with extension "js". An image layer writes its image
// statements and its picture beside the script (a copy, or a PNG where browsers would not show its
// format) under its name without blanks, or the first free one of name_2, name_3, ... The layer's stop
// request is cleared at the start and polled after every written feature; the layer is not marked
// busy. Nothing for a layer that is not loaded; failures are reported in the message log. The
// function takes identifier when given (the site keeps each layer's function unique), else
// GmapLayerIdentifier(layer). True when the script was written.
bool WriteGmapLayerJs(long layer, int criteria, const std::string& path, bool encrypted, bool withTable,
                      model::ProgressPanel* window, const std::string& identifier = std::string());

} // namespace exchange
