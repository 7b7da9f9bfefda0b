/*
 * Keeps the layer table in shape and fills its records: slots are cleared, resized and handed out
 * here, and new layers get their defaults and colours. Default colours run from nextRandom through
 * NextColorRandom and RandomColorComponent into triplets, which InitLayerDefaults passes to the
 * colour setters. Each setter stores a colour both as a long and as a triplet, so the two forms
 * have to change together. A new user slot needs LayerCount raised and ResizeLayerTable called
 * first; until both are done, the defaults and the setters return without changing anything.
 */
#include "model/layer_table.h"

#include <chrono>
#include <cmath>
#include <random>

namespace model {

namespace {

// The engine is built on first use and seeded then from the clock; later calls share its state, so
// each draw moves the sequence on for all callers.
std::mt19937& builtInEngine() {
    static std::mt19937 engine(
        static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return engine;
}

LayerColorRandom& installedRandom() {
    static LayerColorRandom generator;
    return generator;
}

// An installed generator takes precedence on each draw. The built-in engine does not advance
// meanwhile and resumes where it stopped once an empty function is installed.
double nextRandom() {
    if (installedRandom()) return installedRandom()();
    return std::uniform_real_distribution<double>(0.0, 1.0)(builtInEngine());
}

// Three separate statements fix the draw order as red, green, blue, so a repeated seed gives the
// same triplet.
RgbTriplet randomTriplet() {
    RgbTriplet t;
    t.Red = RandomColorComponent();
    t.Green = RandomColorComponent();
    t.Blue = RandomColorComponent();
    return t;
}

// Grows the class arrays so that class k exists (setters assume a valid class, but writing past the
// end must never corrupt memory).
void ensureClass(LayerRecord& r, long k) {
    // A negative k would turn into a huge size in the cast below. Arrays only grow here: with one
    // class and k = 4, n is 5 and entries 1 to 4 are default values. The style and value arrays
    // and ClassLast are left alone.
    if (k < 0) return;
    auto n = static_cast<std::size_t>(k) + 1;
    if (r.ClassPenColor.size() < n) r.ClassPenColor.resize(n);
    if (r.ClassFillColor.size() < n) r.ClassFillColor.resize(n);
    if (r.ClassPenRgb.size() < n) r.ClassPenRgb.resize(n);
    if (r.ClassFillRgb.size() < n) r.ClassFillRgb.resize(n);
}

} // namespace

void SetLayerColorRandom(LayerColorRandom generator) {
    installedRandom() = std::move(generator);
}

// Has no effect on the colours while an installed generator is in use, since nextRandom then
// bypasses this engine.
void SeedLayerColorRandom(std::uint32_t seed) {
    builtInEngine().seed(seed);
}

double NextColorRandom() {
    double r = nextRandom();
    // Written as a negated test so that NaN from an installed generator also becomes 0.
    if (!(r >= 0.0)) r = 0.0;
    if (r >= 1.0) r = std::nextafter(1.0, 0.0);
    return r;
}

std::uint8_t RandomColorComponent() {
    // With r = 0.5 the sum is 128.5 and the component 128. The clamp below 1 in NextColorRandom
    // matters here: r = 1 would give 256, which wraps to 0 in eight bits.
    return static_cast<std::uint8_t>(static_cast<int>(NextColorRandom() * 255 + 1));
}

void ClearLayerTable() {
    // With the count at 0, IsLayerSlot rejects the user slots at once, although their records stay
    // in the table until it is resized or they are overwritten.
    LayerCount = 0;
    ActiveLayer = 0;
    ProjectVersion = CurrentProjectVersion;
    ProjectModified = false;
    // The loop below indexes every slot from 0 down to FirstTempLayer, so the bounds must cover
    // them. Only the three flags that GetFreeTempLayer tests are reset; other fields of a
    // temporary record keep their old contents.
    if (LayerTable.lowerBound() != FirstTempLayer || LayerTable.upperBound() < 0)
        LayerTable.redim(FirstTempLayer, 0);
    for (long i = 0; i >= FirstTempLayer; --i) {
        LayerRecord& r = LayerTable[i];
        r.Busy = false;
        r.Shape.ShpOpen = false;
        r.Table.TableLoaded = false;
    }
}

void InitLayerModule() {
    LegendShapes = {{
        {{{5, 5}, {11, 5}, {11, 11}, {5, 11}}},
        {{{10, 10}, {22, 10}, {22, 22}, {10, 22}}},
        {{{0, 0}, {15, 0}, {15, 15}, {0, 15}}},
        {{{0, 0}, {31, 0}, {31, 31}, {0, 31}}},
    }};
}

void ResizeLayerTable() {
    // The upper bound comes from LayerCount, so the count must hold its new value before the call.
    // redimPreserve is given no lower bound, hence the separate redim for a table that starts
    // elsewhere.
    if (LayerTable.lowerBound() != FirstTempLayer) {
        LayerTable.redim(FirstTempLayer, LayerCount);
        return;
    }
    LayerTable.redimPreserve(LayerCount);
}

void InitLayerDefaults(long i) {
    // Fields not named below, such as Path and PendingPrj, keep what the slot held;
    // ClearLayerRecord is the way to empty a reused slot first.
    if (!IsLayerSlot(i)) return;
    LayerRecord& r = LayerTable[i];
    // 1. The single class 0.
    r.ClassPenRgb.assign(1, RgbTriplet{});
    r.ClassFillRgb.assign(1, RgbTriplet{});
    r.ClassPenColor.assign(1, 0);
    r.ClassFillColor.assign(1, 0);
    r.ClassDrawMode.assign(1, 0);
    r.ClassPenStyle.assign(1, 0);
    r.ClassPenWidth.assign(1, 0);
    r.ClassFillStyle.assign(1, 0);
    r.ClassValue.assign(1, std::string());

    // 2. Plain fields.
    r.LoadState = LayerNotLoaded;
    r.Visible = true;
    r.ShowVertices = false;
    r.VertexSize = 2;
    r.ScaleMode = 0;
    r.MinScale = 0;
    r.MaxScale = 0;
    r.ClassField = 0;
    r.ClassLast = 0;
    r.Selectable = true;
    r.Editable = true;
    r.ShowLabels = false;
    r.LabelField = 0;
    r.LabelFontName = "Times New Roman";
    r.LabelBold = false;
    r.LabelItalic = false;
    r.LabelSize = 8;
    r.LabelForceSize = false;
    r.LabelScaleWithMap = false;
    r.LabelRefScale = 0;
    r.LabelScaleMode = 0;
    r.LabelMinScale = 0;
    r.LabelMaxScale = 0;
    r.UseNetFactor = false;
    r.NetFactorField = 0;
    r.HyperlinkOn = false;
    r.HyperlinkField = 0;
    r.HyperlinkMode = 0;
    r.HyperlinkProgram.clear();
    r.Show3D = false;
    r.FixedHeight = 0;
    r.HeightField = 0;
    r.HeightSource = 0;
    r.HeightScaleMode = 0;
    r.HeightScaleMin = 0;
    r.HeightScaleMax = 0;
    r.ScriptPeriod = 0;
    r.ScriptPalette = 0;
    r.RecordScript.clear();
    r.StartScriptUrl.clear();
    r.StartScriptText.clear();
    r.Origin = {};

    // 3. Random colours, drawn one triplet after the other in this order; the label takes the
    //    class 0 pen colour.
    RgbTriplet t = randomTriplet();
    // Eight triplets, 24 draws in all, are taken in this part. Adding, dropping or moving one
    // changes every later colour that a given seed produces.
    RgbToLyrClassForeColor(i, t, 0);
    RgbToLyrLabelColor(i, t);
    RgbToLyrClassFillColor(i, randomTriplet(), 0);
    RgbToLyrSelForeColor(i, randomTriplet());
    RgbToLyrSelFillColor(i, randomTriplet());
    RgbToLyrEditForeColor(i, randomTriplet());
    RgbToLyrEditFillColor(i, randomTriplet());
    RgbToLyrNetForeColor(i, randomTriplet());
    RgbToLyrNetFillColor(i, randomTriplet());

    // 4. Styles.
    r.ClassDrawMode[0] = 13;
    r.SelDrawMode = 13;
    r.EditDrawMode = 13;
    r.NetDrawMode = 13;
    r.ClassPenStyle[0] = 0;
    r.SelPenStyle = 0;
    r.EditPenStyle = 0;
    r.NetPenStyle = 0;
    r.ClassPenWidth[0] = 1;
    r.SelPenWidth = 1;
    r.EditPenWidth = 1;
    r.EditVertexWidth = 5;
    r.NetPenWidth = 5;
    r.ClassFillStyle[0] = 0;
    r.SelFillStyle = 0;
    r.EditFillStyle = 0;
    r.NetFillStyle = 0;

    // 5.
    r.LastPropTab = 1;
    r.Shape.ExtentPending = false;
}

void ClearLayerRecord(long i) {
    // Tests the table's bounds and not LayerCount, so a slot just above a lowered count can still
    // be emptied before ResizeLayerTable drops it.
    if (!LayerTable.contains(i)) return;
    LayerTable[i] = LayerRecord{};
}

long GetFreeTempLayer() {
    for (long i = 0; i >= FirstTempLayer; --i) {
        if (!LayerTable.contains(i)) continue;
        const LayerRecord& r = LayerTable[i];
        // The slot is not reserved by this call: the same index comes back until the caller sets
        // Busy or one of the two open flags.
        if (!r.Busy && !r.Table.TableLoaded && !r.Shape.ShpOpen) return i;
    }
    return NoFreeTempLayer;
}

long RgbToLong(const RgbTriplet& rgb) {
    return rgb.Red + 256L * rgb.Green + 65536L * rgb.Blue;
}

RgbTriplet LongToRgb(long c) {
    // The split of the colour setters: red = c mod 256, g' = (c - red) / 256, green = g' mod 256,
    // blue = (g' - green) / 256. Only the low 24 bits of a colour are meaningful.
    RgbTriplet t;
    // For c = 131844, red is 4, g is 515, green is 3 and blue is 2; RgbToLong gives 4 + 768 +
    // 131072, the same number again.
    long red = c % 256;
    long g = (c - red) / 256;
    long green = g % 256;
    long blue = (g - green) / 256;
    t.Red = static_cast<std::uint8_t>(red & 0xFF);
    t.Green = static_cast<std::uint8_t>(green & 0xFF);
    t.Blue = static_cast<std::uint8_t>(blue & 0xFF);
    return t;
}

// Defines the two setters of one non-class colour, which differ only in the form they receive. The
// long form is stored as given, even if it has bits above the low 24 that the triplet drops.
#define VEXIL_COLOR_PAIR(setLong, setRgb, longField, rgbField)                                               \
    void setLong(long i, long color) {                                                                       \
        if (!IsLayerSlot(i)) return;                                                                         \
        LayerTable[i].longField = color;                                                                     \
        LayerTable[i].rgbField = LongToRgb(color);                                                           \
    }                                                                                                        \
    void setRgb(long i, const RgbTriplet& rgb) {                                                             \
        if (!IsLayerSlot(i)) return;                                                                         \
        LayerTable[i].longField = RgbToLong(rgb);                                                            \
        LayerTable[i].rgbField = rgb;                                                                        \
    }

VEXIL_COLOR_PAIR(SetLyrSelForeColor, RgbToLyrSelForeColor, SelPenColor, SelPenRgb)
VEXIL_COLOR_PAIR(SetLyrSelFillColor, RgbToLyrSelFillColor, SelFillColor, SelFillRgb)
VEXIL_COLOR_PAIR(SetLyrEditForeColor, RgbToLyrEditForeColor, EditPenColor, EditPenRgb)
VEXIL_COLOR_PAIR(SetLyrEditFillColor, RgbToLyrEditFillColor, EditFillColor, EditFillRgb)
VEXIL_COLOR_PAIR(SetLyrLabelColor, RgbToLyrLabelColor, LabelColor, LabelRgb)
VEXIL_COLOR_PAIR(SetLyrNetForeColor, RgbToLyrNetForeColor, NetPenColor, NetPenRgb)
VEXIL_COLOR_PAIR(SetLyrNetFillColor, RgbToLyrNetFillColor, NetFillColor, NetFillRgb)
#undef VEXIL_COLOR_PAIR

void SetLyrClassForeColor(long i, long color, long k) {
    if (!IsLayerSlot(i) || k < 0) return;
    LayerRecord& r = LayerTable[i];
    // Must come before the indexing below, since k may lie past the last class. It resizes arrays
    // inside the record, so the reference r stays valid.
    ensureClass(r, k);
    r.ClassPenColor[k] = color;
    r.ClassPenRgb[k] = LongToRgb(color);
}

void RgbToLyrClassForeColor(long i, const RgbTriplet& rgb, long k) {
    if (!IsLayerSlot(i) || k < 0) return;
    LayerRecord& r = LayerTable[i];
    ensureClass(r, k);
    r.ClassPenColor[k] = RgbToLong(rgb);
    r.ClassPenRgb[k] = rgb;
}

void SetLyrClassFillColor(long i, long color, long k) {
    if (!IsLayerSlot(i) || k < 0) return;
    LayerRecord& r = LayerTable[i];
    ensureClass(r, k);
    r.ClassFillColor[k] = color;
    r.ClassFillRgb[k] = LongToRgb(color);
}

void RgbToLyrClassFillColor(long i, const RgbTriplet& rgb, long k) {
    if (!IsLayerSlot(i) || k < 0) return;
    LayerRecord& r = LayerTable[i];
    ensureClass(r, k);
    r.ClassFillColor[k] = RgbToLong(rgb);
    r.ClassFillRgb[k] = rgb;
}

} // namespace model
