#pragma once
// The map between the layer properties window's controls and the symbology fields of a layer
// record, both ways: the values the controls take when the window loads a layer, the snapshot of
// those values, and the write of every control that differs from its snapshot into one layer.
//
// Control values are kept in the controls' own kinds: a check box as a flag, an option group as the
// index of the option that is on (-1 none), a combo box as its list index (-1 none), a slider as its
// value, a text box as its text, a colour button as its colour. Writing only what differs from the
// snapshot lets one Apply go to many layers: each receives exactly the settings the user changed.
#include "layerprops/value_classes.h"

#include <array>
#include <string>
#include <vector>

namespace layerprops {

// The items of the style combo boxes, in list order. A draw mode is stored as list index + 1 (the
// raster operation code 1..16); pen and fill styles as the list index.
inline constexpr std::array<const char*, 16> DrawModeNames = {
    "Blackness", "Not Merge Pen", "Mask Not Pen", "Not Copy Pen", "Mask Pen Not", "Invert",
    "Xor Pen",   "Not Mask Pen",  "Mask Pen",     "Not Xor Pen",  "Nop",          "Merge Not Pen",
    "Copy Pen",  "Merge Pen Not", "Merge Pen",    "Whiteness"};
inline constexpr std::array<const char*, 7> PenStyleNames = {
    "Solid", "Dash", "Dot", "Dash-Dot", "Dash-Dot-Dot", "Transparent", "Inside Solid"};
inline constexpr std::array<const char*, 8> FillStyleNames = {
    "Solid",           "Transparent",       "Horizontal Line", "Vertical Line",
    "Upward Diagonal", "Downward Diagonal", "Cross",           "Diagonal Cross"};
// Every width slider runs from 1 to 25.
inline constexpr int MinDrawWidth = 1;
inline constexpr int MaxDrawWidth = 25;

// The six editors of one drawing style (selection, edit, network).
struct StyleControls {
    long ForeColor = 0;
    long FillColor = 0;
    int DrawMode = -1; // list index
    int DrawStyle = -1;
    int DrawWidth = MinDrawWidth;
    int FillStyle = -1;
    friend bool operator==(const StyleControls&, const StyleControls&) = default;
};

// The value of every edited control of the window, named after the control.
struct LyrProValues {
    // General
    bool DVisable = false;
    int DScale = -1;
    std::array<std::string, 2> DScaleLMT;
    bool DShowVrt = false;
    int DVrtDrawWidth = MinDrawWidth;
    // Color (the classes themselves are a ValueClassTable)
    int CFName = -1;
    // Selection
    bool SSelectable = false;
    StyleControls Sel;
    // Edit
    bool EEditable = false;
    StyleControls Edit;
    int EVertexWidth = MinDrawWidth;
    // Label
    bool LVisible = false;
    int LFName = -1;
    std::string LfontName;
    bool LFontBold = false;
    bool LFontItalic = false;
    std::string LFontSize;
    bool LFontForceSize = false;
    bool LSetRefereMapScale = false;
    std::string LRefereMapScale = "0";
    long LabelColor = 0;
    int LScale = -1;
    std::array<std::string, 2> LScaleLMT;
    // NetWork
    bool NuseFactor = false;
    int NfactorField = -1;
    StyleControls Net;
    // Hyper Link
    bool HVisible = false;
    int HFName = -1;
    int HswUse = -1;
    std::string HswName;
    // 3D View
    bool HtVisible = false;
    std::string HtFixed;
    int HtFName = -1;
    int HtSource = -1;
    int HtScale = -1;
    std::array<std::string, 2> HtScaleLMT;
    // VB Script
    std::string VBScriptSRC;
    int VBFuncListOpt = -1;
    std::string VBScripttext;
    std::string VBScriptFile;
};

// The snapshot: every control value, the fixed-height and period texts as numbers (a text that does
// not convert keeps the previous number), and the class count n.
struct LyrProSnapshot {
    LyrProValues Values;
    long FixedHeight = 0;
    int ScriptPeriod = 0;
    long ClassLast = 0;
};

// The field combo boxes: "None", then the layer's field names in table order (item i is field i).
std::vector<std::string> FieldComboItems(long layer);
// The item a field combo selects for field number cmbMax: "None" when the number lies beyond the
// items, -1 (nothing) for a negative number.
int FieldComboIndex(int itemCount, long cmbMax);
// After a structure change: the index of the field whose trimmed name equals the trimmed text of
// the item that was chosen (k), else k itself while it exists, else 0.
int AdjustedFieldComboIndex(const std::vector<std::string>& items, int k, const std::string& chosenText);

// The controls' values for a layer, in the form the controls hold them (list indexes outside their
// lists and options outside their groups select nothing, sliders stay within 1..25).
LyrProValues LoadLyrProValues(long layer);
// A new snapshot of the controls and the classes (the class table keeps its own copies).
void TakeLyrProSnapshot(const LyrProValues& controls, ValueClassTable& classes, LyrProSnapshot& old);
// Writes into layer target every control that differs from its snapshot and sets ProjectModified
// for each (the script palette excepted). The class loop runs over the classes of ownLayer, the
// window's own layer, which is always written first.
void ApplyLyrProValues(long target, long ownLayer, const LyrProValues& now, const LyrProSnapshot& old,
                       const ValueClassTable& classes);

// The caption of the window by the number of ticked layers and the current item's layer name.
std::string LyrProCaption(int tickedCount, const std::string& currentName);

} // namespace layerprops
