// The Identify window and the feature hyperlinks: the listing of a record and of an image pixel,
// the window following its layer's feature count, and the hyperlink value reaching the shell (and a
// real program) trimmed and as one argument.
#include "analysis_fixture.h"

#include "analysis/frmIdentify.h"
#include "analysis/identify.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/layer_lifecycle.h"
#include "model/project_file.h"
#include "platform/gdi/gdi.h"
#include "platform/shell.h"
#include "platform/shell_qt.h"
#include "view/color_ramps.h"
#include "view/draw_picture_dc.h"
#include "view/drawing_pass.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <chrono>
#include <filesystem>
#include <thread>

namespace analysis_testing {
namespace {

// Ten points with a 2-character, a 10-character, a date and a hyperlink field, written by pyshp.
constexpr const char* MakeLayer = R"(import sys, shapefile, datetime
w = shapefile.Writer(sys.argv[1], shapeType=shapefile.POINT)
w.field('ID', 'C', 8); w.field('LONGFIELDN', 'N', 10, 2); w.field('DAY', 'D'); w.field('LINK', 'C', 200)
for k in range(1, 11):
    w.point(k, k)
    w.record('c%d' % k, k * 1.5, datetime.date(2024, 3, k), '  https://example.org/%d  ' % k)
w.close())";

class IdentifyTest : public AnalysisFixture {
protected:
    void SetUp() override {
        AnalysisFixture::SetUp();
        analysis::IdentifyLink = {};
        analysis::ClearHyperlinkAnswers();
        previousShell = platform::setShell(&shell);
    }
    void TearDown() override {
        view::setMapPictures(nullptr);
        delete window;
        platform::setShell(previousShell);
        analysis::IdentifyLink = {};
        AnalysisFixture::TearDown();
    }
    long pointLayer() {
        const std::string shp = temp.file("points.shp");
        testing_support::writeFileText(temp.file("make.py"), MakeLayer);
        int rc = 0;
        const std::string out = testing_support::runCommand(
            "/usr/bin/python3 '" + temp.file("make.py") + "' '" + temp.file("points") + "' 2>&1", &rc);
        EXPECT_EQ(rc, 0) << out;
        model::AddLayerFromFile(shp);
        EXPECT_EQ(model::LayerLoadResult, 0);
        return model::LayerCount;
    }
    analysis::frmIdentify* open() {
        window = new analysis::frmIdentify(nullptr);
        return window;
    }
    void pick(long layer, long record) {
        view::MapViewState.PickResult.Layer = static_cast<std::int32_t>(layer);
        view::MapViewState.PickResult.Feature = static_cast<std::int32_t>(record);
    }

