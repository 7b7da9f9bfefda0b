/*
 * Prepares and checks the round trip of a layer's settings through a project file.
 * fillSavedSettings writes straight into the global LayerTable, and a test then copies the record,
 * saves, reopens and passes both records to expectSavedFieldsEqual. The two functions list the
 * fields separately and must be kept in step: a field that is set but not compared can be lost
 * unnoticed, and one that is compared but not set is tested only with the value it happened to
 * have.
 */
#pragma once
// Helpers of the project-file suites: every saved field of a layer given distinct values, and the
// comparison of the saved fields of two records.
#include "model/layer_table.h"

#include <gtest/gtest.h>
#include <string>

namespace layer_test {

// Gives layer k values that differ from the defaults and from another seed's, in every field the
// project file carries. Classes 0..2 with values that keep their blanks.
inline void fillSavedSettings(long k, int seed) {
    using namespace model;
    // Layer k must already be in the table. The colour setters below take k and change this same
    // record, so direct writes and setters can be mixed.
    LayerRecord& r = LayerTable[k];
    // Gives a colour byte from 1 to 251, never 0. For seed 1, x = 0, 1, 2 gives 14, 21, 28; for
    // seed 2, x = 0 gives 27. Within one seed the indexes 0 to 30 used below all give different
    // bytes, as 7 * 30 = 210 stays under 251.
    auto b = [seed](int x) { return static_cast<std::uint8_t>((x * 7 + seed * 13) % 251 + 1); };
    r.Name = "layer" + std::to_string(seed) + ".shp";
    // A flag has only two values, so some follow the seed's parity. Visible and Selectable are
    // opposite: seed 1 hides the layer and makes it selectable, seed 2 the reverse.
    r.Visible = seed % 2 == 0;
    r.ScaleMode = 1;
    // The fractions used for scales, such as .5, .25 and .125, are exact in binary, so the
    // comparison can ask for equality without a tolerance.
    r.MinScale = 1000.5 + seed;
    r.MaxScale = 250000.25 + seed;
    r.ShowVertices = true;
    r.VertexSize = 4 + seed;
    r.ClassField = 3 + seed;
    // This is the last class index, not a count: 2 means three classes, and the arrays below get
    // three elements. They are sized before the loop because indexing does not make them grow.
    r.ClassLast = 2;
    r.ClassDrawMode.assign(3, 0);
    r.ClassPenStyle.assign(3, 0);
    r.ClassPenWidth.assign(3, 0);
    r.ClassFillStyle.assign(3, 0);
    r.ClassValue.assign(3, std::string());
    for (long c = 0; c <= 2; ++c) {
        // Pen colours start at bytes 0, 1, 2 and fill colours at 3, 4, 5, so no two classes share
        // a colour, nor do pen and fill.
        RgbToLyrClassForeColor(k, {b(c), b(c + 1), b(c + 2)}, c);
        RgbToLyrClassFillColor(k, {b(c + 3), b(c + 4), b(c + 5)}, c);
        // The four numbers differ within each class, so exchanged columns are noticed: class 1
        // gets draw mode 8, pen style 1, pen width 3 and fill style 2.
        r.ClassDrawMode[c] = 7 + c;
        r.ClassPenStyle[c] = static_cast<int>(c);
        r.ClassPenWidth[c] = 2 + static_cast<int>(c);
        r.ClassFillStyle[c] = 1 + static_cast<int>(c);
    }
    // An empty value comes first on purpose: if it were skipped in writing or reading, the later
    // values would move up a class.
    r.ClassValue[0] = "";
    r.ClassValue[1] = " Main road ";
    r.ClassValue[2] = "track" + std::to_string(seed);
    r.Selectable = seed % 2 == 1;
    RgbToLyrSelForeColor(k, {b(10), b(11), b(12)});
    RgbToLyrSelFillColor(k, {b(13), b(14), b(15)});
    // The selection, edit and net groups have the same kinds of field, so each gets its own
    // numbers. Draw modes are 6, 9 and 11, pen widths 4, 2 and 6.
    r.SelDrawMode = 6;
    r.SelPenStyle = 2;
    r.SelPenWidth = 4;
    r.SelFillStyle = 5;
    r.Editable = seed % 2 == 0;
    RgbToLyrEditForeColor(k, {b(16), b(17), b(18)});
    RgbToLyrEditFillColor(k, {b(19), b(20), b(21)});
    r.EditDrawMode = 9;
    r.EditPenStyle = 3;
    r.EditVertexWidth = 7; // differs from the pen width: the file stores vertex width first
    r.EditPenWidth = 2;
    r.EditFillStyle = 6;
    r.ShowLabels = true;
    // The field numbers are offset from one another: seed 1 gives 3 here, 4 for the class, 5 for
    // the net factor, 6 for the hyperlink and 7 for the height.
    r.LabelField = 2 + seed;
    r.LabelFontName = "Arial Narrow";
    r.LabelBold = true;
    r.LabelItalic = seed % 2 == 0;
    r.LabelSize = 11 + seed;
    RgbToLyrLabelColor(k, {b(22), b(23), b(24)});
    r.LabelForceSize = true;
    r.LabelScaleWithMap = seed % 2 == 1;
    r.LabelRefScale = 5000.125 * seed;
    r.LabelScaleMode = 1;
    r.LabelMinScale = 10.5;
    r.LabelMaxScale = 90000.75 + seed;
    r.UseNetFactor = true;
    r.NetFactorField = 4 + seed;
    RgbToLyrNetForeColor(k, {b(25), b(26), b(27)});
    RgbToLyrNetFillColor(k, {b(28), b(29), b(30)});
    r.NetDrawMode = 11;
    r.NetPenStyle = 4;
    r.NetPenWidth = 6;
    r.NetFillStyle = 3;
    r.HyperlinkOn = true;
    r.HyperlinkField = 5 + seed;
    r.HyperlinkMode = 1;
    r.HyperlinkProgram = "/usr/bin/viewer" + std::to_string(seed);
    r.Show3D = true;
    r.FixedHeight = 120 + seed;
    r.HeightField = 6 + seed;
    r.HeightSource = 2;
    r.HeightScaleMode = 1;
    r.ScriptPeriod = 15 + seed;
    // Holds blanks and an equals sign, which have to come back unchanged.
    r.RecordScript = "Value = Value + " + std::to_string(seed);
    r.StartScriptUrl = "http://127.0.0.1/start" + std::to_string(seed) + ".vbs";
}

// Every field that the project file carries, compared (the extent is compared apart).
inline void expectSavedFieldsEqual(const model::LayerRecord& a, const model::LayerRecord& e) {
    // The first record is the one under test and the second holds the expected values. EXPECT goes
    // on after a failure, so one run reports every field that differs; a caller looping over
    // layers adds SCOPED_TRACE to tell which layer it was.
    EXPECT_EQ(a.Name, e.Name);
    // Not set by fillSavedSettings, so the value compared here is the one the layer got from its
    // own file.
    EXPECT_EQ(a.SavedCount, e.SavedCount);
    EXPECT_EQ(a.Visible, e.Visible);
    EXPECT_EQ(a.ScaleMode, e.ScaleMode);
    EXPECT_EQ(a.MinScale, e.MinScale);
    EXPECT_EQ(a.MaxScale, e.MaxScale);
    EXPECT_EQ(a.ShowVertices, e.ShowVertices);
    EXPECT_EQ(a.VertexSize, e.VertexSize);
    EXPECT_EQ(a.ClassField, e.ClassField);
    EXPECT_EQ(a.ClassLast, e.ClassLast);
    // Class and label colours are kept in two forms, a colour and its RGB parts, and both are
    // compared so that they cannot drift apart.
    EXPECT_EQ(a.ClassPenColor, e.ClassPenColor);
    EXPECT_EQ(a.ClassFillColor, e.ClassFillColor);
    EXPECT_EQ(a.ClassPenRgb, e.ClassPenRgb);
    EXPECT_EQ(a.ClassFillRgb, e.ClassFillRgb);
    EXPECT_EQ(a.ClassDrawMode, e.ClassDrawMode);
    EXPECT_EQ(a.ClassPenStyle, e.ClassPenStyle);
    EXPECT_EQ(a.ClassPenWidth, e.ClassPenWidth);
    EXPECT_EQ(a.ClassFillStyle, e.ClassFillStyle);
    EXPECT_EQ(a.ClassValue, e.ClassValue);
    EXPECT_EQ(a.Selectable, e.Selectable);
    EXPECT_EQ(a.SelPenColor, e.SelPenColor);
    EXPECT_EQ(a.SelFillColor, e.SelFillColor);
    EXPECT_EQ(a.SelDrawMode, e.SelDrawMode);
    EXPECT_EQ(a.SelPenStyle, e.SelPenStyle);
    EXPECT_EQ(a.SelPenWidth, e.SelPenWidth);
    EXPECT_EQ(a.SelFillStyle, e.SelFillStyle);
    EXPECT_EQ(a.Editable, e.Editable);
    EXPECT_EQ(a.EditPenColor, e.EditPenColor);
    EXPECT_EQ(a.EditFillColor, e.EditFillColor);
    EXPECT_EQ(a.EditDrawMode, e.EditDrawMode);
    EXPECT_EQ(a.EditPenStyle, e.EditPenStyle);
    EXPECT_EQ(a.EditPenWidth, e.EditPenWidth);
    EXPECT_EQ(a.EditVertexWidth, e.EditVertexWidth);
    EXPECT_EQ(a.EditFillStyle, e.EditFillStyle);
    EXPECT_EQ(a.ShowLabels, e.ShowLabels);
    EXPECT_EQ(a.LabelField, e.LabelField);
    EXPECT_EQ(a.LabelFontName, e.LabelFontName);
    EXPECT_EQ(a.LabelBold, e.LabelBold);
    EXPECT_EQ(a.LabelItalic, e.LabelItalic);
    EXPECT_EQ(a.LabelSize, e.LabelSize);
    EXPECT_EQ(a.LabelForceSize, e.LabelForceSize);
    EXPECT_EQ(a.LabelScaleWithMap, e.LabelScaleWithMap);
    EXPECT_EQ(a.LabelRefScale, e.LabelRefScale);
    EXPECT_EQ(a.LabelColor, e.LabelColor);
    EXPECT_EQ(a.LabelRgb, e.LabelRgb);
    EXPECT_EQ(a.LabelScaleMode, e.LabelScaleMode);
    EXPECT_EQ(a.LabelMinScale, e.LabelMinScale);
    EXPECT_EQ(a.LabelMaxScale, e.LabelMaxScale);
    EXPECT_EQ(a.UseNetFactor, e.UseNetFactor);
    EXPECT_EQ(a.NetFactorField, e.NetFactorField);
    EXPECT_EQ(a.NetPenColor, e.NetPenColor);
    EXPECT_EQ(a.NetFillColor, e.NetFillColor);
    EXPECT_EQ(a.NetDrawMode, e.NetDrawMode);
    EXPECT_EQ(a.NetPenStyle, e.NetPenStyle);
    EXPECT_EQ(a.NetPenWidth, e.NetPenWidth);
    EXPECT_EQ(a.NetFillStyle, e.NetFillStyle);
    EXPECT_EQ(a.HyperlinkOn, e.HyperlinkOn);
    EXPECT_EQ(a.HyperlinkField, e.HyperlinkField);
    EXPECT_EQ(a.HyperlinkMode, e.HyperlinkMode);
    EXPECT_EQ(a.HyperlinkProgram, e.HyperlinkProgram);
    EXPECT_EQ(a.Show3D, e.Show3D);
    EXPECT_EQ(a.FixedHeight, e.FixedHeight);
    EXPECT_EQ(a.HeightField, e.HeightField);
    EXPECT_EQ(a.HeightSource, e.HeightSource);
    EXPECT_EQ(a.HeightScaleMode, e.HeightScaleMode);
    EXPECT_EQ(a.ScriptPeriod, e.ScriptPeriod);
    EXPECT_EQ(a.RecordScript, e.RecordScript);
    EXPECT_EQ(a.StartScriptUrl, e.StartScriptUrl);
}

} // namespace layer_test
