#include "model/extents.h"
#include "model/model_host.h"
#include "view/message_log.h"
#include "view/message_log_qt.h"
#include "view/view_model_host.h"
#include "view_fixture.h"

#include <QPlainTextEdit>
#include <cstdio>

using namespace view;
using view_testing::ViewFixture;

namespace {

// A view that keeps its own copy of the text and counts beeps.
class RecordingLogView : public MessageLogView {
public:
    std::string text;
    int beeps = 0;
    int caretMoves = 0;
    void appendText(const std::string& t) override { text += t; }
    void removeLeadingText(const std::string& leading) override {
        ASSERT_EQ(text.compare(0, leading.size(), leading), 0);
        text.erase(0, leading.size());
    }
    void moveCaretToEnd() override { ++caretMoves; }
    void beep() override { ++beeps; }
};

// Message n: 93 characters, so that with CR LF and the prompt each entry takes 100.
std::string message(int n) {
    char head[16];
    std::snprintf(head, sizeof head, "Message %05d ", n);
    std::string m = head;
    m.append(93 - m.size(), static_cast<char>('a' + n % 26));
    return m;
}

std::string entry(int n) {
    return message(n) + "\r\n >>  ";
}

} // namespace

class MessageLogTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        SetMessageLogView(&logView);
    }
    RecordingLogView logView;
};

TEST_F(MessageLogTest, OneMessageOnAnEmptyLog) {
    LogMessage("Add Layer roads.shp");
    EXPECT_EQ(MessageLogText(), "Add Layer roads.shp\r\n >>  ");
    EXPECT_EQ(logView.text, MessageLogText());
    EXPECT_EQ(MapViewState.LogCutMark, 19 + 2);
    EXPECT_EQ(logView.caretMoves, 1);
    EXPECT_EQ(logView.beeps, 0);
}

TEST_F(MessageLogTest, CutsAtTheMarkOnlyPast49000) {
    // Entries 1..269 end at 26900 characters: below 27000, the mark follows them (26895, before
    // entry 269's prompt). Entry 270 reaches 27000 exactly and leaves the mark.
    for (int n = 1; n <= 490; ++n)
        LogMessage(message(n));
    EXPECT_EQ(MessageLogLength(), 49000); // not above 49000: nothing cut
    EXPECT_EQ(MapViewState.LogCutMark, 26895);

    LogMessage(message(491));
    std::string reference = " >>  ";
    for (int n = 270; n <= 491; ++n)
        reference += entry(n);
    EXPECT_EQ(MessageLogText(), reference);
    EXPECT_EQ(logView.text, reference);
    EXPECT_EQ(MapViewState.LogCutMark, 26895); // set before the cut, moves with the next message

    // The next messages go onto the shortened text; the mark moves while it is below 27000:
    // entry 538 ends at 26905, its prompt starts at 26900. Entry 759 passes 49000 again.
    for (int n = 492; n <= 758; ++n)
        LogMessage(message(n));
    EXPECT_EQ(MapViewState.LogCutMark, 26900);
    EXPECT_EQ(MessageLogLength(), 5 + (758 - 269) * 100);
    LogMessage(message(759));
    reference = " >>  ";
    for (int n = 539; n <= 759; ++n)
        reference += entry(n);
    EXPECT_EQ(MessageLogText(), reference);
    EXPECT_EQ(logView.text, reference);
}

TEST_F(MessageLogTest, OneLongMessageCutsAtTheEarlierMark) {
    LogMessage("first");
    LogMessage("second"); // mark 5 + 2 + 5 + 6 + 2 = 20
    EXPECT_EQ(MapViewState.LogCutMark, 20);
    const std::string big(50000, 'x');
    LogMessage(big);
    EXPECT_EQ(MessageLogText(), " >>  " + big + "\r\n >>  ");
}

// A message of megabytes (a path from a stranger's project) shows its first 64 KiB, cut before a
// whole character, and how much more there was: the log costs what can be read, not the text.
TEST_F(MessageLogTest, AMessageOfMegabytesIsCutWithWhatWasLeftOut) {
    LogMessage(std::string(1 << 20, 'x'));
    const std::string shown = MessageLogText();
    EXPECT_LT(shown.size(), std::size_t{70000});
    EXPECT_NE(shown.find("x ... (983040 bytes more)"), std::string::npos);
}

TEST_F(MessageLogTest, LengthsCountCharacters) {
    // "é" is two bytes of UTF-8 and one character; a Windows-1252 byte is read as that character.
    LogMessage("caf\xc3\xa9");
    EXPECT_EQ(MapViewState.LogCutMark, 4 + 2);
    LogMessage("caf\xe9");
    EXPECT_EQ(MessageLogText(), "caf\xc3\xa9\r\n >>  caf\xc3\xa9\r\n >>  ");
    EXPECT_EQ(MessageLogLength(), 22);
}

