#include "exchange/web_map_site.h"

#include "exchange/text_output.h"
#include "exchange/web_map_writer.h"
#include "exchange/web_text.h"
#include "model/busy_stop.h"
#include "model/held_folder.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "platform/do_events.h"
#include "view/message_log.h"

#include <cctype>
#include <set>

namespace exchange {

namespace {

void replaceAll(std::string& text, const std::string& placeholder, const std::string& by) {
    for (std::size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos; at += by.size())
        text.replace(at, placeholder.size(), by);
}

std::string withoutBlanks(std::string s) {
    std::erase(s, ' ');
    return s;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Names already taken in the site, compared without letter case (a site is often served from a
// file system that ignores it): a taken name gets "_2", "_3", ... until it is free.
class UniqueNames {
public:
    void take(const std::string& name) { taken_.insert(lower(name)); }
    std::string claim(const std::string& base, const std::string& suffix) {
        std::string name = base;
        for (int k = 2; taken_.count(lower(name + suffix)) != 0; ++k)
            name = base + "_" + std::to_string(k);
        take(name + suffix);
        return name;
    }

private:
    std::set<std::string> taken_;
};

// Writes a fetched template as it came; nothing when it could not be fetched or is empty.
void writeTemplate(const std::string& text, const std::string& path) {
    if (text.empty()) return;
    TextOutput o;
    if (!o.open(path) || (o.text(text), !o.commit()))
        view::LogMessage(" *** Can not open Google Gmap File " + path + " *** ");
}

} // namespace

void ExportGmapSite(const std::string& pagePath, bool encrypted, bool withTable, bool withMenu,
                    model::ProgressPanel* window) {
    const std::string folder = model::GetFileDir(pagePath);
    // The site's folder is opened once: every script, picture and page goes into the one found now.
    const model::FolderScope site(model::HeldFolder::OfFile(pagePath));
    std::string tags, calls, options;
    std::string table = "<table style=\"width:100%;\">";
    // A layer's script never takes the name of a file of the site, nor of another layer's script,
    // and its function name is its own.
    UniqueNames files, functions;
    GmapPicturesWritten.clear();
    for (const std::string& site :
         {std::string("leaflet.js"), std::string("leaflet.css"), std::string("ReadMe.txt"),
          model::ChangeFileExt(model::GetFileTitle(pagePath), "html"),
          model::ChangeFileExt(model::GetFileTitle(pagePath), "css")})
        files.take(site);
    long i = 1;
    for (long layer = 1; layer <= model::LayerCount; ++layer) {
        const model::LayerRecord& r = model::LayerTable[layer];
        if (!r.Visible || r.LoadState == model::LayerNotLoaded) continue;
        if (model::CheckLayerBusy(layer)) continue;
        model::SetLayerStop(layer, false);
        const std::string wanted = withoutBlanks(model::GetFileBaseName(r.Name));
        const std::string base =
            files.claim(wanted.empty() ? "Layer" + std::to_string(layer) : wanted, ".js");
        if (base != wanted)
            view::LogMessage("Layer " + r.Name + " is written to the web map as " + base + ".js");
        const std::string id = functions.claim(GmapLayerIdentifier(layer), "");
        GmapSiteLayer = layer;
        const bool written =
            WriteGmapLayerJs(layer, 1, folder + base + ".js", encrypted, withTable, window, id);
        GmapSiteLayer = 0;
        // A layer whose script was refused (its reason is in the log) has no place on the page: the
        // page would load a script that is not there, or an older one of that name.
        if (!written) continue;
        const std::string n = std::to_string(i);
        const std::string name = HtmlText(base);
        tags += "<script type=\"text/javascript\" charset=\"UTF-8\" src=\"" + UrlPathPiece(base + ".js") +
                "\"></script>";
        calls += "Set" + id + "GLayer(" + n + ") ; HideGLayerLabel(" + n + "); SetGLayerZoom(" + n +
                 ", 1, 21); SetGLabelZoom(" + n + ", 17, 21); ";
        table += "<tr><td><input onchange=\"JavaScript: if (this.checked) { ShowGLayer(" + n +
                 "); } else { HideGLayer(" + n + "); }\" type=\"checkbox\" checked></td><td><b>" + name +
                 "</b></td><td><input onchange=\"JavaScript: if (this.checked) { ShowGLayerLabel(" + n +
                 "); } else { HideGLayerLabel(" + n +
                 "); }\" type=\"checkbox\"></td><td>Label</td><td><button class=\"Btn\" "
                 "onclick=\"JavaScript: SetGLayerExtend(" +
                 n + ") ;\" title=\"zoom\">zoom</button><br /><br /></td></tr>";
        options += "<option value=\"" + n + "\">" + name + "</option>";
        platform::DoEvents();
        if (model::IsLayerStopRequested(layer)) break;
        ++i;
    }
    table += "</table>";

    std::string page = FetchWebTemplate(withMenu ? "VexilGIS.html" : "VexilGISmap.html");
    if (!page.empty()) {
        replaceAll(page, "<!--[#QuellornVexilGIScss]-->",
                   UrlPathPiece(model::ChangeFileExt(model::GetFileTitle(pagePath), "css")));
        replaceAll(page, "<!--[#QuellornVexilGISLayersHead]-->", tags);
        replaceAll(page, "/*[#QuellornVexilGISLayersScript]*/", calls);
        replaceAll(page, "<!--[#QuellornVexilGISLayersChkBox]-->", table);
        replaceAll(page, "<!--[#QuellornVexilGISLayersOption]-->", options);
        writeTemplate(page, model::ChangeFileExt(pagePath, "html"));
    }
    writeTemplate(FetchWebTemplate("VexilGIS.css"), model::ChangeFileExt(pagePath, "css"));
    // The map library the page and the layer scripts stand on, so the site needs nothing outside
    // its folder.
    writeTemplate(FetchWebTemplate("leaflet.js"), folder + "leaflet.js");
    writeTemplate(FetchWebTemplate("leaflet.css"), folder + "leaflet.css");
    writeTemplate(FetchWebTemplate("VexilGIS.txt"), folder + "ReadMe.txt");
}

} // namespace exchange
