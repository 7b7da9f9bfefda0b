#include "exchange/web_map_writer.h"

#include "exchange/feature_criteria.h"
#include "exchange/lonlat_placement.h"
#include "exchange/text_output.h"
#include "exchange/web_map_site.h"
#include "exchange/web_text.h"
#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/file_services.h"
#include "model/held_folder.h"
#include "model/image_placement.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "model/path_services.h"
#include "model/private_work_folder.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "model/shape_type_names.h"
#include "platform/do_events.h"
#include "platform/text_codec.h"
#include "platform/url_fetch.h"
#include "platform/utf8.h"
#include "platform/vb_runtime.h"
#include "view/image_layers.h"
#include "view/labels.h"
#include "view/message_log.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exchange {

namespace {

using platform::GeneralNumberTextDot;

std::string num(double v) {
    return GeneralNumberTextDot(v);
}

// The escaped form of a piece of the function for the page's eval(unescape("...")): ASCII as "\x"
// and two lower-case hexadecimal digits, every other character as "\u" escapes of its UTF-16 code
// units, so the string holds the same characters that the UTF-8 file holds in plain mode. A "%" is
// written as the escaped "%25", which unescape turns back into "%".
std::string escapeForEval(std::string_view utf8, bool withHead, bool withTail) {
    static const char digits[] = "0123456789abcdef";
    std::string out = withHead ? "eval(unescape(\"" : "";
    auto hex = [&](unsigned value, int width) {
        for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
            out += digits[(value >> shift) & 0xF];
    };
    for (char32_t c : platform::decodeUtf8(utf8)) {
        if (c == U'%') {
            out += "\\x25\\x32\\x35";
        } else if (c < 0x80) {
            out += "\\x";
            hex(static_cast<unsigned>(c), 2);
        } else if (c < 0x10000) {
            out += "\\u";
            hex(static_cast<unsigned>(c), 4);
        } else {
            const unsigned v = static_cast<unsigned>(c) - 0x10000;
            out += "\\u";
            hex(0xD800 + (v >> 10), 4);
            out += "\\u";
            hex(0xDC00 + (v & 0x3FF), 4);
        }
    }
    if (withTail) out += "\")) ;";
    return out;
}

// Pieces of the layer function: a line in plain mode, an escaped piece without a line end when
// encrypted.
class ScriptOut {
public:
    ScriptOut(TextOutput& o, bool encrypted) : o_(o), encrypted_(encrypted) {}
    void line(const std::string& piece, bool head = false, bool tail = false) {
        if (encrypted_)
            o_.text(escapeForEval(piece, head, tail));
        else
            o_.line(piece);
    }
    void text(const std::string& piece) {
        if (encrypted_)
            o_.text(escapeForEval(piece, false, false));
        else
            o_.text(piece);
    }

private:
    TextOutput& o_;
    bool encrypted_;
};

// A table or label text as it stands between apostrophes in the script.
std::string scriptValue(const std::string& bytes) {
    return ScriptText(HtmlContent(bytes));
}

// A point of the layer as the page's map takes it: latitude and longitude as text.
struct LatLng {
    std::string lat, lng;
};

LatLng latLng(const LonLatPlacement& place, double x, double y) {
    double lon = 0, lat = 0;
    place.place(x, y, lon, lat);
    return {num(lat), num(lon)};
}

std::string opacity(int style) {
    return num(1.0 / (style + 1));
}

template <class T> T valueAt(const std::vector<T>& values, std::size_t k) {
    return k < values.size() ? values[k] : T{};
}

std::string htmlColour(long c) {
    return "'#" + model::ColorToHtmlHex(static_cast<std::int32_t>(c)) + "', ";
}

std::string WriteGFeatInfo(long layer, long r, long n, long classIndex) {
    const model::LayerRecord& rec = model::LayerTable[layer];
    // Field values are decoded from the table's page, as the labels are.
    const std::string first = rec.Table.FieldCount >= 1 ? model::GetFieldShownText(layer, 1) : std::string();
    std::string s = "SetGFeatInfo(Lyr, " + std::to_string(n) + ", '" + scriptValue(first);
    if (rec.ShowLabels)
        s += "', '" + scriptValue(view::GetLabelText(layer, r)) + "', ";
    else
        s += "', null, ";
    long pen, fill;
    int penStyle, width, fillStyle;
    if (model::IsFeatureSelected(layer, r)) {
        pen = rec.SelPenColor;
        fill = rec.SelFillColor;
        penStyle = rec.SelPenStyle;
        width = rec.SelPenWidth;
        fillStyle = rec.SelFillStyle;
    } else {
        const auto k = static_cast<std::size_t>(classIndex);
        pen = valueAt(rec.ClassPenColor, k);
        fill = valueAt(rec.ClassFillColor, k);
        penStyle = valueAt(rec.ClassPenStyle, k);
        width = valueAt(rec.ClassPenWidth, k);
        fillStyle = valueAt(rec.ClassFillStyle, k);
    }
    s += htmlColour(pen) + opacity(penStyle) + ", " + std::to_string(width) + ", " + htmlColour(fill) +
         opacity(fillStyle) + ", " + num(width / 2.0) + ") ;";
    return s;
}

// The information-window table of the record in the table's buffer, names and values decoded from
// the table's page.
std::string BuildGInfoWinHtml(long layer) {
    const model::LayerRecord& rec = model::LayerTable[layer];
    std::string s = "<table class=\"GInfoWinCls\">";
    for (int j = 1; j <= rec.Table.FieldCount; ++j)
        s += "<tr><td><b>" + scriptValue(model::GetFieldName(layer, j)) + "&nbsp;</b></td><td>&nbsp;" +
             scriptValue(model::GetFieldShownText(layer, j)) + "</td></tr>";
    return s + "</table>";
}

std::string infoWindow(long layer, long n) {
    return "SetGInfoWinContent(Lyr, " + std::to_string(n) + ", '" + BuildGInfoWinHtml(layer) + "') ;";
}

void WriteGPointFeature(ScriptOut& o, const LonLatPlacement& place, long layer, long r, long& n,
                        bool withTable) {
    const model::ShpFeature* f = model::CountedFeature(layer, r);
    if (!f || r < 1) return;
    const long k = view::GetUniqueClassIndex(layer, r);
    for (long part = 0; part < f->NumParts && static_cast<std::size_t>(part) < f->Parts.size(); ++part) {
        const model::ShpPart& p = f->Parts[static_cast<std::size_t>(part)];
        for (std::size_t v = 0; v < model::LiveVertexCount(p); ++v) {
            const LatLng at = latLng(place, p.Points[v].X, p.Points[v].Y);
            std::string group = WriteGFeatInfo(layer, r, n, k) + "SetGPoint(Lyr, " + std::to_string(n) +
                                ", " + at.lat + "," + at.lng + ") ;";
            if (withTable) group += infoWindow(layer, n);
            o.line(group);
            ++n;
        }
    }
    ++GmapWrittenCount;
}

void WriteGPathParts(ScriptOut& o, const LonLatPlacement& place, const model::ShpPart& p, long n,
                     bool closeRing) {
    const std::size_t count = model::LiveVertexCount(p);
    // A ring stored open is written closed, as every ring of the path's readers is.
    const bool repeatFirst = closeRing && count >= 3 && !(p.Points[0] == p.Points[count - 1]);
    const std::size_t written = count + (repeatFirst ? 1 : 0);
    std::string s = "SetGPath(Lyr, " + std::to_string(n) + ", [ ";
    for (std::size_t v = 0; v < written; ++v) {
        const model::ShpPoint& point = p.Points[v < count ? v : 0];
        const LatLng at = latLng(place, point.X, point.Y);
        const std::string pair = "{ lat: " + at.lat + ", lng: " + at.lng + " }";
        s += v + 1 < written ? pair + ", " : " " + pair + " ";
    }
    o.line(s + "] ) ;");
}

// A polyline or polygon feature: per part of two or more points its information, its path, the
// line or polygon statement at the feature's label point and, with table data, its window.
void WriteGPartsFeature(ScriptOut& o, const LonLatPlacement& place, long layer, long r, long& n,
                        bool withTable, const char* statement) {
    const model::ShpFeature* f = model::CountedFeature(layer, r);
    if (!f || r < 1) return;
    const long k = view::GetUniqueClassIndex(layer, r);
    for (long part = 0; part < f->NumParts && static_cast<std::size_t>(part) < f->Parts.size(); ++part) {
        if (model::LiveVertexCount(f->Parts[static_cast<std::size_t>(part)]) < 2) continue;
        if (!f->LabelValid) {
            model::CalcFeatureCentre(layer, r);
            f = model::CountedFeature(layer, r);
        }
        o.text(WriteGFeatInfo(layer, r, n, k));
        WriteGPathParts(o, place, f->Parts[static_cast<std::size_t>(part)], n,
                        model::IsPolygonShapeType(f->ShapeType));
        const LatLng label = latLng(place, f->LabelX, f->LabelY);
        o.line(std::string(statement) + "(Lyr, " + std::to_string(n) + ", " + label.lat + ", " + label.lng +
               ") ;");
        if (withTable) o.line(infoWindow(layer, n));
        ++n;
    }
    ++GmapWrittenCount;
}

std::string withoutBlanks(std::string s) {
    std::erase(s, ' ');
    return s;
}

// Pictures a browser shows as they are; any other (a TIFF) goes beside the script as a PNG.
bool browserShows(const std::string& path) {
    const std::string ext = platform::upperAscii(model::GetFileExt(path));
    return ext == "PNG" || ext == "JPG" || ext == "JPEG" || ext == "GIF" || ext == "BMP";
}

// A name for a picture in folder, made there exclusively (O_CREAT|O_EXCL|O_NOFOLLOW): base + ext, or
// the first of base_2 + ext, base_3 + ext, ... that neither this export wrote nor any file (or link)
// there holds. The descriptor that made it is in fd; "" (fd -1) when none could be made.
std::string claimPicture(const std::string& folder, const std::string& base, const std::string& ext,
                         int& fd) {
    fd = -1;
    for (int k = 1; k < 10000; ++k) {
        const std::string name = (k == 1 ? base : base + "_" + std::to_string(k)) + ext;
        if (GmapPicturesWritten.count(platform::upperAscii(name)) != 0) continue;
        fd = model::OpenIn(folder + name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                           static_cast<mode_t>(model::NewFileMode()));
        if (fd >= 0) {
            GmapPicturesWritten.insert(platform::upperAscii(name));
            return name;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

// The bytes of the file at from written to fd; false when any could not be.
bool copyInto(const std::string& from, int fd) {
    model::BinaryReader in;
    if (!in.open(from)) return false;
    std::vector<char> block(std::size_t{1} << 20);
    for (std::uint64_t at = 0; at < in.size();) {
        const std::size_t n =
            in.readDirect(at, block.data(),
                          static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), in.size() - at)));
        if (n == 0) return false;
        for (std::size_t done = 0; done < n;) {
            const ssize_t w = ::write(fd, block.data() + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += static_cast<std::size_t>(w);
        }
        at += n;
    }
    return ::fsync(fd) == 0 || errno == EINVAL;
}

// The image statements of an image layer, and its picture beside the script: a copy, or encoded as PNG
// where browsers would not show its own format (an image already in the site's folder is shown where
// it is). The picture takes a name of its own (claimPicture). "" when written, else why the picture
// could not be.
std::string WriteGImageLayer(ScriptOut& o, const LonLatPlacement& place, long layer,
                             const std::string& scriptPath) {
    const model::LayerRecord& rec = model::LayerTable[layer];
    const model::ShpFileHeader& h = rec.Shape.ShpHeader;
    const bool asItIs = browserShows(rec.Path);
    const std::string folder = model::GetFileDir(scriptPath);
    std::string image = withoutBlanks(model::GetFileTitle(rec.Path));
    if (!asItIs || folder + image != rec.Path) {
        const std::string ext = asItIs ? "." + model::GetFileExt(image) : ".png";
        int fd = -1;
        image = claimPicture(folder, model::GetFileBaseName(image), ext, fd);
        if (image.empty()) return "no file for its picture could be made in " + folder;
        bool written = false;
        if (asItIs) {
            written = copyInto(rec.Path, fd);
        } else {
            // The encoder writes by a file's name: into a folder of this user's alone, then copied.
            const model::PrivateWorkFolder work(folder + image);
            const std::string fresh = work.file("picture.png");
            if (!fresh.empty()) view::SaveImageLayerPicture(layer, fresh);
            written = !fresh.empty() && model::ImageIOOk == 0 && copyInto(fresh, fd);
        }
        // The name goes again only while it still holds the file this export made (another user may
        // have put something else under it meanwhile).
        struct stat made {
        }, named{};
        const bool stillOurs = ::fstat(fd, &made) == 0 && model::StatIn(folder + image, named, false) == 0 &&
                               made.st_dev == named.st_dev && made.st_ino == named.st_ino;
        ::close(fd);
        if (!written) {
            if (stillOurs) (void)model::UnlinkIn(folder + image);
            return asItIs
                       ? "its picture could not be copied beside the script"
                       : "its picture could not be written as PNG, which browsers show (they do not show " +
                             model::GetFileExt(rec.Path) + ")";
        }
        if (image !=
            withoutBlanks(model::GetFileTitle(asItIs ? rec.Path : model::ChangeFileExt(rec.Path, "png"))))
            view::LogMessage("The picture of layer " + rec.Name + " is written to the web map as " + image);
    }
    const LatLng topLeft = latLng(place, h.Xmin, h.Ymax), bottomRight = latLng(place, h.Xmax, h.Ymin);
    o.line("SetGImageFirstPoint(Lyr, " + topLeft.lat + " , " + topLeft.lng + ") ;" +
           "SetGImageSecondPoint(Lyr, " + bottomRight.lat + " , " + bottomRight.lng + ") ;" +
           "SetGImage(Lyr, '" + ScriptText(platform::textFromFileBytes(image)) + "') ;");
    GmapWrittenCount += 2;
    return {};
}

} // namespace

std::string GmapLayerIdentifier(long layer) {
    const std::string id = model::MakeSafeIdentifier(model::GetFileBaseName(model::LayerTable[layer].Name));
    return id.empty() ? "Layer" + std::to_string(layer) : id;
}

std::string FetchWebTemplate(const std::string& name, bool* ok) {
    const platform::UrlFetchResult got = platform::fetchUrl(WebTemplateBase + name);
    for (int i = 0; i < 10; ++i)
        platform::DoEvents();
    if (ok) *ok = got.ok;
    return got.ok ? got.bytes : std::string();
}

bool WriteGmapLayerJs(long layer, int criteria, const std::string& path, bool encrypted, bool withTable,
                      model::ProgressPanel* window, const std::string& identifier) {
    GmapWrittenCount = 0;
    // A layer exported alone starts an export of its own; the site's layers share the site's.
    if (GmapSiteLayer == 0) GmapPicturesWritten.clear();
    if (!model::IsLayerSlot(layer) || model::LayerTable[layer].LoadState == model::LayerNotLoaded)
        return false;
    const std::string jsPath = model::ChangeFileExt(path, "js");
    const std::string failed = " *** Can not open Google Gmap File " + jsPath + " *** ";
    // The page's map takes WGS 84 latitude and longitude: a layer that cannot be placed there is
    // refused before any file is made.
    const LonLatPlacement place(layer, criteria);
    const std::string refused = " *** Layer " + model::LayerTable[layer].Name +
                                " can not be written to Google Map Api File " + jsPath + ": ";
    if (!place.reason().empty()) {
        view::LogMessage(refused + place.reason() + " *** ");
        return false;
    }
    // A layer exported alone opens its folder once, as a site does.
    const model::FolderScope inFolder(GmapSiteLayer == 0 ? model::HeldFolder::OfFile(jsPath) : nullptr);
    TextOutput file;
    if (!file.open(jsPath)) {
        view::LogMessage(failed);
        return false;
    }
    // As in the KML export, the busy mark is left alone.
    model::SetLayerStop(layer, false);
    const long count = model::LayerTable[layer].Shape.FeatureCount;
    model::ProgressReport progress(window, false);
    progress.start(0, static_cast<int>(count), model::LayerTable[layer].BusyFunction);

    file.line("/*");
    file.line("  Web-map layer script written by Quellorn Vexil GIS.");
    file.line("  The page calls the layer function with the layer's number; the map functions follow it.");
    file.line("*/");
    ScriptOut o(file, encrypted);
    o.line("function Set" + (identifier.empty() ? GmapLayerIdentifier(layer) : identifier) + "GLayer(Lyr) {",
           true);
    o.line("SetGLayer(Lyr," + std::to_string(model::LayerGeometryClass(layer)) + ");");

    bool ok = true;
    long r = 1;
    // An image layer is its picture: its footprint and control points are no map objects.
    const bool image =
        model::LayerTable[layer].Shape.ShpHeader.ShapeType == model::ShapeTypeCode::RasterImage;
    try {
        if (image) {
            r = count + 1;
            if (const std::string why = WriteGImageLayer(o, place, layer, jsPath); !why.empty()) {
                // The script is never committed: an older one of that name stays as it was.
                view::LogMessage(refused + why + " *** ");
                progress.finish();
                return false;
            }
        } else {
            long n = 1;
            for (; r <= count; ++r) {
                if (model::IsFeatureDeleted(layer, r) || !FeatureMeetsCriteria(layer, r, criteria)) continue;
                if (r - 1 < model::LayerTable[layer].Table.RecordCount) model::ReadDbfRecord(layer, r - 1);
                const model::ShpFeature* f = model::CountedFeature(layer, r);
                const long type = f ? f->ShapeType : 0;
                if (model::IsPointShapeType(type) || model::IsMultiPointShapeType(type))
                    WriteGPointFeature(o, place, layer, r, n, withTable);
                else if (model::IsPolyLineShapeType(type))
                    WriteGPartsFeature(o, place, layer, r, n, withTable, "SetGPolyline");
                else if (model::IsPolygonShapeType(type))
                    WriteGPartsFeature(o, place, layer, r, n, withTable, "SetGPolygon");
                platform::DoEvents();
                if (model::CheckLayerStop(layer)) break;
                progress.step(static_cast<int>(r));
            }
        }
        // The function end also after a stop, so the script is always complete.
        o.line("}", false, true);
        bool fetched = false;
        const std::string common = FetchWebTemplate("VexilGIS.js", &fetched);
        if (!fetched) ok = false;
        file.text(common);
    } catch (const PlacementError& e) {
        // The file is never committed: an older script of that name stays as it was.
        view::LogMessage(refused + e.what() + " (feature " + std::to_string(r) + ") *** ");
        progress.finish();
        return false;
    } catch (...) {
        ok = false;
    }
    progress.step(static_cast<int>(r));
    if (!file.commit() || !ok) {
        view::LogMessage(failed);
        progress.finish();
        return false;
    }
    if (window)
        window->setStatusText(std::to_string(GmapWrittenCount) +
                              " Shape Feature(s) have been Converted Successfully from " +
                              model::LayerTable[layer].Name + " to Google Map Api File " +
                              model::ChangeFileExt(model::GetFileTitle(path), "js"));
    progress.finish();
    return true;
}

} // namespace exchange
