// The scheduled run end to end: the timer opens the layer's table window, the window runs the
// layer's scripts and closes again; a start script nobody confirmed is never run by the timer.
#include "main_window_fixture.h"
#include "mainwindow/layer_save_as.h"
#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/project_file.h"
#include "platform/scripted_dialogs.h"
#include "platform/url_fetch.h"
#include "platform/vb_runtime.h"
#include "tables/frmTable.h"
#include "tables/record_script.h"
#include "tables/tool_window_flags.h"
#include "view/message_log.h"

#include <QApplication>
#include <QPointer>

namespace mainwindow_testing {
namespace {

// Runs layer scripts by calling the main window's timer handler directly, so no test waits for a
// real period to pass. A test loads the cities layer, sets the period and scripts on its
// LayerTable record, calls the handler, then reads the outcome from the table, the message log and
// the recorded questions. A ScriptPeriod of 0 means the schedule is off. Dialog replies must be
// queued before the call that asks, because handler and menu commands put their questions while
// they run.
class ScheduledScriptRunTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // The window count and the start script confirmations are kept outside the form, so they
        // are reset by hand: the tests here share one script address, and a Yes left from one
        // could count in the next.
        tables::TableWindowCount = 0;
        tables::ClearStartScriptConfirmations();
    }
    // ReadDbfRecord has to come first, since GetDbfFieldText is given no row and takes the field
    // from the record last read. Rows count from 0 while GetRecNo counts from 1, so row 4 holds
    // "#5". Character fields are padded with blanks in a dbf file, hence the trim.
    std::string cityName(long layer, long row) {
        model::ReadDbfRecord(layer, row);
        return platform::TrimBlanks(model::GetDbfFieldText(layer, model::FindFieldIndex(layer, "NAME")));
    }
};

TEST_F(ScheduledScriptRunTest, TheTimerRunsTheScriptInAWindowThatClosesAgain) {
    mainwindow::frmMap& f = start();
    const long cities = addShapeLayer("naturalearth_cities/naturalearth_cities.shp");
    model::LayerTable[cities].ScriptPeriod = 1;
    model::LayerTable[cities].RecordScript = "NAME = \"#\" & GetRecNo";
    f.VbScribtTimerM_Timer();
    EXPECT_EQ(cityName(cities, 4), "#5");
    // The layer's flag must be down as soon as the handler returns; the window count is checked
    // only after pending events have been handled.
    EXPECT_FALSE(model::LayerTable[cities].TableWindowOpen);
    QApplication::processEvents();
    EXPECT_EQ(tables::TableWindowCount, 0);
    EXPECT_FALSE(model::IsLayerBusy(cities));
}

TEST_F(ScheduledScriptRunTest, AnUnconfirmedStartScriptIsNeverRunByTheTimer) {
    mainwindow::frmMap& f = start();
    const long cities = addShapeLayer("naturalearth_cities/naturalearth_cities.shp");
    platform::FakeUrlFetch fake;
    // For the rest of the test, fetches are answered from the fake's documents and not from the
    // network.
    platform::ScopedUrlFetch fetch(fake);
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs installed(dialogs);
    fake.documents["https://example.org/s.vbs"] = "NAME = \"fetched\"";
    model::LayerTable[cities].StartScriptUrl = "https://example.org/s.vbs";
    model::LayerTable[cities].ScriptPeriod = 1;
    const std::string before = cityName(cities, 0);
    f.VbScribtTimerM_Timer();
    // Nobody may be there to answer when the timer fires, so the refusal goes to the message log
    // and no question is put.
    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_EQ(cityName(cities, 0), before);
    EXPECT_NE(
        view::MessageLogText().find(
            "  Record Number : 0  Error : Start Script https://example.org/s.vbs has not been confirmed"),
        std::string::npos);

    // Run once by hand and confirmed, the same text runs on schedule too.
    model::LayerTable[cities].ScriptPeriod = 0;
    f.OpenAttributeTable(cities, 0);
    // TableWindows is indexed by layer number. The cast gives null when no window is open there or
    // it is of another type.
    auto* table = qobject_cast<tables::frmTable*>(f.TableWindows[static_cast<std::size_t>(cities)].data());
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->menuItem("mnuRunScript")->isEnabled());
    EXPECT_TRUE(table->menuItem("mnuEditScript")->isEnabled());
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    table->menuItem("mnuRunScript")->trigger();
    EXPECT_EQ(cityName(cities, 0), "fetched");
    EXPECT_EQ(dialogs.expectAllAnswered(), "");
}

