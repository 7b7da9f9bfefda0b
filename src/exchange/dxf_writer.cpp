#include "exchange/dxf_writer.h"

#include "exchange/dxf_group_stream.h"
#include "exchange/feature_criteria.h"
#include "model/binary_io.h"
#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/extents.h"
#include "model/feature_access.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/selection_bits.h"
#include "model/shape_store.h"
#include "platform/do_events.h"
#include "platform/text_codec.h"
#include "platform/utf8.h"
#include "platform/vb_runtime.h"
#include "view/message_log.h"

#include <cstdio>
#include <string_view>

namespace exchange {

namespace {

// Groups collected in memory and handed to the file in large pieces.
class DxfOutput {
public:
    explicit DxfOutput(model::BinaryWriter& out) : out_(out) {}
    // A code, or a small integer value, with a blank on each side.
    void code(int c) {
        buf_ += ' ';
        buf_ += std::to_string(c);
        buf_ += " \r\n";
    }
    void text(const std::string& value) {
        buf_ += value;
        buf_ += "\r\n";
    }
    void real(double value) {
        buf_ += ' ';
        buf_ += platform::GeneralNumberTextDot(value);
        buf_ += "\r\n";
    }
    void group(int c, const std::string& value) {
        code(c);
        text(value);
    }
    void groupReal(int c, double value) {
        code(c);
        real(value);
    }
    // Z as a real, or the integer 0 for layers without Z.
    void groupZ(bool withZ, double z) {
        code(30);
        if (withZ) {
            real(z);
        } else {
            code(0);
        }
    }
    void flush(bool force = false) {
        if (!force && buf_.size() < (1u << 16)) return;
        out_.bytes(buf_);
        buf_.clear();
    }

private:
    model::BinaryWriter& out_;
    std::string buf_;
};

// A text value in DXF's caret notation: a control character c is "^" followed by c + 64 (CR "^M",
// LF "^J"), and a caret of the text itself is "^ ". Raw, a line break would end the value line and
// let the rest of the text be read as groups of its own.
std::string DxfTextValue(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20) {
            out += '^';
            out += static_cast<char>(u + 64);
        } else if (c == '^') {
            out += "^ ";
        } else {
            out += c;
        }
    }
    return out;
}

void appendUnicodeEscape(std::string& out, char32_t unit) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "\\U+%04X", static_cast<unsigned>(unit));
    out += hex;
}

// Text (UTF-8) as bytes of the drawing's declared page, ANSI_1252; a character that page cannot hold
// is written as DXF's "\\U+XXXX" of four hex digits (a UTF-16 unit).
std::string DxfPageText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const platform::Utf8Step step = platform::decodeUtf8At(text, i);
        std::string byte;
        // A backslash that would start such an escape with the text after it is one itself.
        const bool escapeLike = text[i] == '\\' && i + 2 < text.size() &&
                                (text[i + 1] == 'U' || text[i + 1] == 'u') && text[i + 2] == '+';
        if (escapeLike) {
            appendUnicodeEscape(out, U'\\');
        } else if (platform::encodeCodePage(platform::CodePage::Windows1252,
                                            std::string_view(text).substr(i, step.length), byte) &&
                   step.wellFormed) {
            out += byte;
        } else if (step.codePoint <= 0xFFFF) {
            appendUnicodeEscape(out, step.codePoint);
        } else {
            // Four hex digits hold one UTF-16 unit: a character beyond them is its surrogate pair.
            appendUnicodeEscape(out, 0xD800 + ((step.codePoint - 0x10000) >> 10));
            appendUnicodeEscape(out, 0xDC00 + ((step.codePoint - 0x10000) & 0x3FF));
        }
        i += step.length;
    }
    return out;
}

// A layer name of the characters DXF allows in a symbol name: control characters and
// < > / \ " : ; ? * | = ` become "_". The name is a file name, shown as text from its bytes.
std::string DxfLayerName(const std::string& name) {
    static constexpr std::string_view Forbidden = "<>/\\\":;?*|=`";
    // Replaced before the encoding, whose escapes begin with a backslash.
    std::string out = platform::textFromFileBytes(name);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || Forbidden.find(c) != std::string_view::npos) c = '_';
    }
    return out.empty() ? std::string("0") : DxfPageText(out);
}

double zOf(const model::ShpPart& p, std::size_t k) {
    return k < p.Z.size() ? p.Z[k] : 0.0;
}

void WriteDxfPoints(DxfOutput& o, long layer, long feature, bool withZ) {
    const model::ShpFeature* f = model::CountedFeature(layer, feature);
    if (!f) return;
    const std::string name = DxfLayerName(model::LayerTable[layer].Name);
    for (const model::ShpPart& p : f->Parts) {
        const std::size_t n = model::LiveVertexCount(p);
        for (std::size_t k = 0; k < n; ++k) {
            o.group(0, "POINT");
            o.group(8, name);
            o.groupReal(10, p.Points[k].X);
            o.groupReal(20, p.Points[k].Y);
            o.groupZ(withZ, zOf(p, k));
        }
    }
    ++DxfExportCount;
}

