/*
 * Puts the program's global state (layer table, map view, message log, dialogs, screen metrics)
 * into a known condition before a test and detaches it afterwards. The globals hold pointers to
 * members of the fixture object, so teardown has to clear them before that object dies. A derived
 * fixture therefore calls the base SetUp first and the base TearDown last, after its own windows
 * are gone. For before-and-after checks, a test dumps a record twice and compares the two maps by
 * setting name.
 */
#pragma once
// Shared by the layer properties suites: three copies of the nc layer (fields ID .. NAME ..), a
// recording main window that answers which layer-list items are selected, scripted dialogs, and a
// field-by-field dump of a layer record's settings.
#include "../support/test_support.h"
#include "../view/recording_main_form.h"
#include "layerprops/tool_window_flags.h"
#include "model/dbf_file.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/shape_layer_files.h"
#include "platform/scripted_dialogs.h"
#include "tables/unique_request.h"
#include "view/color_ramps.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/screen_metrics.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace layerprops_testing {

struct SelectingMainForm : view_testing::RecordingMainForm {
    // Layer numbers, counted from 1 as in LayerTable. A test fills the set directly; while it is
    // empty, no layer counts as selected.
    std::set<long> selected;
    bool LayerListSelected(long layer) override { return selected.count(layer) != 0; }
    void unInstFrmTbl(long layer) override { record("unInstFrmTbl(" + std::to_string(layer) + ")"); }
    void RefTableNo(long layer) override { record("RefTableNo(" + std::to_string(layer) + ")"); }
    void ReloadEditFeatureWindow(long layer) override {
        record("ReloadEditFeatureWindow(" + std::to_string(layer) + ")");
    }
    // The quoted captions of the open layer tool windows, each followed by ", ".
    std::string layerToolWindows;
    std::string OpenLayerToolWindowNames() override { return layerToolWindows; }
};

// Every setting of a layer record by name, as text (shape, table and image state left out).
inline std::map<std::string, std::string> dumpRecord(const model::LayerRecord& r) {
    std::map<std::string, std::string> d;
    // Streams with default precision, so floating-point values that agree in six significant
    // digits give the same text.
    auto put = [&d](const char* name, const auto& v) {
        std::ostringstream s;
        s << v;
        d[name] = s.str();
    };
    // Ends each element with a bar, so the element count shows too: {1, 2} gives "1|2|", an empty
    // vector gives "", and one empty string gives "|".
    auto putAll = [&d](const char* name, const auto& vec) {
        std::ostringstream s;
        for (const auto& v : vec)
            s << v << '|';
        d[name] = s.str();
    };
    // std::to_string writes the channels as numbers even if they are stored as bytes, which a
    // stream would print as characters: {0, 255, 0} becomes "0,255,0".
    auto putRgb = [&d](const char* name, const model::RgbTriplet& t) {
        d[name] = std::to_string(t.Red) + "," + std::to_string(t.Green) + "," + std::to_string(t.Blue);
    };
// The member's own name becomes the map key, so the names in a differences() result are spelled as
// in LayerRecord. Both macros are undefined after the list because such short names would clash in
// the files that include this header.
#define F(x) put(#x, r.x)
#define A(x) putAll(#x, r.x)
    // A member that is not listed is invisible to differences(), so a new setting must be added
    // here by hand.
    F(Name), F(Path), F(LoadState), F(Visible), F(ScaleMode), F(MinScale), F(MaxScale), F(ShowVertices);
    F(VertexSize), A(ClassPenColor), A(ClassFillColor), A(ClassDrawMode), A(ClassPenStyle), A(ClassPenWidth);
    A(ClassFillStyle), F(ClassField), F(ClassLast), A(ClassValue), F(Selectable), F(SelPenColor);
    F(SelFillColor), F(SelDrawMode), F(SelPenStyle), F(SelPenWidth), F(SelFillStyle), F(Editable);
    F(EditPenColor), F(EditFillColor), F(EditDrawMode), F(EditPenStyle), F(EditPenWidth), F(EditVertexWidth);
    F(EditFillStyle), F(ShowLabels), F(LabelField), F(LabelFontName), F(LabelBold), F(LabelItalic);
    F(LabelSize), F(LabelForceSize), F(LabelScaleWithMap), F(LabelRefScale), F(LabelColor), F(LabelScaleMode);
    F(LabelMinScale), F(LabelMaxScale), F(UseNetFactor), F(NetFactorField), F(NetPenColor), F(NetFillColor);
    F(NetDrawMode), F(NetPenStyle), F(NetPenWidth), F(NetFillStyle), F(HyperlinkOn), F(HyperlinkField);
    F(HyperlinkMode), F(HyperlinkProgram), F(Show3D), F(FixedHeight), F(HeightField), F(HeightSource);
    F(HeightScaleMode), F(HeightScaleMin), F(HeightScaleMax), F(ScriptPeriod), F(ScriptPalette);
    F(RecordScript), F(StartScriptUrl), F(LastPropTab), F(PropMulti);
#undef F
#undef A
    putRgb("SelPenRgb", r.SelPenRgb), putRgb("SelFillRgb", r.SelFillRgb), putRgb("LabelRgb", r.LabelRgb);
    putRgb("NetPenRgb", r.NetPenRgb), putRgb("NetFillRgb", r.NetFillRgb), putRgb("EditPenRgb", r.EditPenRgb);
    putRgb("EditFillRgb", r.EditFillRgb);
    return d;
}