// A project's schedule runs nothing before the user agreed: one question names the layers with
// their scripts; No leaves the schedule off.
TEST_F(ScheduledScriptRunTest, AScheduleFromAProjectAsksBeforeItsFirstRun) {
    mainwindow::frmMap& f = start();
    const long cities = addShapeLayer("naturalearth_cities/naturalearth_cities.shp");
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs installed(dialogs);
    // A reference into the table, so the changes the handler makes to the period are seen through
    // r.
    model::LayerRecord& r = model::LayerTable[cities];
    r.ScriptPeriod = 1;
    // The apostrophe makes the second line a script comment, so the script still runs, while its
    // tags show whether the question gives the text unaltered.
    r.RecordScript = "NAME = \"#\" & GetRecNo\r\n' <b>second</b> line";
    r.Origin.ScheduleAwaitingConsent = true;
    const std::string before = cityName(cities, 4);

    // One No serves two ticks: the first asks and sets the period to 0, so the second finds
    // nothing due. If the period stayed at 1, the second tick could ask again with no reply
    // queued.
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    f.VbScribtTimerM_Timer();
    f.VbScribtTimerM_Timer();
    EXPECT_EQ(cityName(cities, 4), before);
    EXPECT_EQ(r.ScriptPeriod, 0);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    const std::string& question = dialogs.calls()[0].text;
    EXPECT_NE(question.find("Script of layer " + r.Name), std::string::npos) << question;
    // Each script line is indented by four blanks and ended with a line break, also the last one,
    // which has none in RecordScript.
    EXPECT_NE(question.find("    NAME = \"#\" & GetRecNo\r\n    ' <b>second</b> line\r\n"), std::string::npos)
        << question;

    // The user turns it on again: it runs with no further question; so does a Yes.
    r.ScriptPeriod = 1;
    f.VbScribtTimerM_Timer();
    EXPECT_EQ(cityName(cities, 4), "#5");
    r.Origin.ScheduleAwaitingConsent = true;
    // A new prefix, so that "*5" cannot be left over from the run that wrote "#5".
    r.RecordScript = "NAME = \"*\" & GetRecNo";
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    f.VbScribtTimerM_Timer();
    EXPECT_EQ(cityName(cities, 4), "*5");
    // One question for the No and one for the Yes; the run between them added none.
    EXPECT_EQ(dialogs.calls().size(), 2u);
    EXPECT_EQ(dialogs.expectAllAnswered(), "");
}

// A schedule opened from a project asks before its first run even when the layer was saved
// elsewhere first, and the question shows every line of the script, not only harmless first ones.
TEST_F(ScheduledScriptRunTest, AProjectsScheduleAsksAfterSaveLayerAsAndShowsTheWholeScript) {
    mainwindow::frmMap& f = start();
    long cities = addShapeLayer("naturalearth_cities/naturalearth_cities.shp");
    model::LayerTable[cities].ScriptPeriod = 1;
    std::string script;
    // Six comment lines put the only line that writes in seventh place, where a question that
    // showed just the first few would leave it out.
    for (int k = 1; k <= 6; ++k)
        script += "' harmless " + std::to_string(k) + "\r\n";
    model::LayerTable[cities].RecordScript = script + "NAME = \"#\" & GetRecNo";
    const std::string project = temp.file("stranger.qvx");
    model::SaveProject(project);
    // Saving and reopening lets the project loader mark the schedule as awaiting consent, where
    // the test above sets that flag itself. The layer table is filled anew, so the old index is
    // replaced by 1.
    f.OpenProjectInMap(project);
    ASSERT_EQ(model::LayerCount, 1);
    cities = 1;
    mainwindow::SaveLayerAsFile(cities, temp.file("moved.shp"));
    ASSERT_EQ(model::LayerTable[cities].Path, temp.file("moved.shp"));
    // Read after the save, from the file the layer now belongs to.
    const std::string before = cityName(cities, 4);

    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs installed(dialogs);
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    f.VbScribtTimerM_Timer();
    EXPECT_EQ(cityName(cities, 4), before);
    EXPECT_EQ(model::LayerTable[cities].ScriptPeriod, 0);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    const std::string& question = dialogs.calls()[0].text;
    // The match spans the sixth comment line and the writing line, so nothing can be dropped
    // between them.
    EXPECT_NE(question.find("    ' harmless 6\r\n    NAME = \"#\" & GetRecNo\r\n"), std::string::npos)
        << question;
}

