// The DXF import and export windows, offscreen: their enabling rules, the ".dxf" forced on a typed
// path, the Terminate questions, and a close during an import.
#include "exchange_fixture.h"

#include "exchange/FrmDxfShp.h"
#include "exchange/FrmShpDxf.h"
#include "exchange/tool_window_flags.h"
#include "model/busy_stop.h"
#include "model/file_services.h"
#include "model/shape_types.h"
#include "platform/do_events.h"
#include "platform/scripted_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace exchange_test {
namespace {

// Questions the windows ask go to a scripted set of dialogs: a test queues its answer with
// reply(), runs the command, then reads the question's text and title back from calls(). Drawings
// are written into the fixture's own folder.
class DxfWindowTest : public DxfFixture {
protected:
    void SetUp() override {
        DxfFixture::SetUp();
        previous = platform::setDialogs(&dialogs);
    }
    // The DoEvents hooks capture locals of a test body by reference, so none may outlive its test,
    // even one that ends early. The old dialogs go back before the member dialogs, installed by
    // address, is destroyed.
    void TearDown() override {
        platform::setDoEventsHook({});
        platform::setDialogs(previous);
        DxfFixture::TearDown();
    }
    // A drawing of n lines.
    std::string drawing(const std::string& name, int n) {
        // A drawing is a flat list in which group codes and their values alternate, so each entry
        // added must keep the pairs whole.
        std::vector<std::string> g = {"0", "SECTION", "2", "ENTITIES"};
        // Line i runs from (i, 0) to (i, 1): codes 10 and 20 give its start, 11 and 21 its end.
        // With n = 3 the lines stand at x = 0, 1 and 2, so a test can tell how many were read.
        for (int i = 0; i < n; ++i)
            for (const std::string& s :
                 {std::string("0"), std::string("LINE"), std::string("10"), std::to_string(i),
                  std::string("20"), std::string("0"), std::string("11"), std::to_string(i),
                  std::string("21"), std::string("1")})
                g.push_back(s);
        for (const char* s : {"0", "ENDSEC", "0", "EOF"})
            g.push_back(s);
        return writeDxf(name, g);
    }
    // Selects by the stored code rather than by position. A code that is not in the list gives
    // index -1 and clears the choice. QVariant has no constructor for long, so the cast settles
    // which one is used.
    void choose(QComboBox* combo, long data) {
        combo->setCurrentIndex(combo->findData(static_cast<qlonglong>(data)));
    }

    platform::ScriptedDialogs dialogs;
    // What setDialogs handed back in SetUp, kept to be reinstalled in TearDown.
    platform::Dialogs* previous = nullptr;
};

// Follows one window through its states: fresh, path without a type, both, blank path, after a
// conversion, and closed.
TEST_F(DxfWindowTest, ImportWindowEnablesConvertForATypeAndAPathAndForcesTheExtension) {
    drawing("plan.dxf", 2);
    auto* w = new exchange::FrmDxfShp(nullptr);
    // The test holds no ownership and never deletes the window. Closing has to do that, and this
    // pointer turns null when it happens.
    const QPointer<QWidget> alive(w);
    EXPECT_TRUE(exchange::DxfShpFormOpen);
    EXPECT_EQ(w->DxfFile->text(), " ");
    EXPECT_TRUE(w->Cmd[0]->isEnabled());
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    EXPECT_FALSE(w->Cmd[2]->isEnabled());
    EXPECT_FALSE(w->toTypLyr->isEnabled());
    EXPECT_EQ(w->toTypLyr->currentText(), "None");

    // No plan.txt is ever created. The import can succeed only if the extension is changed to .dxf
    // before the file is opened.
    const std::string typed = dir.file("plan.txt");
    w->DxfFile->setText(QString::fromStdString(typed));
    EXPECT_TRUE(w->toTypLyr->isEnabled());
    EXPECT_FALSE(w->Cmd[1]->isEnabled()) << "no type chosen";
    choose(w->toTypLyr, model::ShapeTypeCode::PolyLine);
    EXPECT_TRUE(w->Cmd[1]->isEnabled());
    // Spaces alone count as no path, so Convert goes off although a type was chosen. That choice
    // survives: the next step puts back only the path and can convert at once.
    w->DxfFile->setText("  ");
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    EXPECT_FALSE(w->toTypLyr->isEnabled());

    w->DxfFile->setText(QString::fromStdString(typed));
    // A real click does nothing on a disabled button, so this also depends on the enabling rule.
    // The tests that call Cmd_Click(1) directly go round the button's state.
    QTest::mouseClick(w->Cmd[1], Qt::LeftButton);
    EXPECT_EQ(w->DxfFile->text().toStdString(), dir.file("plan.dxf"));
    EXPECT_EQ(exchange::DxfImportCount, 2);
    EXPECT_EQ(w->txtFunc->text().toStdString(),
              "2 Autocad DXF Features have been Converted Successfully to Shape File plan.shp");
    EXPECT_TRUE(w->Cmd[1]->isEnabled());
    EXPECT_FALSE(w->Cmd[2]->isEnabled());
    EXPECT_TRUE(w->toTypLyr->isEnabled());

    w->close();
    // Deletion waits for the event loop, so the loop must run for a moment before the pointer is
    // checked.
    QTest::qWait(20);
    EXPECT_FALSE(exchange::DxfShpFormOpen);
    EXPECT_TRUE(alive.isNull());
}

// An existing shapefile set (here the layer the drawing was exported from) is replaced only after a
// Yes; No leaves all three files as they were.
TEST_F(DxfWindowTest, ImportAsksBeforeReplacingAnExistingShapefileSet) {
    const std::string path = drawing("site.dxf", 3);
    // Each file gets a text of its own, so the later comparison shows a changed file and not just
    // a missing one.
    for (const char* ext : {"shp", "shx", "dbf", "prj"})
        testing_support::writeFileText(dir.file(std::string("site.") + ext), std::string("old ") + ext);
    auto* w = new exchange::FrmDxfShp(nullptr);
    w->DxfFile->setText(QString::fromStdString(path));
    choose(w->toTypLyr, model::ShapeTypeCode::PolyLine);
    const std::string question = "The file " + dir.file("site.shp") + " exists. Do you want to replace it?";

    // The answer must be queued before the command, because the question is asked and answered
    // inside Cmd_Click.
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    w->Cmd_Click(1);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].text, question);
    EXPECT_EQ(dialogs.calls()[0].title, "Convert Autocad DXF to Shape file");
    for (const char* ext : {"shp", "shx", "dbf"})
        EXPECT_EQ(testing_support::readFileText(dir.file(std::string("site.") + ext)),
                  std::string("old ") + ext);
    EXPECT_TRUE(logHas(" *** Convert Autocad DXF to Shape file has been canceled *** "));

    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    w->Cmd_Click(1);
    // calls() keeps earlier questions, so 2 means this run asked just once for the whole set, not
    // once per file.
    ASSERT_EQ(dialogs.calls().size(), 2u);
    EXPECT_EQ(exchange::DxfImportFailed, 0);
    EXPECT_EQ(readBack(path).size(), 3u);
    EXPECT_FALSE(model::FileExists(dir.file("site.prj"))) << "the replaced set's projection goes with it";
    EXPECT_EQ(dialogs.expectAllAnswered(), "");
    w->close();
}