// The names whose values differ between two dumps.
inline std::set<std::string> differences(const std::map<std::string, std::string>& a,
                                         const std::map<std::string, std::string>& b) {
    std::set<std::string> out;
    // Walks the names of the first dump only, and at() throws if the second lacks one. Two
    // dumpRecord results have the same keys, so neither case arises with them.
    for (const auto& [name, value] : a)
        if (b.at(name) != value) out.insert(name);
    return out;
}

class LayerPropsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        view::setScreenMetrics(&screen);
        model::ClearLayerTable();
        model::LayerTable.redim(model::FirstTempLayer, 0);
        model::ClearShapeLayerFiles();
        view::ClearMapViewState();
        view::ClearMessageLog();
        // Set after ClearMapViewState, as is MainForm below, so that the reset cannot undo them.
        view::MapViewState.ViewRecord.OutputTarget = view::OutputScreen; // log lines are kept
        view::MapViewState.MainForm = &mainForm;
        // Keeps the dialogs that were installed before, for TearDown to put back.
        previousDialogs = platform::setDialogs(&dialogs);
        layerprops::LyrProWindowCount = 0;
        tables::UniqueValues.clear();
        tables::UniqueFormOpen = false;
        model::SetLayerColorRandom({});
        view::InitColorRamps();
        for (int i = 0; i < 3; ++i) {
            testing_support::TempDir& d = dirs[i];
            model::AddLayerFromFile(d.copyIn(testing_support::testDataDir() / "shp" / "nc" / "nc.shp"));
            EXPECT_EQ(model::LayerLoadResult, 0);
            // The copies share one file name, so they get distinct layer names: i = 0 names layer
            // 1 "a.shp" and i = 2 names layer 3 "c.shp".
            model::LayerTable[i + 1].Name = std::string(1, static_cast<char>('a' + i)) + ".shp";
        }
        // Comes after the loads, so that a flag found set later stems from the test's own actions.
        model::ProjectModified = false;
    }
    void TearDown() override {
        // Drops a generator that a test installed, since its lambda may refer to locals of the
        // finished test.
        model::SetLayerColorRandom({});
        tables::UniqueValues.clear();
        platform::setDialogs(previousDialogs);
        view::ClearMapViewState();
        view::ClearMessageLog();
        model::ClearShapeLayerFiles();
        model::ClearLayerTable();
        view::setScreenMetrics(nullptr);
    }

    view::FixedScreenMetrics screen{96, 96, 1920, 1080};
    SelectingMainForm mainForm;
    platform::ScriptedDialogs dialogs;
    platform::Dialogs* previousDialogs = nullptr;
    // One folder per copy, because files of the same name cannot share one.
    testing_support::TempDir dirs[3];
};

} // namespace layerprops_testing