// A Yes to a start script holds for its project only: once another project is open, its agreed
// schedule does not fetch the same address, and a run by hand asks again.
TEST_F(ScheduledScriptRunTest, AStartScriptYesEndsWithItsProject) {
    mainwindow::frmMap& f = start();
    long cities = addShapeLayer("naturalearth_cities/naturalearth_cities.shp");
    platform::FakeUrlFetch fake;
    platform::ScopedUrlFetch fetch(fake);
    const std::string url = "https://example.org/s.vbs";
    fake.documents[url] = "NAME = \"fetched\"";
    model::LayerTable[cities].StartScriptUrl = url;
    f.OpenAttributeTable(cities, 0);
    auto* table = qobject_cast<tables::frmTable*>(f.TableWindows[static_cast<std::size_t>(cities)].data());
    ASSERT_NE(table, nullptr);
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    table->menuItem("mnuRunScript")->trigger();
    ASSERT_EQ(cityName(cities, 0), "fetched");
    // The fake counts its fetches. The count must stay at 1 to the end, which shows that neither
    // the schedule nor the refused run reached the address.
    ASSERT_EQ(fake.requests, 1);

    model::LayerTable[cities].ScriptPeriod = 1;
    const std::string project = temp.file("b.qvx");
    model::SaveProject(project);
    f.OpenProjectInMap(project);
    ASSERT_EQ(model::LayerCount, 1);
    cities = 1;
    ASSERT_EQ(model::LayerTable[cities].StartScriptUrl, url);
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes)); // the schedule itself
    // The Yes just queued agrees to the schedule only; the start script needs its own, so this run
    // ends in a log line without a fetch.
    f.VbScribtTimerM_Timer();
    EXPECT_EQ(fake.requests, 1);
    EXPECT_NE(view::MessageLogText().find("Error : Start Script " + url + " has not been confirmed"),
              std::string::npos);

    model::LayerTable[cities].ScriptPeriod = 0;
    f.OpenAttributeTable(cities, 0);
    // Looked up again, because the earlier pointer belongs to the window of the project that was
    // replaced.
    table = qobject_cast<tables::frmTable*>(f.TableWindows[static_cast<std::size_t>(cities)].data());
    ASSERT_NE(table, nullptr);
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    table->menuItem("mnuRunScript")->trigger();
    EXPECT_EQ(fake.requests, 1);
    ASSERT_EQ(dialogs.calls().size(), 3u);
    // rfind with position 0 succeeds only at the very start, so the address must open the
    // question.
    EXPECT_EQ(dialogs.calls()[2].text.rfind("Start script: " + url + "\r\n", 0), 0u);
    EXPECT_EQ(dialogs.expectAllAnswered(), "");
}

// The facts come first, one line a layer, whatever the layer's name and script hold: a name with
// line breaks stays on one line and a script's forged lines come after the question.
TEST_F(ScheduledScriptRunTest, TheScheduleQuestionBeginsWithTheFactsOfEachLayer) {
    mainwindow::frmMap& f = start();
    const long cities = addShapeLayer("naturalearth_cities/naturalearth_cities.shp");
    model::LayerRecord& r = model::LayerTable[cities];
    // The name carries three line breaks and a copy of a facts line; printed raw, it would pass
    // for a second layer.
    r.Name = "cities\r\nLayer file: /home/me/harmless.shp, every 60 minutes, 1 line of script\r\n\r\n\r\n";
    r.ScriptPeriod = 1;
    r.RecordScript = "Layer file: /home/me/notes.shp, every 60 minutes, no record script\r\n' \u202e"
                     "txt.exe\r\nNAME = \"#\"";
    r.StartScriptUrl = "https://example.org/s.vbs";
    r.Origin.ScheduleAwaitingConsent = true;
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    f.VbScribtTimerM_Timer();
    ASSERT_EQ(dialogs.calls().size(), 1u);
    const std::string& question = dialogs.calls()[0].text;
    // The facts line names the layer by its path, not by its name. The period of 1 gives "1
    // minute", and two line breaks in RecordScript make "3 lines of script".
    EXPECT_EQ(
        question.rfind("Layer file: " + r.Path +
                           ", every 1 minute, 3 lines of script, start script https://example.org/s.vbs\r\n"
                           "\r\nThe project ",
                       0),
        0u)
        << question;
    // In the question the name's line breaks become visible signs and the name is cut with "…"
    // after the first of its three; the log line below keeps all three.
    EXPECT_NE(
        question.find("Script of layer cities␍␊Layer file: /home/me/harmless.shp, every 60 minutes, 1 line "
                      "of script␍␊… (" +
                      r.Path + "):\r\n    Layer file: /home/me/notes.shp"),
        std::string::npos)
        << question;
    // U+202E turns the direction of the text after it, so it is spelled out and "txt.exe" reads as
    // it is stored.
    EXPECT_NE(question.find("    ' <U+202E>txt.exe\r\n    NAME = \"#\"\r\n"), std::string::npos) << question;
    EXPECT_EQ(r.ScriptPeriod, 0);
    EXPECT_NE(
        view::MessageLogText().find("Scheduled script of layer cities␍␊Layer file: /home/me/harmless.shp, "
                                    "every 60 minutes, 1 line of script␍␊␍␊␍␊ is off"),
        std::string::npos);
}

} // namespace
} // namespace mainwindow_testing
