#include "analysis/identify.h"

#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "platform/dialogs.h"
#include "platform/gdi/gdi.h"
#include "platform/shell.h"
#include "platform/shell_document.h"
#include "platform/vb_runtime.h"
#include "platform/visible_text.h"
#include "view/color_ramps.h"
#include "view/draw_picture_dc.h"
#include "view/map_view_state.h"
#include "view/message_log.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace analysis {

namespace {

std::string trimmed(const std::string& text) {
    return platform::TrimBlanks(text);
}

bool rowReadable(long layer, long record) {
    const model::LayerRecord& r = model::LayerTable[layer];
    return r.Table.TableLoaded && record >= 1 && record - 1 < r.Table.RecordCount;
}

// A map coordinate in whole pixels, rounded half to even as a Long conversion does; nullopt-like
// false when it does not fit.
bool wholePixel(double v, std::int32_t& out) {
    if (!std::isfinite(v)) return false;
    const double r = std::nearbyint(v);
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(r);
    return true;
}

} // namespace

std::string IdentifyCaption(long layer, long record) {
    const std::string name = model::IsLayerSlot(layer) ? model::LayerTable[layer].Name : std::string();
    return "RecNo " + std::to_string(record) + " in " + name;
}

std::string IdentifyListing(long layer, long record) {
    if (!model::IsLayerSlot(layer)) return {};
    if (rowReadable(layer, record))
        model::ReadDbfRecord(layer, record - 1);
    else
        model::BlankRecordBuffer(layer);
    std::string text;
    const int fields = model::LayerTable[layer].Table.FieldCount;
    for (int k = 1; k <= fields; ++k) {
        std::string name = trimmed(model::GetFieldName(layer, k));
        if (name.size() < 9) name.append(2 * (9 - name.size()), ' ');
        text += name + "\t:   " + trimmed(model::GetFieldShownText(layer, k)) + "\r\n";
    }
    return text;
}

std::string RasterPixelListing(double x, double y, int value) {
    const char* const picture = "###,###,###,##0.000000000";
    return "Raster Image \r\n\r\nLon or X\t=  " + platform::FormatNumber(x, picture) +
           "\r\nLat or Y\t=  " + platform::FormatNumber(y, picture) +
           "\r\n\r\nValue\t=  " + std::to_string(value) + "\r\n";
}

int RasterPixelValue(double x, double y) {
    const view::MapViewStateRecord& s = view::MapViewState;
    if (s.UnitsPerPixel <= 0) return 0;
    std::int32_t column = 0, row = 0;
    if (!wholePixel((x - s.MapWindowExtent.Left) / s.UnitsPerPixel, column) ||
        !wholePixel((s.MapWindowExtent.Top - y) / s.UnitsPerPixel, row))
        return 0;
    const platform::HDC hdc = view::DrawPictureHdc();
    if (!hdc) return 0;
    const platform::COLORREF colour = platform::GetPixel(hdc, column, row);
    if (colour == platform::CLR_INVALID) return 0;
    return view::ColorToElevation(static_cast<std::int32_t>(colour));
}

void RefIdentifyIfShown(long layer) {
    IdentifyLinkRecord& link = IdentifyLink;
    if (!link.Open || link.Layer != layer || !link.Window) return;
    const long count = model::IsLayerSlot(layer) ? model::LayerTable[layer].Shape.FeatureCount : 0;
    if (link.Record > count) link.Record = count;
    if (link.Record > 0)
        link.Window->RefIdentify();
    else
        link.Window->unloadWindow();
}

void ClearHyperlinkAnswers() {
    HyperlinkProgramAnswers.clear();
}

namespace {

const char* const HyperlinkTitle = "Hyper Link";

void refuseHyperlink(const std::string& text) {
    platform::dialogs().messageBox(text, HyperlinkTitle, platform::MessageButtons::Ok,
                                   platform::MessageIcon::Warning);
}

// A layer name in a question is cut to this many characters (it is shown on one line).
constexpr std::size_t ShownNameLength = 80;

// True when the program may start: a program the user typed always may; one that a project file
// named may once the user said Yes for it on this layer's file since the project was opened.
bool programAllowed(const model::LayerRecord& r, const std::string& program, const std::string& value) {
    if (!r.Origin.HyperlinkProgram) return true;
    const auto key = std::make_pair(r.Path, program);
    if (auto known = HyperlinkProgramAnswers.find(key); known != HyperlinkProgramAnswers.end())
        return known->second;
    // The facts first, each on its line: whatever the project's texts hold, they cannot push them
    // away or imitate them above them.
    const std::string question =
        "Program: " + platform::visibleText(program) + "\r\nArgument: " + platform::visibleText(value) +
        "\r\n\r\nThe project of layer " + platform::visibleText(r.Name, ShownNameLength) +
        " asks to start this program with the value of the feature you clicked.\r\n\r\n"
        "Start this program? The answer is remembered for this layer until the project is closed.";
    const bool yes =
        platform::dialogs().messageBox(question, HyperlinkTitle, platform::MessageButtons::YesNo,
                                       platform::MessageIcon::Warning) == platform::MessageResult::Yes;
    HyperlinkProgramAnswers[key] = yes;
    return yes;
}

} // namespace

void OpenFeatureHyperlink() {
    const view::PickHit& pick = view::MapViewState.PickResult;
    const long layer = pick.Layer, record = pick.Feature;
    if (layer < 1 || !model::IsLayerSlot(layer)) return;
    const model::LayerRecord& r = model::LayerTable[layer];
    if (!r.HyperlinkOn || r.HyperlinkField <= 0 || r.HyperlinkField > r.Table.FieldCount) return;
    if (!rowReadable(layer, record)) return;
    model::ReadDbfRecord(layer, record - 1);
    const std::string value = trimmed(model::GetDbfFieldText(layer, static_cast<int>(r.HyperlinkField)));
    if (r.HyperlinkMode == 0) {
        // Judged and opened as one target: the document the desktop gets is the one judged.
        const platform::DesktopDocument document = platform::desktopDocument(value);
        if (!document.refusal.empty()) {
            refuseHyperlink("The hyperlink " + platform::visibleText(value) +
                            " is not opened: " + document.refusal + ".");
            return;
        }
        platform::shell().openDocument(document.target);
    } else if (r.HyperlinkMode == 1) {
        const std::string program = trimmed(r.HyperlinkProgram);
        if (program.empty()) return;
        // "-x" is an option to nearly every program, "+x" to some (an editor's command at start-up).
        if (!value.empty() && (value[0] == '-' || value[0] == '+')) {
            refuseHyperlink("The hyperlink value " + platform::visibleText(value) + " begins with \"" +
                            value[0] + "\" and is not passed to " + platform::visibleText(program) +
                            ", which would read it as an option.");
            return;
        }
        if (!programAllowed(r, program, value)) return;
        // The value goes to the program as its one argument, never through a command line.
        if (!platform::shell().startProgram(program, value)) {
            view::LogMessage(" *** Hyper Link Error : " + r.HyperlinkProgram + " " +
                             platform::shell().lastError() + " *** ");
            if (model::LayerCount > 0) view::MainForm().EditPicSetFocus();
        }
    }
}

} // namespace analysis