// One POLYLINE for every part with vertices: a shapefile's parts are separate rings or lines, which
// one vertex chain would join with a false segment.
void WriteDxfPolyline(DxfOutput& o, long layer, long feature, bool closed, bool withZ) {
    const model::ShpFeature* f = model::CountedFeature(layer, feature);
    if (!f) return;
    const std::string name = DxfLayerName(model::LayerTable[layer].Name);
    const int flags = (closed ? 1 : 0) + (withZ ? 8 : 0);
    for (long part = 0; part < f->NumParts && static_cast<std::size_t>(part) < f->Parts.size(); ++part) {
        const model::ShpPart& p = f->Parts[static_cast<std::size_t>(part)];
        const std::size_t n = model::LiveVertexCount(p);
        if (n == 0) continue;
        o.group(0, "POLYLINE");
        o.group(8, name);
        o.code(66);
        o.code(1);
        o.code(70);
        o.code(flags);
        for (std::size_t k = 0; k < n; ++k) {
            o.group(0, "VERTEX");
            o.group(8, name);
            o.groupReal(10, p.Points[k].X);
            o.groupReal(20, p.Points[k].Y);
            o.groupZ(withZ, zOf(p, k));
        }
        o.group(0, "SEQEND");
    }
    ++DxfExportCount;
}

std::string trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The feature's label as a TEXT, when the layer shows labels at every scale from a field of its
// table and the feature has a point.
void WriteDxfText(DxfOutput& o, long layer, long feature) {
    model::LayerRecord& r = model::LayerTable[layer];
    if (feature < 1 || feature > r.Shape.FeatureCount) return;
    if (!r.ShowLabels || r.LabelField == 0 || r.LabelField > r.Table.FieldCount || r.LabelScaleMode != 0)
        return;
    model::ShpFeature* f = model::CountedFeature(layer, feature);
    if (!f || f->NumPoints < 1) return;
    if (!f->LabelValid) model::CalcFeatureCentre(layer, feature);
    f = model::CountedFeature(layer, feature);
    model::ReadDbfRecord(layer, feature - 1);
    // The field's bytes in the table's page, written in the drawing's.
    const std::string label =
        DxfPageText(trimmed(model::GetFieldShownText(layer, static_cast<int>(r.LabelField))));
    o.group(0, "TEXT");
    o.group(8, DxfLayerName(r.Name));
    o.groupReal(10, f->LabelX);
    o.groupReal(20, f->LabelY);
    o.code(30);
    o.code(0);
    o.groupReal(40, static_cast<double>(r.LabelSize));
    o.group(1, DxfTextValue(label));
    o.groupReal(50, f->LabelAngle);
}

} // namespace

void ExportLayerToDxf(long layer, int criteria, const std::string& path, bool withLabels,
                      model::ProgressPanel* window) {
    DxfExportCount = 0;
    DxfExportFailed = 0;
    if (!model::IsLayerSlot(layer) || model::LayerTable[layer].LoadState == model::LayerNotLoaded) return;
    const std::string dxfPath = model::ChangeFileExt(path, "dxf");
    model::BinaryWriter out;
    if (!out.open(dxfPath)) {
        view::LogMessage(" *** Can not open Autocad DXF File " + dxfPath + " *** ");
        DxfExportFailed = 1;
        return;
    }
    DxfOutput o(out);
    // The header declares the page of every text in the file.
    o.group(0, "SECTION");
    o.group(2, "HEADER");
    o.group(9, "$DWGCODEPAGE");
    o.group(3, "ANSI_1252");
    o.group(0, "ENDSEC");
    o.group(0, "SECTION");
    o.group(2, "ENTITIES");

    model::SetLayerStop(layer, false);
    model::LayerBusyGuard busy(layer, "Writting AutoCad Dxf File");
    const long count = model::LayerTable[layer].Shape.FeatureCount;
    model::ProgressReport progress(window, false);
    progress.start(0, static_cast<int>(count), model::LayerTable[layer].BusyFunction);
    long n = 1;
    bool ranToEnd = true;
    try {
        for (; n <= count; ++n) {
            if (!model::IsFeatureDeleted(layer, n) && FeatureMeetsCriteria(layer, n, criteria)) {
                const long type =
                    model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(n)].ShapeType;
                using namespace model::ShapeTypeCode;
                if (type == Point || type == MultiPoint || type == PointZ || type == MultiPointZ ||
                    type == PointM || type == MultiPointM) {
                    WriteDxfPoints(o, layer, n, type == PointZ || type == MultiPointZ);
                } else if (type == PolyLine || type == PolyLineZ || type == PolyLineM) {
                    WriteDxfPolyline(o, layer, n, false, type == PolyLineZ);
                } else if (type == Polygon || type == PolygonZ || type == PolygonM) {
                    WriteDxfPolyline(o, layer, n, true, type == PolygonZ);
                }
                if (withLabels) WriteDxfText(o, layer, n);
                o.flush();
            }
            platform::DoEvents();
            if (model::CheckLayerStop(layer)) break;
            progress.step(static_cast<int>(n));
        }
    } catch (...) {
        ranToEnd = false;
    }
    progress.step(static_cast<int>(n));
    // The tail also after a stop or a failure, so the file is always a complete drawing.
    o.group(0, "ENDSEC");
    o.group(0, "EOF");
    o.flush(true);
    const bool written = out.commit() && ranToEnd;
    if (written) {
        if (window)
            window->setStatusText(
                std::to_string(DxfExportCount) + " Shape Feature(s) have been Converted Successfully from " +
                model::LayerTable[layer].Name + " to AutoCad Dxf File " + model::GetFileTitle(dxfPath));
    } else {
        view::LogMessage(" *** Can not open Autocad Dxf File " + dxfPath + " *** ");
        DxfExportFailed = 1;
    }
    progress.finish();
}

} // namespace exchange
