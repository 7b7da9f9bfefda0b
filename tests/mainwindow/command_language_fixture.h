#pragma once
// The interpreter on real layers: copies of the wells50 (50 points, fields ID, NAME, DEPTH) and
// lines3 (polylines, feature 1 of three parts) fixtures loaded as layers 1 and 2 from a private
// folder, the view's model host, an empty message log and undo store, and a main window that
// records its calls and does what the interpreter relies on with model procedures.
#include "../support/test_support.h"
#include "../view/recording_main_form.h"

#include "mainwindow/command_language.h"
#include "mainwindow/layer_save_as.h"
#include "model/command_tokeniser.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "platform/vb_runtime.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/undo_store.h"
#include "view/view_model_host.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace command_testing {

// The main window as the interpreter sees it: calls are recorded in order; adding, removing and
// saving layers as act on the layer table, so later words of a line see their effect.
class CommandMainForm : public view_testing::RecordingMainForm {
public:
    void ArgStrExecute() override {
        RecordingMainForm::ArgStrExecute();
        mainwindow::executeArgList();
    }
    void MakeNewShapeFile(const std::string& typeWord, std::string& path) override {
        path = model::ChangeFileExt(path, "shp");
        record("MakeNewShapeFile(" + typeWord + "," + path + ")");
    }
    void OpenProjectInMap(const std::string& path) override { record("OpenProjectInMap(" + path + ")"); }
    void AddShape(const std::string& path, bool notEditable) override {
        RecordingMainForm::AddShape(path, notEditable);
        if (std::filesystem::exists(path)) model::AddLayerFromFile(path);
    }
    void SaveLayerAsFile(long layer, const std::string& path) override {
        record("SaveLayerAsFile(" + std::to_string(layer) + "," + path + ")");
        mainwindow::SaveLayerAsFile(layer, path);
    }
    // The busy protocol's blocking of table windows is not a call of the interpreter's.
    void BlkTable(long) override {}
    void UnBlkTable(long) override {}
    void RemoveLayerAt(long layer, bool redraw) override {
        record("RemoveLayerAt(" + std::to_string(layer) + "," + (redraw ? "True" : "False") + ")");
        model::RemoveLayer(layer);
    }
};

class CommandFixture : public ::testing::Test {
public:
    testing_support::TempDir dir;
    std::string wells, lines;
    CommandMainForm form;

protected:
    void SetUp() override {
        model::ClearDbfModule();
        model::ClearShapeLayerFiles();
        model::ClearCommandTokeniser();
        model::LayerTable.redim(model::FirstTempLayer, 0);
        model::ClearLayerTable();
        model::InitLayerModule();
        model::InitSelBitMasks();
        view::ClearMapViewState();
        view::InitMapViewValues();
        view::ClearMessageLog();
        view::InstallViewModelHost();
        view::MapViewState.MainForm = &form;
        view::InitUndoList();
        wells = loadCopy("wells50.shp");
        lines = loadCopy("lines3.shp");
        form.calls.clear();
        view::ClearMessageLog();
    }
    void TearDown() override {
        model::CloseAllLayers();
        model::ClearDbfModule();
        model::ClearShapeLayerFiles();
        model::ClearModelHost();
        view::ClearMapViewState();
        view::ClearMessageLog();
    }

public:
    static std::filesystem::path fixture(const std::string& name) {
        return testing_support::testDataDir() / "cmdlang" / name;
    }
    // Copies a fixture into the private folder and adds it as the next layer.
    std::string loadCopy(const std::string& name) {
        const std::string path = dir.copyIn(fixture(name));
        model::AddLayerFromFile(path);
        EXPECT_EQ(model::LayerLoadResult, 0) << name;
        return path;
    }

    // Tokenises and executes one line as the interpreter's callers do.
    static void run(const std::string& line) {
        model::ParseArgStr(line);
        mainwindow::executeArgList();
    }

    // Runs one line on an empty log; true when it was refused, its reason the last line logged (a
    // notice). The interpreter's own error notice is for failures that are no refusal: a line that
    // logs it fails the test.
    static bool refused(const std::string& line) {
        view::ClearMessageLog();
        run(line);
        const auto log = logLines();
        for (const std::string& l : log)
            if (l.find("Error in ArgStrExecute") != std::string::npos) ADD_FAILURE() << line << ": " << l;
        return !log.empty() && log.back().starts_with(" *** ");
    }

    // The messages of the log, without their line ends and prompts.
    static std::vector<std::string> logLines() {
        std::vector<std::string> out;
        const std::string& text = view::MessageLogText();
        const std::string sep = std::string("\r\n") + view::LogPrompt;
        std::size_t at = 0;
        for (std::size_t end = text.find(sep); end != std::string::npos; end = text.find(sep, at)) {
            out.push_back(text.substr(at, end - at));
            at = end + sep.size();
        }
        if (at < text.size()) out.push_back(text.substr(at));
        return out;
    }

    // The trimmed text of a field of record r (0-based) of a layer.
    static std::string field(long layer, long r, const std::string& name) {
        model::ReadDbfRecord(layer, r);
        std::string t = model::GetDbfFieldText(layer, model::FindFieldIndex(layer, name));
        const auto first = t.find_first_not_of(' ');
        if (first == std::string::npos) return "";
        return t.substr(first, t.find_last_not_of(' ') - first + 1);
    }

    static const model::ShpFeature& feature(long layer, long f) {
        return model::LayerTable[layer].Shape.Features[static_cast<std::size_t>(f)];
    }
    // The live points of a part as "x y, x y".
    static std::string points(long layer, long f, long p) {
        const model::ShpPart& part = feature(layer, f).Parts[static_cast<std::size_t>(p)];
        std::string out;
        for (long v = 0; v < part.NumPoints; ++v) {
            const model::ShpPoint& pt = part.Points[static_cast<std::size_t>(v)];
            out += (v ? ", " : "") + platform::GeneralNumberTextDot(pt.X) + " " +
                   platform::GeneralNumberTextDot(pt.Y);
        }
        return out;
    }

    // Everything a command may change of the layers, as text: a command that must do nothing
    // leaves it equal.
    static std::string layerState() {
        std::string out = std::to_string(model::LayerCount) + "|";
        for (long i = 1; i <= model::LayerCount; ++i) {
            const model::LayerRecord& r = model::LayerTable[i];
            out += r.Path + " n=" + std::to_string(r.Shape.FeatureCount) +
                   " rows=" + std::to_string(r.Table.RecordCount) + (r.Shape.ShapesModified ? " S" : "") +
                   (r.Table.TableModified ? " T" : "") + ":";
            for (long f = 1; f <= r.Shape.FeatureCount; ++f) {
                out += " " + std::to_string(feature(i, f).ShapeType) + "[";
                for (std::size_t p = 0; p < feature(i, f).Parts.size(); ++p)
                    out += (p ? ";" : "") + points(i, f, static_cast<long>(p));
                out += "]";
            }
            out += "|";
        }
        return out;
    }
};

} // namespace command_testing
