// Layers > Import Structure From: a chosen table's or another layer's missing fields become new rows
// of the active layer's Fields page; the layer's files change only when the user applies the page.
#include "../tables/ogr_oracle.h"
#include "layerprops/frmLyrPro.h"
#include "main_window_fixture.h"
#include "model/busy_stop.h"
#include "model/path_services.h"
#include "platform/controls/menu_array.h"
#include "tables/table_structure.h"
#include "view/layer_list.h"

#include <QAction>
#include <QCryptographicHash>
#include <QPushButton>

using mainwindow_testing::MainWindowFixture;
using model::LayerTable;

namespace {

using Row = std::vector<std::string>; // name, type name, length, decimals

const char* const Canceled = " *** Import Structure has been canceled *** ";

int cancelNotices() {
    const std::string log = view::MessageLogText();
    int n = 0;
    for (auto at = log.find(Canceled); at != std::string::npos; at = log.find(Canceled, at + 1))
        ++n;
    return n;
}

class ImportStructureTest : public MainWindowFixture {
protected:
    // nc (layer 1, active and selected) and the query layer (2).
    void startWithLayers() {
        start();
        addShapeLayer("nc/nc.shp");
        addShapeLayer("query/query.shp");
        view::RebuildLayerList();
        form->LayerList->clearSelection();
        form->LayerList->SetSelectedIndex(1);
        model::ActiveLayer = 1;
        form->mnuLayers_Click();
    }
    layerprops::frmLyrPro* window() {
        if (form->LyrProWindows.size() < 2) return nullptr;
        return qobject_cast<layerprops::frmLyrPro*>(form->LyrProWindows[1]);
    }
    // The Fields page's rows after the layer's own fields.
    std::vector<Row> addedRows() {
        std::vector<Row> rows;
        platform::FlexGrid& g = window()->fieldGrid();
        const int first = tables::FieldGridFixedRows + LayerTable[1].Table.FieldCount;
        for (int r = first; r < g.Rows(); ++r)
            rows.push_back(
                {g.TextMatrix(r, tables::FieldGridNameCol), g.TextMatrix(r, tables::FieldGridTypeCol),
                 g.TextMatrix(r, tables::FieldGridLengthCol), g.TextMatrix(r, tables::FieldGridDecimalsCol)});
        return rows;
    }
    std::map<std::string, QByteArray> layerHashes() {
        std::map<std::string, QByteArray> out;
        for (const char* ext : {"shp", "shx", "dbf"}) {
            const auto bytes = testing_support::readFileBytes(model::ChangeFileExt(LayerTable[1].Path, ext));
            out[ext] = QCryptographicHash::hash(
                QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
                QCryptographicHash::Sha256);
        }
        return out;
    }
    static bool tempSlotsFree() {
        for (long t = model::FirstTempLayer; t <= 0; ++t)
            if (LayerTable[t].Busy || LayerTable[t].Table.TableLoaded) return false;
        return true;
    }
    void browse(platform::DialogReply reply) {
        dialogs.reply(std::move(reply));
        ASSERT_TRUE(form->menuItem("mnuImportStructureBrowse")->isEnabled());
        form->menuItem("mnuImportStructureBrowse")->trigger();
        EXPECT_EQ(dialogs.expectAllAnswered(), "");
    }
};

// The xtra table shares CNTY_ID with nc: its other five fields are offered (names shown in capitals,
// as every field name), with their types and sizes as the file holds them. Applying the page gives the layer
// the new schema.
TEST_F(ImportStructureTest, BrowseOffersTheChosenTablesMissingFieldsUntilApplied) {
    startWithLayers();
    const std::string source = temp.copyIn(testing_support::testDataDir() / "dbf" / "maptools-nc_xtra.dbf");
    const auto before = layerHashes();
    browse(platform::DialogReply::openFiles({source}));

    const platform::DialogCall& asked = dialogs.calls().at(0);
    EXPECT_EQ(asked.kind, platform::DialogKind::OpenFile);
    EXPECT_EQ(asked.file.title, "Import Structure");
    EXPECT_EQ(asked.file.defaultExt, "dbf");
    EXPECT_EQ(asked.file.filter, "Data files (*.dbf)|*.dbf|All files (*.*)|*.*");
    EXPECT_TRUE(asked.file.fileMustExist);

    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->PropTab->currentIndex() + 1, layerprops::FieldsPage);
    EXPECT_EQ(addedRows(), (std::vector<Row>{{"EAST", "Numeric", "19", "13"},
                                             {"NORTH", "Numeric", "19", "13"},
                                             {"L_ID", "Numeric", "19", "15"},
                                             {"M_ID", "Numeric", "19", "15"},
                                             {"NAMES", "Character", "12", "0"}}));
    EXPECT_EQ(cancelNotices(), 0);
    EXPECT_TRUE(tempSlotsFree());
    EXPECT_TRUE(view::MapViewState.DropEnabled);
    EXPECT_FALSE(LayerTable[1].Busy);
    EXPECT_EQ(layerHashes(), before);

