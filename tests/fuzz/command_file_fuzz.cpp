// Fuzz harness for command files (README.md here). Input: the text of a command file; the word "$1"
// in it stands for the path of a 50-point layer and "$2" for a three-feature polyline layer, fresh
// copies of tests/data/cmdlang loaded as layers 1 and 2 for each input. Each input is run as
// the command-file runner runs it, through a main window that does what the interpreter asks of it
// with model procedures; saving a layer elsewhere than in the harness's folder is refused.
#include "fuzz_support.h"

#include "mainwindow/command_language.h"
#include "mainwindow/layer_save_as.h"
#include "model/command_tokeniser.h"
#include "model/dbf_file.h"
#include "model/file_services.h"
#include "model/layer_lifecycle.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "model/selection_bits.h"
#include "model/shape_layer_files.h"
#include "view/main_form_services.h"
#include "view/map_view_state.h"
#include "view/message_log.h"
#include "view/undo_store.h"
#include "view/view_model_host.h"

#include <unistd.h>

namespace {

bool insideFolder(const std::string& path) {
    const std::string& folder = fuzz_support::folder();
    return path.rfind(folder + "/", 0) == 0 && path.find("..") == std::string::npos;
}

class HarnessMainForm : public view::MainFormServices {
public:
    void ArgStrExecute() override { mainwindow::executeArgList(); }
    void MakeNewShapeFile(const std::string&, std::string& path) override {
        path = model::ChangeFileExt(path, "shp");
    }
    void AddShape(const std::string& path, bool) override {
        if (insideFolder(path) && model::FileExists(path)) model::AddLayerFromFile(path);
    }
    void SaveLayerAsFile(long layer, const std::string& path) override {
        if (insideFolder(path)) mainwindow::SaveLayerAsFile(layer, path);
    }
    void RemoveLayerAt(long layer, bool) override { model::RemoveLayer(layer); }
};

HarnessMainForm form;

void replaceAll(std::string& text, const std::string& word, const std::string& by) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::makeFolder("command");
    // Relative paths in a command name files of the harness's folder.
    if (::chdir(fuzz_support::folder().c_str()) != 0) std::abort();
    model::InitSelBitMasks();
    model::InitLayerModule();
    view::InstallViewModelHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace model;
    ClearDbfModule();
    ClearShapeLayerFiles();
    ClearFileServices();
    ClearCommandTokeniser();
    ClearLayerTable();
    view::ClearMapViewState();
    view::InitMapViewValues();
    view::ClearMessageLog();
    view::MapViewState.MainForm = &form;
    view::InitUndoList();
    const std::string wells = fuzz_support::copyFixture("cmdlang", "wells50");
    const std::string lines = fuzz_support::copyFixture("cmdlang", "lines3");
    AddLayerFromFile(wells);
    AddLayerFromFile(lines);

    std::string text(reinterpret_cast<const char*>(data), size);
    replaceAll(text, "$1", wells);
    replaceAll(text, "$2", lines);
    const std::string path = fuzz_support::folder() + "/f.lst";
    fuzz_support::writeFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    mainwindow::RunLstFile(path);

    CloseAllLayers();
    ClearDbfModule();
    ClearShapeLayerFiles();
    if (!OpenShapeFiles.empty()) __builtin_trap();
    return 0;
}
