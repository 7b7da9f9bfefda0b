/*
 * Carries a layer's display settings between its record in model::LayerTable and the plain values
 * shown by the properties window. LoadLyrProValues turns a record into control values, and
 * TakeLyrProSnapshot keeps a set of them as the baseline. ApplyLyrProValues then writes into a
 * target layer what differs from that baseline, plus the class slots new to the target, so
 * settings the user left alone keep the target's own values. The comparing and storing is done by
 * Writer, applyStyle and applyClasses, which also raise model::ProjectModified. The results are
 * only as good as the snapshot, which has to be taken before the user's edits.
 */
#include "layerprops/layer_symbology.h"

#include "model/dbf_fields.h"
#include "model/layer_table.h"
#include "model/number_services.h"
#include "platform/vb_runtime.h"

#include <algorithm>
#include <cstdint>

namespace layerprops {

namespace {

// Turns a stored number into a list position, or -1 (nothing selected) when the list has no such
// entry: with count 2, the values 0 and 1 stay and 2 gives -1.
int listIndex(long value, std::size_t count) {
    return value >= 0 && static_cast<std::size_t>(value) < count ? static_cast<int>(value) : -1;
}

// A stored width outside the slider's range is shown at the nearest end. If the snapshot holds
// that same shown value, the record keeps its own width until the slider is moved.
int slider(long value) {
    return static_cast<int>(std::clamp<long>(value, MinDrawWidth, MaxDrawWidth));
}

std::string wholeText(long value) {
    return std::to_string(value);
}

// Shared by the selection, edit and network styles. The last four arguments are all int, so a
// swapped pair would compile without complaint; keep the order mode, pen style, width, fill style.
StyleControls loadStyle(long fore, long fill, int drawMode, int penStyle, int penWidth, int fillStyle) {
    StyleControls s;
    s.ForeColor = fore;
    s.FillColor = fill;
    // Draw modes are stored from 1 but listed from 0: a stored 1 selects item 0, and a stored 0
    // selects nothing. applyStyle adds the 1 back.
    s.DrawMode = listIndex(drawMode - 1L, DrawModeNames.size());
    s.DrawStyle = listIndex(penStyle, PenStyleNames.size());
    s.DrawWidth = slider(penWidth);
    s.FillStyle = listIndex(fillStyle, FillStyleNames.size());
    return s;
}

// CDbl of a text in the locale; false for a text that is no number.
bool numberOfText(const std::string& text, double& out) {
    return platform::TryParseLocaleNumber(text, out);
}

// The writes of one Apply into one layer: each sets ProjectModified.
class Writer {
public:
    // Holds the record by reference, so the layer's slot must stay in place as long as the Writer
    // is in use.
    explicit Writer(model::LayerRecord& r) : r_(r) {}
    model::LayerRecord& record() { return r_; }

