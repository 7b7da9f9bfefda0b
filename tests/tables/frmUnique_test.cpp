// The Unique Values window on a copy of a real layer, shown modally as its caller shows it: the values
// listed (without the caller's), the picks handed back, the "None" item, and closing or terminating
// while the list is being filled.
#include "model/busy_stop.h"
#include "model/layer_lifecycle.h"
#include "model/shape_layer_files.h"
#include "platform/do_events.h"
#include "platform/scripted_dialogs.h"
#include "table_fixture.h"
#include "tables/frmUnique.h"
#include "tables/unique_request.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace tables;
using model::LayerTable;

namespace {

constexpr int NcName = 5;

class UniqueWindowTest : public tabletest::TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        model::ClearShapeLayerFiles();
        UniqueValues.clear();
        UniqueRequest = {};
        UniqueFormOpen = false;
        const std::string shp = dir.copyIn(testing_support::testDataDir() / "shp" / "nc" / "nc.shp");
        model::OpenLayerFile(1, shp);
        ASSERT_EQ(model::LayerLoadResult, 0);
    }
    void TearDown() override {
        platform::setDoEventsHook({});
        UniqueValues.clear();
        model::ClearShapeLayerFiles();
        TableFixture::TearDown();
    }
    // Shows the window modally; `during` runs inside its event loop once the list is filled, or (with
    // atYield) at that yield of the fill, where every yield runs the pending events.
    void runModal(frmUnique& w, std::function<void()> during, long atYield = 0) {
        long yields = 0;
        platform::setDoEventsHook([&] {
            if (++yields == atYield) QTimer::singleShot(0, &w, during);
            QCoreApplication::processEvents();
        });
        if (atYield == 0)
            QTimer::singleShot(0, &w, [&] {
                w.Form_Activate();
                during();
            });
        QTimer::singleShot(10000, &w, [&] { w.done(0); }); // a hung window fails instead of blocking
        w.exec();
        platform::setDoEventsHook({});
    }
    static std::vector<std::string> shownValues(const frmUnique& w) {
        std::vector<std::string> out;
        for (int k = 0; k < w.LstUnq->topLevelItemCount(); ++k)
            out.push_back(w.LstUnq->topLevelItem(k)->text(1).toStdString());
        return out;
    }
    static void pick(frmUnique& w, const std::string& value) {
        for (int k = 0; k < w.LstUnq->topLevelItemCount(); ++k)
            if (w.LstUnq->topLevelItem(k)->text(1).toStdString() == value)
                w.LstUnq->topLevelItem(k)->setSelected(true);
    }
};

TEST_F(UniqueWindowTest, ListsTheValuesTheCallerLacksAndHandsBackThePicks) {
    UniqueRequest = {1, NcName};
    UniqueValues.add("ASHE", "ASHE"); // keys ignore letter case
    UniqueValues.add("Wake", "Wake");
    std::vector<std::string> listed;
    {
        frmUnique w;
        EXPECT_TRUE(UniqueFormOpen);
        EXPECT_EQ(w.windowTitle(), "Unique Values");
        runModal(w, [&] {
            listed = shownValues(w);
            EXPECT_TRUE(w.LstUnq->selectedItems().isEmpty());
            EXPECT_TRUE(w.Cmd[0]->isEnabled());
            EXPECT_FALSE(w.Cmd[2]->isEnabled());
            pick(w, "Wilkes");
            pick(w, "Alleghany");
            w.Cmd[0]->click();
        });
        EXPECT_FALSE(UniqueFormOpen);
    }
    ASSERT_EQ(listed.size(), 98u);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "Ashe"), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "Wake"), 0);
    EXPECT_EQ(UniqueValues.items(), (std::vector<std::string>{"Alleghany", "Wilkes"}));
    EXPECT_EQ(std::count(mainForm.calls.begin(), mainForm.calls.end(), "Show()"), 1);

    // Cancel hands back nothing, not even the caller's values.
    UniqueValues.add("Ashe", "Ashe");
    frmUnique again;
    runModal(again, [&] { again.Cmd[1]->click(); });
    EXPECT_TRUE(UniqueValues.empty());
}

TEST_F(UniqueWindowTest, NothingRequestedOffersNone) {
    frmUnique w;
    runModal(w, [&] {
        EXPECT_EQ(shownValues(w), std::vector<std::string>{"None"});
        pick(w, "None");
        w.Cmd[0]->click();
    });
    EXPECT_EQ(UniqueValues.items(), std::vector<std::string>{"None"});
}

// Closing during the fill stops it, hides the window and unloads it when the fill has returned;
// Terminate asks first and stops the fill, the window staying open with the values found so far.
TEST_F(UniqueWindowTest, CloseOrTerminateDuringTheFillStopsIt) {
    const std::string notice = " *** Function Update Unique Value in Layer nc.shp has been terminated *** ";
    {
        UniqueRequest = {1, NcName};
        frmUnique w;
        runModal(
            w, [&] { w.close(); }, 5);
        EXPECT_TRUE(w.isHidden());
        EXPECT_FALSE(UniqueFormOpen);
        const auto n = shownValues(w).size();
        EXPECT_GT(n, 0u);
        EXPECT_LT(n, 100u);
        EXPECT_EQ(host.count(notice), 1);
        EXPECT_TRUE(UniqueValues.empty());
    }
    model::SetLayerStop(1, false);
    platform::ScriptedDialogs script;
    platform::ScopedDialogs installed(script);
    script.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    frmUnique w;
    bool openAfterFill = false;
    runModal(
        w,
        [&] {
            w.Cmd[2]->click();
            // Still filling: the window closes only when asked to.
            QTimer::singleShot(0, &w, [&] {
                openAfterFill = w.isVisible() && UniqueFormOpen && w.Cmd[1]->isEnabled();
                w.Cmd[1]->click();
            });
        },
        5);
    EXPECT_TRUE(openAfterFill);
    EXPECT_EQ(host.count(notice), 2);
    EXPECT_LT(shownValues(w).size(), 100u);
    ASSERT_EQ(script.calls().size(), 1u);
    EXPECT_EQ(script.calls()[0].text,
              "  Would you like to Terminate Update Unique Value Function in layer nc.shp ?   \n");
    EXPECT_EQ(script.calls()[0].title, "nc.shp : Unique Message Box ");
    EXPECT_FALSE(model::AnyLayerBusyQuiet());
}

TEST_F(UniqueWindowTest, AnIdleCloseLeavesAnotherFunctionsStopWordAlone) {
    UniqueRequest = {1, NcName};
    frmUnique w;
    runModal(w, [&] {
        model::SetLayerBusy(1, true, "Other Function");
        w.close();
    });
    EXPECT_FALSE(LayerTable[1].StopRequest);
    EXPECT_FALSE(UniqueFormOpen);
    model::SetLayerBusy(1, false, "");
}

} // namespace
