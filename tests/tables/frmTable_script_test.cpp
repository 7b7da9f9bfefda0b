// Run VB Script in all Recs. of the attribute-table window: the menu runs the layer's scripts, and
// closing the window stops an endless script.
#include "model/busy_stop.h"
#include "model/layer_table.h"
#include "platform/do_events.h"
#include "table_fixture.h"
#include "tables/frmTable.h"
#include "tables/record_script.h"
#include "tables/tool_window_flags.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>

namespace tabletest {
namespace {

// Drives the script command of a table window over a 20-record layer, once to its end and once
// into a close that arrives from inside the running script. SetUp builds the layer and shows the
// window. The second test hooks the event pump, which is called while the click handler has not
// yet returned, and TearDown sets previousPump again before it deletes the window.
class TableScriptMenuTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        tables::TableWindowCount = 0;
        makeTable(1, 20);
        // The constructor receives only a parent, so the layer number has to be set first.
        tables::NextTableLayer = 1;
        window = new tables::frmTable(nullptr);
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        platform::setDoEventsHook(previousPump);
        delete window;
        TableFixture::TearDown();
    }
    QPointer<tables::frmTable> window;
    std::function<void()> previousPump;
};

TEST_F(TableScriptMenuTest, TheMenuRunsTheScriptOverEveryRecord) {
    model::LayerTable[1].RecordScript = "CODE = \"k\" & ID";
    QAction* run = window->menuItem("mnuRunScript");
    ASSERT_TRUE(run->isEnabled());
    run->trigger();
    // Index 19 is record 20, whose ID is 20.
    EXPECT_EQ(cell(1, 19, 4), "k20");
    EXPECT_FALSE(window->State.Busy);
    EXPECT_FALSE(model::IsLayerBusy(1));
}

TEST_F(TableScriptMenuTest, ClosingTheWindowEndsAnEndlessScriptWithTheInterruptReport) {
    model::LayerTable[1].RecordScript = "Do\r\nLoop";
    int turns = 0;
    previousPump = platform::setDoEventsHook([&] {
        if (++turns == 2 && window) window->close();
    });
    window->mnuRunScript_Click();
    EXPECT_EQ(
        host.count(" *** Run VB Script in Layer : layer1.shp  Record Number : 1  Error : User interrupt "
                   "occurred  in Line : "),
        1);
    EXPECT_FALSE(model::IsLayerBusy(1));
    // The unload timer finishes the close the running command held up.
    for (int k = 0; k < 50 && window; ++k) {
        // Fifty turns of 20 ms give the timer about a second.
        QApplication::processEvents();
        QTest::qWait(20);
    }
    EXPECT_TRUE(window.isNull());
}

} // namespace
} // namespace tabletest