// Where the .shp is a link, the question names the file the import would change.
TEST_F(DxfWindowTest, TheQuestionNamesTheFileALinkLeadsTo) {
    const std::string path = drawing("site.dxf", 3);
    std::filesystem::create_directories(dir.file("elsewhere"));
    const std::string target = dir.file("elsewhere/roads.shp");
    testing_support::writeFileText(target, "old shp");
    // Only the .shp exists here, with no .shx or .dbf beside it, and that is enough to bring up
    // the question.
    std::filesystem::create_symlink(target, dir.file("site.shp"));
    auto* w = new exchange::FrmDxfShp(nullptr);
    w->DxfFile->setText(QString::fromStdString(path));
    choose(w->toTypLyr, model::ShapeTypeCode::PolyLine);
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    w->Cmd_Click(1);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].text, "The file " + dir.file("site.shp") + " (a link to " + target +
                                           ") exists. Do you want to replace it?");
    EXPECT_EQ(testing_support::readFileText(target), "old shp");
    w->close();
}

TEST_F(DxfWindowTest, ImportTerminateAsksAboutTheWorkSlot) {
    const std::string path = drawing("big.dxf", 20);
    auto* w = new exchange::FrmDxfShp(nullptr);
    w->DxfFile->setText(QString::fromStdString(path));
    choose(w->toTypLyr, model::ShapeTypeCode::PolyLine);
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    int yields = 0;
    // The hook runs whenever the import yields to events. On the fifth yield it presses Terminate
    // from within the running Cmd_Click(1), as a user's click would arrive.
    platform::setDoEventsHook([&] {
        if (++yields == 5) w->Cmd_Click(2);
    });
    w->Cmd_Click(1);
    platform::setDoEventsHook({});
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(
        dialogs.calls()[0].text,
        "  Would you like to Terminate Convert AutoCad DXF to Shape file Function in layer big.shp ?   \r\n");
    EXPECT_EQ(dialogs.calls()[0].title, "big.shp : DXF Message Box ");
    // The exact count is left open. What matters is that the import stopped early and that the
    // file holds just as many features as were counted.
    EXPECT_LT(exchange::DxfImportCount, 20);
    EXPECT_EQ(readBack(path).size(), static_cast<std::size_t>(exchange::DxfImportCount));
    w->close();
}