    // The caller decides what counts as changed. ProjectModified is only ever raised here, so an
    // Apply without changes does not clear what an earlier edit set.
    template <class Field, class Value> void flag(bool changed, Field& field, const Value& value) {
        if (!changed) return;
        field = value;
        model::ProjectModified = true;
    }
    // An option group: the index of the option turned on, once it differs from the snapshot.
    void option(int now, int old, int& field) {
        // An index of -1 means that no option is on; it is not stored, so the record keeps its
        // value.
        if (now != old && now >= 0) flag(true, field, now);
    }
    // Unlike option, this stores the new index as it is, even -1.
    void listItem(int now, int old, int& field) {
        if (now != old) flag(true, field, now);
    }
    // Needed for the record members held as long, which an int reference cannot bind to.
    void listItem(int now, int old, long& field) {
        if (now != old) flag(true, field, static_cast<long>(now));
    }
    // Rule N1: the number characters kept, then read in the locale.
    void scaleText(const std::string& now, const std::string& old, double& field) {
        // The texts are compared, not their numbers, so retyping 1000 as 1000.0 counts as a
        // change.
        if (now != old) flag(true, field, platform::ParseLocaleNumberLenient(model::KeepNumberChars(now)));
    }
    // Rule N2: read as typed.
    void plainNumberText(const std::string& now, const std::string& old, double& field) {
        if (now != old) flag(true, field, platform::ParseLocaleNumberLenient(now));
    }
    // Rules N3 and N5: a whole number 0..255, halves to even; outside, the field stays (the change is
    // still counted).
    void byteText(bool changed, const std::string& now, int& field) {
        if (!changed) return;
        model::ProjectModified = true;
        // Rounding comes before the range test: 12.5 becomes 12, 13.5 becomes 14, and 255.5
        // becomes 256, which is refused.
        const double v = platform::RoundHalfEven(platform::ParseLocaleNumberLenient(now));
        if (v >= 0 && v <= 255) field = static_cast<int>(v);
    }

private:
    model::LayerRecord& r_;
};

// The colours go through the model's setters, which take the layer number, while the other four
// values go straight into the fields passed in. So target, the Writer and the four references must
// all belong to the same layer.
void applyStyle(long target, Writer& w, const StyleControls& now, const StyleControls& old,
                void (*setFore)(long, long), void (*setFill)(long, long), int& drawMode, int& penStyle,
                int& penWidth, int& fillStyle) {
    if (now.ForeColor != old.ForeColor) {
        setFore(target, now.ForeColor);
        model::ProjectModified = true;
    }
    if (now.FillColor != old.FillColor) {
        setFill(target, now.FillColor);
        model::ProjectModified = true;
    }
    // Back from list position to stored mode: item 0 is stored as 1.
    w.flag(now.DrawMode != old.DrawMode, drawMode, now.DrawMode + 1);
    w.listItem(now.DrawStyle, old.DrawStyle, penStyle);
    w.flag(now.DrawWidth != old.DrawWidth, penWidth, now.DrawWidth);
    w.listItem(now.FillStyle, old.FillStyle, fillStyle);
}

// last is the highest index, not the count: 3 gives four elements. A negative last still leaves
// slot 0. Existing entries are kept, fill goes only into added ones, and a smaller last cuts off
// the tail.
template <class T> void resizeKeeping(std::vector<T>& v, long last, const T& fill) {
    v.resize(static_cast<std::size_t>(std::max(0L, last)) + 1, fill);
}

// The Color page: class field, class count, then every slot the own layer has that the target has
// too, written where it differs from its snapshot or is new to the target.
void applyClasses(long target, long ownLayer, Writer& w, const LyrProValues& now, const LyrProSnapshot& old,
                  const ValueClassTable& classes) {
    model::LayerRecord& r = w.record();
    w.listItem(now.CFName, old.Values.CFName, r.ClassField);
    // Has to be read before the next write to ClassLast, as it tells below which slots the target
    // did not have.
    const long c0 = r.ClassLast;
    const long n = classes.last();
    // The new count is compared with the snapshot, not with the target. A target with a different
    // number of classes keeps its own count unless the user changed the number.
    w.flag(n != old.ClassLast, r.ClassLast, n);
    // These vectors run in parallel, one element per class. All of them must reach the new size
    // before the loop below, which indexes them without a range check.
    resizeKeeping(r.ClassPenColor, r.ClassLast, 0L);
    resizeKeeping(r.ClassFillColor, r.ClassLast, 0L);
    resizeKeeping(r.ClassPenRgb, r.ClassLast, model::RgbTriplet{});
    resizeKeeping(r.ClassFillRgb, r.ClassLast, model::RgbTriplet{});
    resizeKeeping(r.ClassDrawMode, r.ClassLast, 0);
    resizeKeeping(r.ClassPenStyle, r.ClassLast, 0);
    resizeKeeping(r.ClassPenWidth, r.ClassLast, 0);
    resizeKeeping(r.ClassFillStyle, r.ClassLast, 0);
    resizeKeeping(r.ClassValue, r.ClassLast, std::string());

    // When the own layer is itself the target, this reads the count as it stands after the write
    // above. Without a valid own layer the class table's count serves instead.
    const long ownLast = model::IsLayerSlot(ownLayer) ? model::LayerTable[ownLayer].ClassLast : n;
    for (long i = 0; i <= std::min(ownLast, n); ++i) {
        // Reached when the target kept a smaller count: with a ClassLast of 2 and five more
        // classes in the table, only slots 0 to 2 are visited.
        if (i > r.ClassLast) break;
        // A slot the target did not have is written in full, since comparing with the snapshot
        // would leave its unchanged values at the fill defaults. If the last class goes from 3 to
        // 5, slots 4 and 5 are written whole, and 0 to 3 only where they differ.
        const bool whole = i > c0;
        const ClassStyle& s = classes.style(i);
        const ClassStyle& o = classes.oldStyle(i);
        const auto k = static_cast<std::size_t>(i);
        if (whole || s.ForeColor != o.ForeColor) {
            // As in applyStyle, the setter is called directly and not through flag, so
            // ProjectModified has to be raised by hand.
            model::SetLyrClassForeColor(target, s.ForeColor, i);
            model::ProjectModified = true;
        }
        if (whole || s.FillColor != o.FillColor) {
            model::SetLyrClassFillColor(target, s.FillColor, i);
            model::ProjectModified = true;
        }
        w.flag(whole || s.DrawMode != o.DrawMode, r.ClassDrawMode[k], s.DrawMode + 1);
        w.flag(whole || s.DrawStyle != o.DrawStyle, r.ClassPenStyle[k], s.DrawStyle);
        w.flag(whole || s.DrawWidth != o.DrawWidth, r.ClassPenWidth[k], s.DrawWidth);
        w.flag(whole || s.FillStyle != o.FillStyle, r.ClassFillStyle[k], s.FillStyle);
        w.flag(whole || classes.text(i) != classes.oldText(i), r.ClassValue[k], classes.text(i));
    }
}

} // namespace

// "None" takes item 0, so a field's position equals its number counted from 1, and 0 stands for no
// field. An invalid layer gives a list with "None" alone.
std::vector<std::string> FieldComboItems(long layer) {
    std::vector<std::string> items{"None"};
    if (!model::IsLayerSlot(layer)) return items;
    const int count = model::LayerTable[layer].Table.FieldCount;
    for (int i = 1; i <= count; ++i)
        items.push_back(model::GetFieldName(layer, i));
    return items;
}

// A negative number selects nothing, and one beyond the list falls back to "None". With four items
// (None and three fields), 3 stays 3 and 4 becomes 0.
int FieldComboIndex(int itemCount, long cmbMax) {
    if (cmbMax < 0) return -1;
    return itemCount > cmbMax ? static_cast<int>(cmbMax) : 0;
}

// Finds the chosen field again by its name, blanks trimmed, in case its position has moved. The
// search starts after "None" and does not stop at a match, so the last of several equal names
// wins. Without a match k is kept if it still lies in the list, otherwise the result is 0: k = 5
// with four items gives "None".
int AdjustedFieldComboIndex(const std::vector<std::string>& items, int k, const std::string& chosenText) {
    const std::string t = platform::TrimBlanks(chosenText);
    for (std::size_t i = 1; i < items.size(); ++i)
        if (platform::TrimBlanks(items[i]) == t) k = static_cast<int>(i);
    return k >= 0 && static_cast<std::size_t>(k) < items.size() ? k : 0;
}

LyrProValues LoadLyrProValues(long layer) {
    LyrProValues v;
    // An invalid layer yields the default values, not an error.
    if (!model::IsLayerSlot(layer)) return v;
    const model::LayerRecord& r = model::LayerTable[layer];
    const int fieldItems = static_cast<int>(FieldComboItems(layer).size());
    // The field lists share one item count, as they all offer the same layer's fields.
    auto field = [&](long number) { return FieldComboIndex(fieldItems, number); };

    v.DVisable = r.Visible;
    // A stored mode other than 0 or 1 shows no option, and Writer::option then leaves the record
    // alone until the user picks one.
    v.DScale = listIndex(r.ScaleMode, 2);
    // Element 0 is the minimum and element 1 the maximum; ApplyLyrProValues relies on the same
    // order.
    v.DScaleLMT = {platform::GeneralNumberText(r.MinScale), platform::GeneralNumberText(r.MaxScale)};
    v.DShowVrt = r.ShowVertices;
    v.DVrtDrawWidth = slider(r.VertexSize);
    v.CFName = field(r.ClassField);

    v.SSelectable = r.Selectable;
    v.Sel =
        loadStyle(r.SelPenColor, r.SelFillColor, r.SelDrawMode, r.SelPenStyle, r.SelPenWidth, r.SelFillStyle);
    v.EEditable = r.Editable;
    v.Edit = loadStyle(r.EditPenColor, r.EditFillColor, r.EditDrawMode, r.EditPenStyle, r.EditPenWidth,
                       r.EditFillStyle);
    v.EVertexWidth = slider(r.EditVertexWidth);

    v.LVisible = r.ShowLabels;
    v.LFName = field(r.LabelField);
    v.LfontName = r.LabelFontName;
    v.LFontBold = r.LabelBold;
    v.LFontItalic = r.LabelItalic;
    v.LFontSize = wholeText(r.LabelSize);
    v.LFontForceSize = r.LabelForceSize;
    v.LSetRefereMapScale = r.LabelScaleWithMap;
    v.LRefereMapScale = platform::GeneralNumberText(r.LabelRefScale);
    v.LabelColor = r.LabelColor;
    v.LScale = listIndex(r.LabelScaleMode, 2);
    v.LScaleLMT = {platform::GeneralNumberText(r.LabelMinScale),
                   platform::GeneralNumberText(r.LabelMaxScale)};

    v.NuseFactor = r.UseNetFactor;
    v.NfactorField = field(r.NetFactorField);
    v.Net =
        loadStyle(r.NetPenColor, r.NetFillColor, r.NetDrawMode, r.NetPenStyle, r.NetPenWidth, r.NetFillStyle);

    v.HVisible = r.HyperlinkOn;
    v.HFName = field(r.HyperlinkField);
    v.HswUse = listIndex(r.HyperlinkMode, 2);
    v.HswName = r.HyperlinkProgram;

    v.HtVisible = r.Show3D;
    v.HtFixed = wholeText(r.FixedHeight);
    v.HtFName = field(r.HeightField);
    v.HtSource = listIndex(r.HeightSource, 2);
    v.HtScale = listIndex(r.HeightScaleMode, 2);
    v.HtScaleLMT = {platform::GeneralNumberText(r.HeightScaleMin),
                    platform::GeneralNumberText(r.HeightScaleMax)};

    v.VBScriptSRC = wholeText(r.ScriptPeriod);
    v.VBFuncListOpt = listIndex(r.ScriptPalette, 8);
    v.VBScripttext = r.RecordScript;
    v.VBScriptFile = r.StartScriptUrl;
    return v;
}

// Updates old in place: the two numbers taken from texts below may keep their earlier value, so
// passing a fresh snapshot would lose it.
void TakeLyrProSnapshot(const LyrProValues& controls, ValueClassTable& classes, LyrProSnapshot& old) {
    old.Values = controls;
    // CLng and CByte of the texts; a text that does not convert keeps the previous number.
    double d = 0;
    std::int32_t whole = 0;
    if (numberOfText(controls.HtFixed, d) && platform::TryToLong(d, whole)) old.FixedHeight = whole;
    if (numberOfText(controls.VBScriptSRC, d)) {
        // The same rounding and range as Writer::byteText, so the baseline matches what an Apply
        // would store: 12.5 gives 12, while 300 leaves the old number.
        const double b = platform::RoundHalfEven(d);
        if (b >= 0 && b <= 255) old.ScriptPeriod = static_cast<int>(b);
    }
    // The class count and class styles have to be captured together with the values, since
    // applyClasses compares against all three.
    old.ClassLast = classes.last();
    classes.takeSnapshot();
}

// Neither now nor old is changed, so the same pair can be applied to several layers in turn. A
// snapshot taken between two targets would leave the second one no differences to write.
void ApplyLyrProValues(long target, long ownLayer, const LyrProValues& now, const LyrProSnapshot& old,
                       const ValueClassTable& classes) {
    if (!model::IsLayerSlot(target)) return;
    model::LayerRecord& r = model::LayerTable[target];
    const LyrProValues& o = old.Values;
    Writer w(r);

    w.flag(now.DVisable != o.DVisable, r.Visible, now.DVisable);
    w.option(now.DScale, o.DScale, r.ScaleMode);
    // Each limit is compared by itself, so editing the minimum leaves a target's own maximum as it
    // was.
    w.scaleText(now.DScaleLMT[0], o.DScaleLMT[0], r.MinScale);
    w.scaleText(now.DScaleLMT[1], o.DScaleLMT[1], r.MaxScale);
    w.flag(now.DShowVrt != o.DShowVrt, r.ShowVertices, now.DShowVrt);
    w.flag(now.DVrtDrawWidth != o.DVrtDrawWidth, r.VertexSize, now.DVrtDrawWidth);
    applyClasses(target, ownLayer, w, now, old, classes);

    w.flag(now.SSelectable != o.SSelectable, r.Selectable, now.SSelectable);
    applyStyle(target, w, now.Sel, o.Sel, model::SetLyrSelForeColor, model::SetLyrSelFillColor, r.SelDrawMode,
               r.SelPenStyle, r.SelPenWidth, r.SelFillStyle);
    w.flag(now.EEditable != o.EEditable, r.Editable, now.EEditable);
    applyStyle(target, w, now.Edit, o.Edit, model::SetLyrEditForeColor, model::SetLyrEditFillColor,
               r.EditDrawMode, r.EditPenStyle, r.EditPenWidth, r.EditFillStyle);
    w.flag(now.EVertexWidth != o.EVertexWidth, r.EditVertexWidth, now.EVertexWidth);

    w.flag(now.LVisible != o.LVisible, r.ShowLabels, now.LVisible);
    w.listItem(now.LFName, o.LFName, r.LabelField);
    // The comparison uses the text as typed and only the stored name is trimmed, so an added blank
    // alone still marks the project as modified.
    w.flag(now.LfontName != o.LfontName, r.LabelFontName, platform::TrimBlanks(now.LfontName));
    w.flag(now.LFontBold != o.LFontBold, r.LabelBold, now.LFontBold);
    w.flag(now.LFontItalic != o.LFontItalic, r.LabelItalic, now.LFontItalic);
    // A size of 300 marks the project as modified but leaves LabelSize as it was.
    w.byteText(now.LFontSize != o.LFontSize, now.LFontSize, r.LabelSize);
    w.flag(now.LFontForceSize != o.LFontForceSize, r.LabelForceSize, now.LFontForceSize);
    w.flag(now.LSetRefereMapScale != o.LSetRefereMapScale, r.LabelScaleWithMap, now.LSetRefereMapScale);
    w.scaleText(now.LRefereMapScale, o.LRefereMapScale, r.LabelRefScale);
    if (now.LabelColor != o.LabelColor) {
        model::SetLyrLabelColor(target, now.LabelColor);
        model::ProjectModified = true;
    }
    w.option(now.LScale, o.LScale, r.LabelScaleMode);
    w.scaleText(now.LScaleLMT[0], o.LScaleLMT[0], r.LabelMinScale);
    w.scaleText(now.LScaleLMT[1], o.LScaleLMT[1], r.LabelMaxScale);

    w.flag(now.NuseFactor != o.NuseFactor, r.UseNetFactor, now.NuseFactor);
    w.listItem(now.NfactorField, o.NfactorField, r.NetFactorField);
    applyStyle(target, w, now.Net, o.Net, model::SetLyrNetForeColor, model::SetLyrNetFillColor, r.NetDrawMode,
               r.NetPenStyle, r.NetPenWidth, r.NetFillStyle);

    w.flag(now.HVisible != o.HVisible, r.HyperlinkOn, now.HVisible);
    w.listItem(now.HFName, o.HFName, r.HyperlinkField);
    w.option(now.HswUse, o.HswUse, r.HyperlinkMode);
    w.flag(now.HswName != o.HswName, r.HyperlinkProgram, platform::TrimBlanks(now.HswName));
    // A program the user set here is the user's own, whoever named the one before.
    if (now.HswName != o.HswName) r.Origin.HyperlinkProgram = false;

    w.flag(now.HtVisible != o.HtVisible, r.Show3D, now.HtVisible);
    {
        // Rule N4: compared as a number; a text that is no number counts as changed but leaves the
        // field, as does one beyond a Long.
        double d = 0;
        const bool number = numberOfText(now.HtFixed, d);
        // With 10 in the snapshot, a text that reads as the number 10 changes nothing however it
        // is written; "abc" raises ProjectModified and leaves FixedHeight alone.
        if (!number || d != static_cast<double>(old.FixedHeight)) {
            model::ProjectModified = true;
            std::int32_t whole = 0;
            if (number && platform::TryToLong(d, whole)) r.FixedHeight = whole;
        }
    }
    w.listItem(now.HtFName, o.HtFName, r.HeightField);
    w.option(now.HtSource, o.HtSource, r.HeightSource);
    w.option(now.HtScale, o.HtScale, r.HeightScaleMode);
    // These limits are read without the KeepNumberChars step that the scale limits go through.
    w.plainNumberText(now.HtScaleLMT[0], o.HtScaleLMT[0], r.HeightScaleMin);
    w.plainNumberText(now.HtScaleLMT[1], o.HtScaleLMT[1], r.HeightScaleMax);

    {
        // Rule N5: compared as a number; a text that is no number counts as changed and stores its
        // leading number.
        double d = 0;
        const bool number = numberOfText(now.VBScriptSRC, d);
        // The change is judged by number, but the text itself is passed on, because byteText does
        // its own lenient reading, rounding and range test.
        w.byteText(!number || d != static_cast<double>(old.ScriptPeriod), now.VBScriptSRC, r.ScriptPeriod);
    }
    // The palette choice is a working aid, not a project setting.
    if (now.VBFuncListOpt != o.VBFuncListOpt && now.VBFuncListOpt >= 0) r.ScriptPalette = now.VBFuncListOpt;
    // Script text and file are stored exactly as entered, without the trimming that the font and
    // program names get.
    w.flag(now.VBScripttext != o.VBScripttext, r.RecordScript, now.VBScripttext);
    w.flag(now.VBScriptFile != o.VBScriptFile, r.StartScriptUrl, now.VBScriptFile);
}

// With several layers ticked the caption still begins with the current layer's name; with none
// ticked the name is left out.
std::string LyrProCaption(int tickedCount, const std::string& currentName) {
    if (tickedCount == 0) return " No Seleted Layer, please Select one";
    return currentName +
           (tickedCount == 1 ? "  : Single Layer Prorperties" : "  : and Multi Layers Prorperties");
}

} // namespace layerprops