TEST_F(MessageLogTest, NoticesBeep) {
    struct Case {
        std::string text;
        bool beeps;
    } cases[] = {
        {" *** Add Layer has been canceled *** ", true},
        {"Add Layer roads.shp", false},
        {"*** no leading blank", false},
        {"  *** two blanks", false},
        {" *** ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int before = logView.beeps;
        LogMessage(c.text);
        EXPECT_EQ(logView.beeps - before, c.beeps ? 1 : 0);
    }
}

TEST_F(MessageLogTest, NothingIsLoggedWhileDrawingElsewhere) {
    MapViewState.ViewRecord.OutputTarget = OutputImage;
    LogMessage(" *** lost *** ");
    EXPECT_EQ(MessageLogText(), "");
    EXPECT_EQ(logView.beeps, 0);
}

TEST_F(MessageLogTest, DropLock) {
    EXPECT_FALSE(MapViewState.DropEnabled);
    mainForm.dropMode = 0;
    LockLayerList();
    UnlockLayerList();
    EXPECT_EQ(mainForm.dropMode, 1);
    EXPECT_TRUE(MapViewState.DropEnabled);
    LockLayerList();
    EXPECT_EQ(mainForm.dropMode, 0);
    EXPECT_FALSE(MapViewState.DropEnabled);
    MapViewState.ViewRecord.OutputTarget = OutputPrinter;
    UnlockLayerList();
    EXPECT_EQ(mainForm.dropMode, 0);
    EXPECT_FALSE(MapViewState.DropEnabled);
}

TEST_F(MessageLogTest, RectifyMenusFollowTheActiveImageLayer) {
    const long shape = addLayer(0, 0, 1, 1);
    const long image = addLayer(0, 0, 1, 1);
    model::LayerTable[image].LoadState = model::LayerImageLoaded;
    model::LayerTable[image].Image.Rectified = true;
    model::ActiveLayer = image;
    UpdateRectifyMenus(shape); // not the active layer
    EXPECT_EQ(mainForm.rectifyChecked, -1);
    UpdateRectifyMenus(image);
    EXPECT_EQ(mainForm.rectifyChecked, 1);
    EXPECT_EQ(mainForm.unRectifyChecked, 0);
    model::ActiveLayer = shape;
    UpdateRectifyMenus(shape);
    EXPECT_EQ(mainForm.rectifyChecked, 0);
    EXPECT_EQ(mainForm.unRectifyChecked, 0);
}

TEST_F(MessageLogTest, ModelHostLogsAndBlocksThroughTheView) {
    ViewModelHost host;
    model::InstallModelHostRoles(&host);
    model::LogMessage("Open Layer a.shp");
    EXPECT_EQ(MessageLogText(), "Open Layer a.shp\r\n >>  ");
    model::windowHooks().blockTable(3, true);
    model::windowHooks().blockTable(3, false);
    EXPECT_EQ(mainForm.calls, (std::vector<std::string>{"BlkTable(3)", "UnBlkTable(3)"}));
    EXPECT_TRUE(model::mapStateHooks().outputIsScreen());
    MapViewState.ViewRecord.OutputTarget = OutputImage;
    EXPECT_FALSE(model::mapStateHooks().outputIsScreen());

    // The vertex being edited keeps its point when a vertex is inserted before it.
    PickHit& edited = MapViewState.EditVertexState[0][0];
    edited.Kind = 1, edited.Layer = 2, edited.Feature = 4, edited.Part = 0, edited.Vertex = 6;
    model::mapStateHooks().shiftEditVertexIndex(2, 4, 0, 3, +1);
    EXPECT_EQ(edited.Vertex, 7);
    model::mapStateHooks().shiftEditVertexIndex(2, 5, 0, 3, +1); // another feature
    EXPECT_EQ(edited.Vertex, 7);
    model::ClearModelHost();
}

TEST_F(MessageLogTest, CommandBarMirrorsTheLog) {
    QPlainTextEdit commandBar;
    commandBar.setObjectName("CommandBar");
    CommandBarLogView bar(&commandBar);
    int beeps = 0;
    bar.beepHook = [&] { ++beeps; };
    SetMessageLogView(&bar);
    SetMessageLogText("Start\r\n >>  ");
    for (int n = 1; n <= 495; ++n)
        LogMessage(message(n));
    LogMessage(" *** caf\xc3\xa9 *** ");
    QString expected = QString::fromUtf8(MessageLogText().c_str());
    expected.remove(QLatin1Char('\r'));
    EXPECT_EQ(commandBar.toPlainText(), expected);
    EXPECT_LT(MessageLogLength(), 49000);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(commandBar.textCursor().position(), commandBar.document()->characterCount() - 1);
    SetMessageLogView(nullptr);
}
