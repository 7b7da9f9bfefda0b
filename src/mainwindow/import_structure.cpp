// Layers > Import Structure From: the fields of another table that the active layer lacks are
// offered as new rows of the Fields page of the active layer's properties window. Nothing is written
// here: the user edits the rows and applies them in that window ("Modify Structure").
#include "layerprops/frmLyrPro.h"
#include "mainwindow/frmMap.h"
#include "model/busy_stop.h"
#include "model/current_dir.h"
#include "model/dbf_file.h"
#include "model/layer_table.h"
#include "model/path_services.h"
#include "platform/controls/menu_array.h"
#include "platform/dialogs.h"
#include "tables/field_helpers.h"
#include "view/message_log.h"

#include <QAction>
#include <stdexcept>

namespace mainwindow {

namespace {

const char* const CanceledNotice = " *** Import Structure has been canceled *** ";

// A temporary layer holding the chosen table while its fields are read; on every way out its
// table is closed, its busy mark cleared and its record emptied.
class TempTable {
public:
    TempTable() : slot_(model::GetFreeTempLayer()) {
        if (valid()) model::SetLayerBusy(slot_, true, "Import Structure");
    }
    ~TempTable() {
        if (!valid()) return;
        model::CloseDbf(slot_);
        model::SetLayerBusy(slot_, false, "");
        model::ClearLayerRecord(slot_);
    }
    TempTable(const TempTable&) = delete;
    TempTable& operator=(const TempTable&) = delete;
    bool valid() const { return model::IsTempLayerSlot(slot_); }
    long index() const { return slot_; }

private:
    long slot_;
};

} // namespace

void frmMap::wireImportStructure() {
    wireCommand(menuItem("mnuImportStructureBrowse"), [this] { mnuImportStructureBrowse_Click(); });
    mnuImportStructureLayerList->onClick = [this](int index) { mnuImportStructureLayerList_Click(index); };
    // The submenu opens whenever the Layers menu's rule enables it: its items are wired.
    if (QAction* submenu = menuItem("mnuImportStructure")) {
        submenu->setProperty("wired", true);
        setCommandEnabled(submenu, commandRequested(submenu));
    }
}

void frmMap::offerMissingFields(long source) {
    const long target = model::ActiveLayer;
    LayerProrperties(target, layerprops::FieldsPage, false);
    auto* window = qobject_cast<layerprops::frmLyrPro*>(lyrProWindow(target));
    if (!window) throw std::runtime_error("no properties window");
    tables::CollectMissingFieldDefs(window->fieldGrid(), source, target);
}

void frmMap::mnuImportStructureBrowse_Click() {
    const long layer = model::ActiveLayer;
    try {
        if (layer < 1 || !model::IsLayerSlot(layer) || model::CheckLayerBusy(layer))
            throw std::runtime_error("refused");
        model::SetLayerStop(layer, false);
        view::LockLayerList();
        platform::FileDialogRequest request;
        request.title = "Import Structure";
        request.defaultExt = "dbf";
        request.filter = "Data files (*.dbf)|*.dbf|All files (*.*)|*.*";
        request.filterIndex = 1;
        request.initialFolder = model::CurrentDir;
        request.fileName = "*.dbf";
        request.fileMustExist = true;
        const platform::FileDialogResult chosen = showFDialog(false, request);
        if (!chosen.accepted || chosen.fileNames.empty()) throw std::runtime_error("cancelled");
        const std::string path = model::ChangeFileExt(chosen.fileNames.front(), "dbf");
        {
            TempTable table;
            if (!table.valid()) throw std::runtime_error("no temporary layer");
            model::OpenDbf(table.index(), path);
            if (model::DbfError != 0) throw std::runtime_error("table not read");
            offerMissingFields(table.index());
        }
        view::UnlockLayerList();
        Show();
    } catch (...) {
        view::LogMessage(CanceledNotice);
        view::UnlockLayerList();
    }
}

void frmMap::mnuImportStructureLayerList_Click(int Index) {
    if (model::ActiveLayer < 1 || Index < 1 || Index > model::LayerCount) return;
    try {
        offerMissingFields(Index);
    } catch (...) {
        view::LogMessage(CanceledNotice);
    }
}

} // namespace mainwindow
