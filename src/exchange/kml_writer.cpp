/*
 * Turns one loaded vector layer into a KML document, streaming it piece by piece into a TextOutput
 * that replaces the target file only on commit. ExportLayerToKml drives the run: it settles how
 * coordinates become longitude and latitude, writes the head and the shared style blocks, then
 * hands each chosen feature to the point, line or polygon writer by its shape type. Those writers
 * open their placemarks with the same head, whose style reference must match an id made by
 * WriteKmlStyles. A vertex that cannot be placed throws through the writers to the driver, which
 * gives up the file. KmlWrittenCount is shared state, reset at the start of each export.
 */
#include "exchange/kml_writer.h"

#include "exchange/feature_criteria.h"
#include "exchange/kml_rings.h"
#include "exchange/lonlat_placement.h"
#include "exchange/text_output.h"
#include "exchange/web_text.h"
#include "model/busy_stop.h"
#include "model/feature_access.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "model/path_services.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "model/shape_type_names.h"
#include "platform/do_events.h"
#include "platform/vb_runtime.h"
#include "view/labels.h"
#include "view/message_log.h"

#include <stdexcept>
#include <vector>

namespace exchange {

namespace {

using platform::GeneralNumberTextDot;

// KML colours are eight hex digits with the opacity first, so the leading ff makes every colour
// fully opaque.
std::string colour(long c) {
    return "ff" + model::ColorToKmlHex(static_cast<std::int32_t>(c));
}

// The class arrays are separate vectors and may differ in length; an index past the end gives
// colour 0 instead of reading outside the vector.
std::string at(const std::vector<long>& values, std::size_t k) {
    return k < values.size() ? colour(values[k]) : colour(0);
}

// A class without a stored width gets 0, which still leaves its icon visible, because appendStyle
// adds 0.4 to the icon scale.
int widthAt(const std::vector<int>& values, std::size_t k) {
    return k < values.size() ? values[k] : 0;
}

// One style block: the class style k and the selection style differ only in their colours, width
// and name.
void appendStyle(std::string& out, const std::string& id, const std::string& iconColour, int width,
                 const std::string& labelColour, const char* labelScale, const std::string& lineColour,
                 const std::string& polyColour) {
    const std::string w = std::to_string(width);
    // The icon scale grows with the pen width: width 1 gives 0.5, width 3 gives 0.7. The label
    // scale is passed in as text and written unchanged.
    const std::string lines[] = {
        "<Style id=\"" + id + "\">",
        "<IconStyle>",
        "<color>" + iconColour + "</color>",
        "<scale>" + GeneralNumberTextDot(width * 0.1 + 0.4) + "</scale>",
        "<Icon>",
        std::string("<href>") + KmlIconAddress + "</href>",
        "</Icon>",
        "</IconStyle>",
        "<LabelStyle>",
        "<color>" + labelColour + "</color>",
        std::string("<scale>") + labelScale + "</scale>",
        "</LabelStyle>",
        "<BalloonStyle>",
        "<bgColor>ffffffff</bgColor>",
        "<textColor>ff000000</textColor>",
        "</BalloonStyle>",
        "<LineStyle>",
        "<color>" + lineColour + "</color>",
        "<width>" + w + "</width>",
        "</LineStyle>",
        "<PolyStyle>",
        "<color>" + polyColour + "</color>",
        "<width>" + w + "</width>",
        "<fill>1</fill>",
        "<outline>1</outline>",
        "</PolyStyle>",
        "</Style>",
    };
    for (const std::string& l : lines) {
        // The line end goes before each line except the very first of out, so blocks can be
        // appended one after another and the text never ends in CR LF.
        if (!out.empty()) out += "\r\n";
        out += l;
    }
}

// The head every placemark of feature r opens with: the balloon text when labels are on, and the
// style of its class or of the selection. The balloon text is HTML inside the XML text, so the
// layer name and the label are escaped for both.
std::string placemarkHead(long layer, long r) {
    const model::LayerRecord& rec = model::LayerTable[layer];
    std::string head = "<Placemark>\r\n";
    // The bold and line break tags are written already escaped, so an XML reader hands them to the
    // balloon as markup. HtmlText must run before XmlText, since the reader undoes the XML layer
    // first and the HTML layer second.
    if (rec.ShowLabels)
        head += "<description>&lt;B&gt;" + XmlText(HtmlText(rec.Name)) + "&lt;/B&gt;&lt;BR&gt;" +
                XmlText(HtmlText(view::GetLabelText(layer, r))) + "</description>\r\n";
    // Selection wins over the class: a selected feature refers to StyleSel whatever its class
    // index is.
    if (model::IsFeatureSelected(layer, r))
        head += "<styleUrl>#StyleSel</styleUrl>\r\n";
    else
        head += "<styleUrl>#Style" + std::to_string(view::GetUniqueClassIndex(layer, r)) + "</styleUrl>\r\n";
    // The head already ends in CR LF, which is why the writers pass it to text() and not to
    // line().
    return head;
}

std::string coordinate(const LonLatPlacement& place, const model::ShpPart& p, std::size_t k, bool hasZ) {
    // The altitude falls back to 0 when the Z array is shorter than the points.
    const double z = hasZ && k < p.Z.size() ? p.Z[k] : 0.0;
    double lon = 0, lat = 0;
    // Throws PlacementError for a point that cannot be converted; nothing here catches it, so the
    // whole export ends.
    place.place(p.Points[k].X, p.Points[k].Y, lon, lat);
    return GeneralNumberTextDot(lon) + "," + GeneralNumberTextDot(lat) + "," +
           (hasZ ? GeneralNumberTextDot(z) : std::string("0"));
}

void WriteKmlPoints(TextOutput& o, const LonLatPlacement& place, long layer, long r, bool hasZ) {
    const model::ShpFeature* f = model::CountedFeature(layer, r);
    if (!f || r < 1) return;
    const std::string head = placemarkHead(layer, r);
    // Both limits are needed: NumParts says how many parts count, and Parts.size() keeps the index
    // inside the vector if fewer are stored.
    for (long part = 0; part < f->NumParts && static_cast<std::size_t>(part) < f->Parts.size(); ++part) {
        const model::ShpPart& p = f->Parts[static_cast<std::size_t>(part)];
        // The same vertex count that LonLatPlacement uses when it tries the points beforehand, so
        // what is written is what was tried.
        const std::size_t n = model::LiveVertexCount(p);
        for (std::size_t k = 0; k < n; ++k) {
            o.text(head);
            o.line("<Point>");
            o.line("<coordinates>" + coordinate(place, p, k, hasZ) + "</coordinates>");
            o.line("</Point>");
            o.line("</Placemark>");
        }
    }
    // Counts the feature, not its placemarks: a multipoint with three vertices writes three
    // placemarks and adds 1.
    ++KmlWrittenCount;
}

// A ring (closeRing) whose last vertex is not its first gets the first again: a KML LinearRing is
// closed, and a ring stored open would be refused by its readers.
void writeCoordinates(TextOutput& o, const LonLatPlacement& place, const model::ShpPart& p, bool hasZ,
                      bool closeRing = false) {
    o.line("<coordinates>");
    const std::size_t n = model::LiveVertexCount(p);
    for (std::size_t k = 0; k < n; ++k)
        o.line(coordinate(place, p, k, hasZ));
    // Vertices A, B, C are written as A, B, C, A, while A, B, C, A stays as it is. Fewer than
    // three vertices are left alone; the check on n also keeps the index n - 1 valid for an empty
    // part.
    if (closeRing && n >= 3 && !(p.Points[0] == p.Points[n - 1])) o.line(coordinate(place, p, 0, hasZ));
    o.line("</coordinates>");
}

// One placemark per part of a line: a line string.
void WriteKmlLines(TextOutput& o, const LonLatPlacement& place, long layer, long r, bool hasZ) {
    const model::ShpFeature* f = model::CountedFeature(layer, r);
    if (!f || r < 1) return;
    const std::string head = placemarkHead(layer, r);
    for (long part = 0; part < f->NumParts && static_cast<std::size_t>(part) < f->Parts.size(); ++part) {
        o.text(head);
        o.line("<LineString>");
        writeCoordinates(o, place, f->Parts[static_cast<std::size_t>(part)], hasZ);
        o.line("</LineString>");
        o.line("</Placemark>");
    }
    ++KmlWrittenCount;
}

// One placemark per polygon of the feature: an outer ring with its holes as inner boundaries.
void WriteKmlPolygons(TextOutput& o, const LonLatPlacement& place, long layer, long r, bool hasZ) {
    const model::ShpFeature* f = model::CountedFeature(layer, r);
    if (!f || r < 1) return;
    const std::string head = placemarkHead(layer, r);
    // Each group holds indices into f->Parts, with the outer ring first and its holes after it;
    // the boundary element below is chosen by that position alone.
    for (const std::vector<std::size_t>& rings : GroupPolygonRings(*f)) {
        o.text(head);
        o.line("<Polygon>");
        for (std::size_t i = 0; i < rings.size(); ++i) {
            const char* boundary = i == 0 ? "outerBoundaryIs" : "innerBoundaryIs";
            o.line(std::string("<") + boundary + ">");
            o.line("<LinearRing>");
            writeCoordinates(o, place, f->Parts[rings[i]], hasZ, true);
            o.line("</LinearRing>");
            o.line(std::string("</") + boundary + ">");
        }
        o.line("</Polygon>");
        o.line("</Placemark>");
    }
    ++KmlWrittenCount;
}

} // namespace

std::string WriteKmlStyles(long layer) {
    const model::LayerRecord& r = model::LayerTable[layer];
    std::string out;
    // The pen colours set the number of classes: three of them give Style0, Style1 and Style2,
    // with the other arrays read through the bounded helpers.
    for (std::size_t k = 0; k < r.ClassPenColor.size(); ++k)
        appendStyle(out, "Style" + std::to_string(k), at(r.ClassFillColor, k), widthAt(r.ClassPenWidth, k),
                    colour(r.LabelColor), "0.5", at(r.ClassPenColor, k), at(r.ClassFillColor, k));
    // Written even when the layer has no classes, so the reference from a selected feature always
    // resolves.
    appendStyle(out, "StyleSel", colour(r.SelFillColor), r.SelPenWidth, colour(r.SelPenColor), "1.5",
                colour(r.SelPenColor), colour(r.SelPenColor));
    return out;
}

void ExportLayerToKml(long layer, int criteria, const std::string& path, model::ProgressPanel* window) {
    // Reset before the first early return, so a refused export leaves 0 and not the count of the
    // previous one.
    KmlWrittenCount = 0;
    if (!model::IsLayerSlot(layer) || model::LayerTable[layer].LoadState == model::LayerNotLoaded) return;
    const std::string kmlPath = model::ChangeFileExt(path, "kml");
    const std::string failed = " *** Can not open Google KML File " + kmlPath + " *** ";
    // Takes the same criteria as the feature loop, so the points it tries are those to be written.
    // It must live until the last vertex is out: it may have added a coordinate system to
    // SpheroidTable, which its destructor removes.
    const LonLatPlacement place(layer, criteria);
    if (!place.reason().empty()) {
        view::LogMessage(" *** Layer " + model::LayerTable[layer].Name +
                         " can not be written to Google KML File " + kmlPath + ": " + place.reason() +
                         " *** ");
        return;
    }
    TextOutput o;
    // Opened only after the placement is accepted, so a refused layer never starts a file.
    if (!o.open(kmlPath)) {
        view::LogMessage(failed);
        return;
    }
    o.line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    o.line("<kml xmlns=\"http://www.opengis.net/kml/2.2\">");
    o.line("<Document>");

    // The export leaves the layer's busy mark alone: it never sets one, so clearing it at the end
    // would free the layer under a function another window started meanwhile.
    model::SetLayerStop(layer, false);
    const long count = model::LayerTable[layer].Shape.FeatureCount;
    model::ProgressReport progress(window, false);
    progress.start(0, static_cast<int>(count), model::LayerTable[layer].BusyFunction);

    o.line("<name>" + XmlText(model::LayerTable[layer].Name) + "</name>");
    // This is the layer's full feature count, including deleted and unchosen ones; with 3 of 10
    // features selected it still says 10.
    o.line("<description>" + std::to_string(count) + " " + model::ShapeTypeName(layer) + "(s)</description>");
    o.line(WriteKmlStyles(layer));

    // Declared outside the try block so that the handler can name the feature that failed.
    long r = 1;
    try {
        for (; r <= count; ++r) {
            if (model::IsFeatureDeleted(layer, r) || !FeatureMeetsCriteria(layer, r, criteria)) continue;
            const model::ShpFeature* f = model::CountedFeature(layer, r);
            const long type = f ? f->ShapeType : 0;
            using namespace model::ShapeTypeCode;
            // Only the Z types pass hasZ as true; any other type these tests accept is written
            // with altitude 0.
            if (model::IsPointShapeType(type) || model::IsMultiPointShapeType(type))
                WriteKmlPoints(o, place, layer, r, type == PointZ || type == MultiPointZ);
            else if (model::IsPolyLineShapeType(type))
                WriteKmlLines(o, place, layer, r, type == PolyLineZ);
            else if (model::IsPolygonShapeType(type))
                WriteKmlPolygons(o, place, layer, r, type == PolygonZ);
            // Pending window events run first, so a stop requested through them is seen by the
            // check that follows.
            platform::DoEvents();
            if (model::CheckLayerStop(layer)) break;
            progress.step(static_cast<int>(r));
        }
    } catch (const PlacementError& e) {
        // The file is never committed: an older file of that name stays as it was.
        view::LogMessage(" *** Layer " + model::LayerTable[layer].Name +
                         " can not be written to Google KML File " + kmlPath + ": " + e.what() +
                         " (feature " + std::to_string(r) + ") *** ");
        progress.finish();
        return;
    }
    progress.step(static_cast<int>(r));
    // The tail also after a stop, so the document is always complete.
    o.line("</Document>");
    o.line("</kml>");
    // Writes out what is still buffered and renames the file over its target. Earlier block writes
    // report nothing to this function, so a failed write shows up here.
    if (!o.commit()) {
        view::LogMessage(failed);
        progress.finish();
        return;
    }
    // Also reached after a stop, when the count covers only the features written up to then.
    if (window)
        window->setStatusText(std::to_string(KmlWrittenCount) +
                              " Shape Feature(s) have been Converted Successfully from " +
                              model::LayerTable[layer].Name + " to Google KML File " +
                              model::ChangeFileExt(model::GetFileTitle(path), "kml"));
    progress.finish();
}

} // namespace exchange