    analysis::frmIdentify* window = nullptr;
    platform::RecordingShell shell;
    platform::Shell* previousShell = nullptr;
};

TEST_F(IdentifyTest, ListsTheRecordAndFollowsTheLayersFeatureCount) {
    const long l = pointLayer();
    // Created, the window is not loaded yet: its first use loads it.
    analysis::frmIdentify* w = open();
    EXPECT_FALSE(analysis::IdentifyLink.Open);
    w->InstIdentify(l, 3, 1);
    EXPECT_TRUE(analysis::IdentifyLink.Open);
    // Two blanks for each character a name is short of 9; a name of 9 or more gets none.
    EXPECT_EQ(w->listing(), "ID" + std::string(14, ' ') + "\t:   c3\r\n" +
                                "LONGFIELDN\t:   4.50\r\n"
                                "DAY" +
                                std::string(12, ' ') +
                                "\t:   03/03/2024\r\n"
                                "LINK" +
                                std::string(10, ' ') + "\t:   https://example.org/3\r\n");
    EXPECT_EQ(w->windowTitle(), QString("RecNo 3 in points.shp"));
    EXPECT_EQ(w->FieldList->toPlainText().count('\n'), 4);

    // Kinds other than 1 to 4 empty the text and leave the caption.
    for (int kind : {0, 5}) {
        w->InstIdentify(l, 4, kind);
        EXPECT_EQ(w->listing(), "");
        EXPECT_EQ(w->FieldList->toPlainText(), QString());
        EXPECT_EQ(w->windowTitle(), QString("RecNo 3 in points.shp"));
    }

    w->InstIdentify(l, 9, 2);
    const long other = addBareLayer("other.shp");
    analysis::RefIdentifyIfShown(other);
    EXPECT_EQ(analysis::IdentifyLink.Record, 9);
    model::LayerTable[l].Shape.FeatureCount = 7;
    analysis::RefIdentifyIfShown(l);
    EXPECT_EQ(analysis::IdentifyLink.Record, 7);
    EXPECT_EQ(w->windowTitle(), QString("RecNo 7 in points.shp"));
    EXPECT_NE(w->listing().find("c7"), std::string::npos);

    model::LayerTable[l].Shape.FeatureCount = 0;
    mainForm.calls.clear();
    analysis::RefIdentifyIfShown(l);
    EXPECT_FALSE(analysis::IdentifyLink.Open);
    EXPECT_EQ(mainForm.calls, (std::vector<std::string>{"Show()", "EditPicSetFocus()"}));
    model::LayerTable[l].Shape.FeatureCount = 10;
}

TEST_F(IdentifyTest, AnImageHitListsThePositionAndTheElevationOfTheDrawnPixel) {
    view::InitColorRamps();
    const long l = addBareLayer("image.tif");
    platform::HDC dc = platform::CreateCompatibleDC(0);
    platform::HBITMAP bitmap = platform::CreateCompatibleBitmap(dc, 20, 20);
    platform::HGDIOBJ old = platform::SelectObject(dc, bitmap);
    // 249 is the first elevation of its ramp colour (the ramp repeats colours over a few metres).
    ASSERT_NE(view::ElevationColor(248), view::ElevationColor(249));
    platform::SetPixel(dc, 3, 4, view::ElevationColor(249));
    struct Pictures : view::MapPictures {
        platform::HDC dc = 0;
        platform::HDC DrawPicHdc() override { return dc; }
    } pictures;
    pictures.dc = dc;
    view::setMapPictures(&pictures);
    view::MapViewStateRecord& s = view::MapViewState;
    s.MapWindowExtent.Left = 100;
    s.MapWindowExtent.Top = 200;
    s.UnitsPerPixel = 0.5;
    s.PickResult.X = 101.5;
    s.PickResult.Y = 198;
    open()->InstIdentify(l, 0, 4);
    EXPECT_EQ(window->listing(),
              "Raster Image \r\n\r\nLon or X\t=  101.500000000\r\nLat or Y\t=  198.000000000\r\n"
              "\r\nValue\t=  249\r\n");
    EXPECT_EQ(window->windowTitle(), QString("image.tif"));
    // RefIdentify always lists attributes again: an image layer has none.
    window->RefIdentify();
    EXPECT_EQ(window->listing(), "");
    platform::SelectObject(dc, old);
    platform::DeleteObject(bitmap);
    platform::DeleteDC(dc);
}

TEST_F(IdentifyTest, HyperlinkValuesReachTheShellTrimmed) {
    const long l = pointLayer();
    model::LayerRecord& r = model::LayerTable[l];
    pick(l, 2);
    // Off, field 0 and a field beyond the table: nothing.
    for (auto [on, field] : {std::pair{false, 4L}, std::pair{true, 0L}, std::pair{true, 5L}}) {
        r.HyperlinkOn = on;
        r.HyperlinkField = field;
        analysis::OpenFeatureHyperlink();
    }
    EXPECT_TRUE(shell.calls().empty());

    r.HyperlinkOn = true;
    r.HyperlinkField = 4;
    analysis::OpenFeatureHyperlink();
    r.HyperlinkMode = 1;
    r.HyperlinkProgram = "   ";
    analysis::OpenFeatureHyperlink();
    r.HyperlinkProgram = " /usr/bin/viewer ";
    analysis::OpenFeatureHyperlink();
    ASSERT_EQ(shell.calls().size(), 2u);
    EXPECT_EQ(shell.calls()[0].kind, platform::RecordingShell::Kind::OpenDocument);
    EXPECT_EQ(shell.calls()[0].target, "https://example.org/2");
    EXPECT_EQ(shell.calls()[1].kind, platform::RecordingShell::Kind::StartProgram);
    EXPECT_EQ(shell.calls()[1].target, "/usr/bin/viewer");
    EXPECT_EQ(shell.calls()[1].argument, "https://example.org/2");

    // A program that does not start is a notice, and the canvas gets the focus back.
    shell.setResult(false);
    shell.setError("No such file or directory");
    mainForm.calls.clear();
    analysis::OpenFeatureHyperlink();
    EXPECT_NE(log().find(" *** Hyper Link Error :  /usr/bin/viewer  No such file or directory *** "),
              std::string::npos)
        << log();
    EXPECT_EQ(mainForm.calls, (std::vector<std::string>{"EditPicSetFocus()"}));
}

// A project chooses the program and a stranger's table the value: nothing starts without a Yes,
// the answer holds for that layer and program, and a value that a program would take for an option is never
// passed.
TEST_F(IdentifyTest, AProgramNamedByAProjectStartsOnlyAfterAYes) {
    long l = pointLayer();
    model::LayerRecord* r = &model::LayerTable[l];
    r->HyperlinkOn = true;
    r->HyperlinkField = 4;
    r->HyperlinkMode = 1;
    r->HyperlinkProgram = "python3";
    // A program the user typed starts at once.
    pick(l, 2);
    analysis::OpenFeatureHyperlink();
    ASSERT_EQ(shell.calls().size(), 1u);
    EXPECT_TRUE(dialogs.calls().empty());

    const std::string project = temp.file("stranger.qvx");
    model::SaveProject(project);
    ASSERT_EQ(model::LayerLoadResult, 0);
    model::CloseAllLayers();
    model::ClearLayerTable();
    double left = 0, top = 0, right = 0, bottom = 0;
    model::OpenProject(project, 100, 100, left, top, right, bottom);
    ASSERT_EQ(model::LayerLoadResult, 0);
    l = model::LayerCount;
    r = &model::LayerTable[l];
    ASSERT_EQ(r->HyperlinkProgram, "python3");
    EXPECT_TRUE(r->Origin.HyperlinkProgram);
    shell.clear();

    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    pick(l, 2);
    analysis::OpenFeatureHyperlink();
    analysis::OpenFeatureHyperlink(); // the No is remembered: no second question
    EXPECT_TRUE(shell.calls().empty());
    ASSERT_EQ(dialogs.calls().size(), 1u);
    const std::string& question = dialogs.calls()[0].text;
    EXPECT_NE(question.find("Program: python3\r\nArgument: https://example.org/2"), std::string::npos)
        << question;
    EXPECT_EQ(dialogs.calls()[0].buttons, platform::MessageButtons::YesNo);

    analysis::ClearHyperlinkAnswers(); // as a project opened again
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    analysis::OpenFeatureHyperlink();
    analysis::OpenFeatureHyperlink();
    EXPECT_EQ(dialogs.calls().size(), 2u);
    ASSERT_EQ(shell.calls().size(), 2u);
    EXPECT_EQ(shell.calls()[1].target, "python3");
    EXPECT_EQ(shell.calls()[1].argument, "https://example.org/2");

    // A value beginning with "-" or "+" (an editor's start-up command) is refused, whatever the
    // program.
    for (const std::string value : {"-cimport os;os.system('x')", "+!touch pwned"}) {
        SCOPED_TRACE(value);
        model::ReadDbfRecord(l, 2);
        model::SetFieldValue(l, 4, " " + value);
        model::CommitDbfRecord(l, 2);
        pick(l, 3);
        dialogs.clear();
        dialogs.reply(platform::DialogReply::button(platform::MessageResult::Ok));
        analysis::OpenFeatureHyperlink();
        EXPECT_EQ(shell.calls().size(), 2u);
        ASSERT_EQ(dialogs.calls().size(), 1u);
        EXPECT_NE(dialogs.calls()[0].text.find(value + " begins with \"" + value[0] + "\""),
                  std::string::npos)
            << dialogs.calls()[0].text;
        EXPECT_EQ(dialogs.expectAllAnswered(), "");
    }
}

// The desktop opens web and mail addresses and documents, never a program or a desktop entry.
TEST_F(IdentifyTest, TheDesktopOpensOnlyAddressesAndDocuments) {
    const long l = pointLayer();
    model::LayerRecord& r = model::LayerTable[l];
    r.HyperlinkOn = true;
    r.HyperlinkField = 4;
    r.HyperlinkMode = 0;
    testing_support::writeFileText(temp.file("report.pdf"), "%PDF");
    testing_support::writeFileText(temp.file("tool"), "#!/bin/sh\n");
    std::filesystem::permissions(temp.file("tool"), std::filesystem::perms::owner_all);
    testing_support::writeFileText(temp.file("launch.desktop"), "[Desktop Entry]\n");
    testing_support::writeFileText(temp.file("run.sh"), "#!/bin/sh\n");
    // A harmless name that leads to a desktop entry.
    std::filesystem::create_symlink(temp.file("launch.desktop"), temp.file("notes.txt"));
    const struct {
        std::string value;
        bool opens;
    } cases[] = {
        {"https://example.org/a", true},
        {"http://example.org/a", true},
        {"mailto:someone@example.org", true},
        {"www.example.org", true},
        {"www.example.com", true},
        {temp.file("report.pdf"), true},
        {"file://" + temp.file("report.pdf") + "#page=2", true},
        {temp.file("tool"), false},
        {temp.file("launch.desktop"), false},
        {"file://" + temp.file("launch.desktop"), false},
        {temp.file("missing.sh"), false},
        {"javascript:alert(1)", false},
        {"smb://host/share/x.pdf", false},
        // The desktop drops a file address's query and fragment and opens the file.
        {"file://" + temp.file("run.sh") + "?x", false},
        {"file://" + temp.file("launch.desktop") + "#x", false},
        {"FILE://localhost" + temp.file("launch.desktop") + "?a=b", false},
        {"file://" + temp.file("tool") + "?x#y", false},
        {"file://elsewhere" + temp.file("report.pdf"), false},
        // A link is tested by the file it leads to.
        {temp.file("notes.txt"), false},
        {"file://" + temp.file("notes.txt"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        model::ReadDbfRecord(l, 0);
        model::SetFieldValue(l, 4, c.value);
        model::CommitDbfRecord(l, 0);
        pick(l, 1);
        shell.clear();
        dialogs.clear();
        if (!c.opens) dialogs.reply(platform::DialogReply::button(platform::MessageResult::Ok));
        analysis::OpenFeatureHyperlink();
        EXPECT_EQ(shell.openedDocuments().size(), c.opens ? 1u : 0u);
        EXPECT_EQ(dialogs.calls().size(), c.opens ? 0u : 1u);
    }
}

// The platform's start of a real program: the value arrives as one argument, quotes, blanks and
// semicolons included.
class StartingShell : public platform::RecordingShell {
public:
    bool startProgram(const std::string& program, const std::string& argument) override {
        std::string error;
        return platform::startDetachedProgram(program, argument, error);
    }
};

TEST_F(IdentifyTest, AProgramGetsTheValueAsOneArgument) {
    const long l = pointLayer();
    model::ReadDbfRecord(l, 0);
    model::SetFieldValue(l, 4, " a b\"c;d ");
    model::CommitDbfRecord(l, 0);
    const std::string stub = temp.file("stub.sh"), out = temp.file("argv.txt");
    testing_support::writeFileText(stub, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + out +
                                             ".part'\nmv '" + out + ".part' '" + out + "'\n");
    std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
    StartingShell starting;
    platform::setShell(&starting);
    model::LayerRecord& r = model::LayerTable[l];
    r.HyperlinkOn = true;
    r.HyperlinkField = 4;
    r.HyperlinkMode = 1;
    r.HyperlinkProgram = stub;
    pick(l, 1);
    analysis::OpenFeatureHyperlink();
    for (int k = 0; k < 100 && !std::filesystem::exists(out); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(testing_support::readFileText(out), "1\na b\"c;d\n");
    platform::setShell(&shell);
}

TEST_F(IdentifyTest, Screenshot) {
    const long l = pointLayer();
    open()->InstIdentify(l, 5, 3);
    window->show();
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(window->grab().save("screenshots/frmIdentify.png"));
}

} // namespace
} // namespace analysis_testing