    if (!testing_support::haveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo is not installed";
    window()->FldCmd[4]->click(); // Modify Structure
    const std::vector<std::string> schema = tabletest::ogrSchema(LayerTable[1].Path);
    ASSERT_EQ(schema.size(), 19u);
    EXPECT_EQ(schema[14], "EAST: Real (19.13)");
    EXPECT_EQ(schema[17], "M_ID: Real (19.15)");
    EXPECT_EQ(schema[18], "NAMES: String (12.0)");
}

// A cancelled dialog, a truncated table and a busy layer: the notice, no rows, no temporary layer
// kept, the layer list unlocked.
TEST_F(ImportStructureTest, RefusalsLogTheNoticeAndKeepNothing) {
    startWithLayers();
    // The header and the first descriptor of a table announcing six.
    const std::string truncated = temp.file("truncated.dbf");
    auto bytes =
        testing_support::readFileBytes(testing_support::testDataDir() / "dbf" / "maptools-nc_xtra.dbf");
    bytes.resize(70);
    testing_support::writeFileBytes(truncated, bytes);
    struct Case {
        const char* name;
        platform::DialogReply reply;
    } cases[] = {
        {"cancelled", platform::DialogReply::cancelled(platform::DialogKind::OpenFile)},
        {"truncated", platform::DialogReply::openFiles({truncated})},
        {"missing", platform::DialogReply::openFiles({temp.file("gone.dbf")})},
    };
    int notices = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browse(c.reply);
        EXPECT_EQ(cancelNotices(), ++notices);
        EXPECT_EQ(window(), nullptr);
        EXPECT_TRUE(tempSlotsFree());
        EXPECT_TRUE(view::MapViewState.DropEnabled);
    }

    // A busy layer is refused before any dialog.
    model::SetLayerBusy(1, true, "Something");
    form->mnuImportStructureBrowse_Click();
    EXPECT_EQ(dialogs.calls().size(), 3u);
    EXPECT_EQ(cancelNotices(), ++notices);
    EXPECT_TRUE(tempSlotsFree());
    model::SetLayerBusy(1, false, "");
}

// The query layer's NAME matches nc's NAME (letter case ignored): its other fields are offered.
TEST_F(ImportStructureTest, ALayerEntryOffersThatLayersMissingFields) {
    startWithLayers();
    const auto before = layerHashes();
    QAction* entry = form->mnuImportStructureLayerList->item(2);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    EXPECT_FALSE(form->mnuImportStructureLayerList->item(1)->isEnabled());
    entry->trigger();
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(addedRows(),
              (std::vector<Row>{
                  {"NUM", "Numeric", "6", "0"}, {"CODE", "Character", "4", "0"}, {"DAY", "Date", "8", "0"}}));
    EXPECT_EQ(layerHashes(), before);
    EXPECT_TRUE(dialogs.calls().empty());
}

} // namespace
