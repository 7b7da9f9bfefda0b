#pragma once
// The web-map site: every visible layer as a layer script beside the page, and the page, its style
// sheet, Leaflet and a ReadMe made from the templates fetched from WebTemplateBase. The page
// template's five placeholders take the style sheet's name, the script tags, the start-up calls,
// the layer table (one checkbox row per layer) and the option list; every name written into the
// page is HTML-escaped. Layers are numbered 1, 2, 3 ... in layer order as they are written. Each
// layer script has a file name and a function name of its own: a name that another layer or a file
// of the site (leaflet.js, the page, ...) already has, in any letter case, gets "_2", "_3", ...,
// and the renamed file is noted in the message log.
#include "model/progress_panel.h"

#include <string>

namespace exchange {

// The layer whose script the site export is writing now (0 when none): the one its Terminate stops.
inline long GmapSiteLayer = 0;

// Writes the site for the page path (extension "html"): the scripts of the visible loaded layers
// (all features; a busy layer is skipped with its notice), then the page ("VexilGIS.html" with the
// layer menu, "VexilGISmap.html" without), the style sheet, "leaflet.js", "leaflet.css" and
// "ReadMe.txt" in the page's folder. A stop request of the layer being written ends that layer and
// then the layer loop; the page then lists the layers written so far. A template that cannot be
// fetched is not written.
void ExportGmapSite(const std::string& pagePath, bool encrypted, bool withTable, bool withMenu,
                    model::ProgressPanel* window);

} // namespace exchange