TEST_F(DxfWindowTest, ClosingDuringAnImportHidesSavesWhatWasReadAndUnloads) {
    const std::string path = drawing("closing.dxf", 20);
    auto* w = new exchange::FrmDxfShp(nullptr);
    const QPointer<QWidget> alive(w);
    // A window that was never shown already reports itself hidden, so without this the check in
    // the hook would prove nothing.
    w->show();
    w->DxfFile->setText(QString::fromStdString(path));
    choose(w->toTypLyr, model::ShapeTypeCode::PolyLine);
    int yields = 0;
    bool hiddenAtOnce = false;
    platform::setDoEventsHook([&] {
        if (++yields == 5) {
            w->close();
            // Checked inside the hook, while the import is still on the stack. The window must
            // vanish at once yet still count as open, since deleting it here would take it away
            // from the running Cmd_Click.
            hiddenAtOnce = w->isHidden() && exchange::DxfShpFormOpen;
        }
    });
    w->Cmd_Click(1);
    platform::setDoEventsHook({});
    EXPECT_TRUE(hiddenAtOnce);
    EXPECT_EQ(exchange::DxfImportFailed, 0);
    // The close comes at the fifth yield but three lines are kept, so yields and features do not
    // match one to one here. Adding or moving a yield in the import can change this number.
    EXPECT_EQ(exchange::DxfImportCount, 3);
    EXPECT_EQ(readBack(path).size(), 3u);
    // The unload timer closes the window within about 100 ms of the import's end.
    QTest::qWait(300);
    EXPECT_TRUE(alive.isNull());
    EXPECT_FALSE(exchange::DxfShpFormOpen);
}

TEST_F(DxfWindowTest, ExportWindowListsNoImageLayersAndEnablesConvertForALayerAndAPath) {
    const long points = addLayer(model::ShapeTypeCode::Point, "pts.shp");
    addFeature(points, {{1, 2}});
    addLayer(model::ShapeTypeCode::RasterImage, "photo.jpg");
    auto* w = new exchange::FrmShpDxf(nullptr);
    EXPECT_TRUE(exchange::ShpDxfFormOpen);
    // Two layers were added, yet the list has one entry at index 0 and pts.shp at index 1: the
    // raster image is left out.
    ASSERT_EQ(w->FrmcmbLyr->count(), 2);
    EXPECT_EQ(w->FrmcmbLyr->itemText(1), "pts.shp");
    EXPECT_EQ(w->cmdCrt->currentText(), "All Features");
    EXPECT_FALSE(w->Cmd[1]->isEnabled());
    EXPECT_FALSE(w->cmdCrt->isEnabled());

    w->ToDxf->setText(QString::fromStdString(dir.file("pts")));
    EXPECT_FALSE(w->Cmd[1]->isEnabled()) << "no layer chosen";
    choose(w->FrmcmbLyr, points);
    EXPECT_TRUE(w->cmdCrt->isEnabled());
    EXPECT_TRUE(w->Cmd[1]->isEnabled());

    QTest::mouseClick(w->Cmd[1], Qt::LeftButton);
    EXPECT_EQ(w->ToDxf->text().toStdString(), dir.file("pts.dxf"));
    EXPECT_EQ(exchange::DxfExportCount, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("pts.dxf")));

    // A busy layer is refused.
    model::SetLayerBusy(points, true, "Something");
    QTest::mouseClick(w->Cmd[1], Qt::LeftButton);
    EXPECT_TRUE(logHas(" *** Convert Shape Layer to Autocad Dxf File has been canceled *** "));
    // Cleared so that the close below meets an idle layer.
    model::SetLayerBusy(points, false, "");

    // An idle close stops nothing.
    w->close();
    EXPECT_FALSE(model::IsLayerStopRequested(points));
    EXPECT_FALSE(exchange::ShpDxfFormOpen);
}

TEST_F(DxfWindowTest, ExportTerminateAsksAboutTheLayer) {
    const long l = addLayer(model::ShapeTypeCode::Point, "many.shp");
    for (int i = 0; i < 20; ++i)
        addFeature(l, {{double(i), 0}});
    auto* w = new exchange::FrmShpDxf(nullptr);
    choose(w->FrmcmbLyr, l);
    w->ToDxf->setText(QString::fromStdString(dir.file("many.dxf")));
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    int yields = 0;
    platform::setDoEventsHook([&] {
        // Terminate is Cmd2_Click in this window, where the import window uses Cmd_Click(2).
        if (++yields == 5) w->Cmd2_Click();
    });
    w->Cmd_Click(1);
    platform::setDoEventsHook({});
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].text,
              "  Would you like to Terminate Writting AutoCad Dxf File Function in layer many.shp ?   \r\n");
    EXPECT_EQ(dialogs.calls()[0].title, "many.shp : Convert Shape Layer to Autocad Dxf File Message Box ");
    // The export yields once per feature, so a Yes at the fifth yield still lets the fifth point
    // be written.
    EXPECT_EQ(exchange::DxfExportCount, 5);
    w->close();
}

} // namespace
} // namespace exchange_test
