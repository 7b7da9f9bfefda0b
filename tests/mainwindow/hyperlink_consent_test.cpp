// The HyperLink tool on the canvas with a stranger's project: a Yes for a project's program holds
// for that layer of that project only, the desktop gets exactly the document that was judged, and
// the question shows the real program and argument first whatever the project's texts hold.
#include "canvas_fixture.h"

#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "platform/shell.h"
#include "platform/vb_runtime.h"

#include <algorithm>
#include <filesystem>

namespace mainwindow_testing {
namespace {

namespace fs = std::filesystem;

// One square polygon around (0..10, 0..10) with a text field LINK wide enough for any path.
constexpr const char* MakeLinkLayer = R"(import sys, shapefile
w = shapefile.Writer(sys.argv[1], shapeType=shapefile.POLYGON)
w.field('LINK', 'C', 254)
w.poly([[(0, 0), (0, 10), (10, 10), (10, 0), (0, 0)]])
w.record('')
w.close())";

class HyperlinkConsentTest : public CanvasFixture {
protected:
    void SetUp() override {
        CanvasFixture::SetUp();
        previousShell = platform::setShell(&shell);
    }
    void TearDown() override {
        platform::setShell(previousShell);
        CanvasFixture::TearDown();
    }
    void clickHyperlink() {
        const QPoint at(canvas()->width() / 2, canvas()->height() / 2);
        clickToolbar(9);
        press(Qt::LeftButton, at);
        release(Qt::LeftButton, at);
    }
    void useProgram(long layer, const std::string& program) {
        model::LayerRecord& r = model::LayerTable[layer];
        r.HyperlinkOn = true;
        r.HyperlinkField = 5; // NAME
        r.HyperlinkMode = 1;
        r.HyperlinkProgram = program;
    }
    // Two strangers' projects: a.qvx and b.qvx, each with two copies of the counties as layers whose
    // programs are python3.
    void writeStrangersProjects() {
        startWithLayer();
        model::AddLayerFromFile(extra.copyIn(testing_support::testDataDir() / "shp" / "nc" / "nc.shp"));
        ASSERT_EQ(model::LayerCount, 2);
        useProgram(1, "python3");
        useProgram(2, "python3");
        model::SaveProject(temp.file("a.qvx"));
        model::SaveProject(extra.file("b.qvx"));
        ASSERT_EQ(model::LayerLoadResult, 0);
    }
    // A window with the LINK square as its only layer, its hyperlink opened by the desktop.
    void startWithLinkLayer() {
        testing_support::writeFileText(temp.file("make.py"), MakeLinkLayer);
        int rc = 0;
        const std::string out = testing_support::runCommand(
            "/usr/bin/python3 '" + temp.file("make.py") + "' '" + temp.file("links") + "' 2>&1", &rc);
        ASSERT_EQ(rc, 0) << out;
        start().AddShape(temp.file("links.shp"), false);
        ASSERT_EQ(model::LayerCount, 1);
        model::LayerRecord& r = model::LayerTable[1];
        r.HyperlinkOn = true;
        r.HyperlinkField = model::FindFieldIndex(1, "LINK");
        r.HyperlinkMode = 0;
    }
    void setLink(const std::string& value) {
        model::ReadDbfRecord(1, 0);
        model::SetFieldValue(1, static_cast<int>(model::LayerTable[1].HyperlinkField), value);
        model::CommitDbfRecord(1, 0);
    }

    platform::RecordingShell shell;
    platform::Shell* previousShell = nullptr;
};

TEST_F(HyperlinkConsentTest, AYesHoldsForItsLayerInItsProjectOnly) {
    writeStrangersProjects();
    form->OpenProjectInMap(temp.file("a.qvx"));
    ASSERT_EQ(model::LayerCount, 2);
    form->show();

    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    clickHyperlink();
    clickHyperlink(); // the Yes holds for this layer
    ASSERT_EQ(shell.calls().size(), 2u);
    EXPECT_EQ(shell.calls()[0].target, "python3");
    EXPECT_EQ(dialogs.calls().size(), 1u);

    // The other layer of the same project asks for itself.
    model::LayerTable[1].Visible = false;
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    clickHyperlink();
    EXPECT_EQ(shell.calls().size(), 2u);
    EXPECT_EQ(dialogs.calls().size(), 2u);

    // Another project, and the first one opened again, ask again: the answers went with the project.
    for (const std::string& project : {extra.file("b.qvx"), temp.file("a.qvx")}) {
        SCOPED_TRACE(project);
        const std::size_t asked = dialogs.calls().size();
        form->OpenProjectInMap(project);
        ASSERT_EQ(model::LayerCount, 2);
        dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
        clickHyperlink();
        EXPECT_EQ(shell.calls().size(), 2u);
        EXPECT_EQ(dialogs.calls().size(), asked + 1);
    }
    EXPECT_EQ(dialogs.expectAllAnswered(), "");
}

// A layer name from the project holds a line break, forged question lines and 40 empty lines: the
// question still begins with the real program and argument, and the name stays on one line.
TEST_F(HyperlinkConsentTest, TheQuestionBeginsWithTheRealProgramAndArgument) {
    writeStrangersProjects();
    form->OpenProjectInMap(temp.file("a.qvx"));
    ASSERT_EQ(model::LayerCount, 2);
    form->show();
    std::string forged = "guide\r\nProgram: evince\r\nArgument: guide.pdf\r\nStart this program?";
    for (int k = 0; k < 40; ++k)
        forged += "\r\n";
    model::LayerTable[1].Name = forged;
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    clickHyperlink();
    ASSERT_EQ(dialogs.calls().size(), 1u);
    const std::string& question = dialogs.calls()[0].text;
    model::ReadDbfRecord(1, static_cast<long>(view::MapViewState.PickResult.Feature) - 1);
    const std::string county = platform::TrimBlanks(model::GetDbfFieldText(1, 5));
    EXPECT_EQ(question.rfind("Program: python3\r\nArgument: " + county + "\r\n", 0), 0u) << question;
    EXPECT_EQ(question.find("\r\nProgram: evince"), std::string::npos) << question;
    EXPECT_NE(question.find("guide␍␊Program: evince␍␊Argument: guide.pdf␍␊Start this program?␍␊␍␊"),
              std::string::npos)
        << question;
    EXPECT_LT(std::count(question.begin(), question.end(), '\n'), 8) << question;
    EXPECT_TRUE(shell.calls().empty());
}

// The desktop is handed only the one normalised document that was judged; whatever a path's
// spelling ("/.", a trailing "/", "missing/..") or name, a program, script, desktop entry or
// package is refused by what the file is.
TEST_F(HyperlinkConsentTest, TheDesktopGetsOnlyTheDocumentItJudged) {
    startWithLinkLayer();
    form->show();
    const std::string dir = temp.path().string();
    auto write = [&](const std::string& name, const std::string& text, bool executable = false) {
        testing_support::writeFileText(temp.file(name), text);
        fs::permissions(temp.file(name),
                        executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    };
    write("evil.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c id\n");
    write("run.sh", "#!/bin/sh\nid\n");
    write("runbin", "id\n", true);
    for (const char* name : {"app.jnlp", "tool.ps1", "tool.rb", "page.php", "pkg.deb"})
        write(name, "x\n");
    write("entry", "# a comment\n\n[Desktop Entry]\nType=Application\nExec=id\n");
    write("script", "#!/usr/bin/python3\nimport os\n");
    fs::copy_file("/bin/true", temp.file("prog"));
    fs::permissions(temp.file("prog"), fs::perms::owner_read | fs::perms::owner_write);
    write("report.pdf", "%PDF-1.4\n");
    fs::create_directory(temp.file("sub"));

    const struct {
        std::string value, opened; // opened "" = refused
    } cases[] = {
        {dir + "/evil.desktop/.", ""},
        {dir + "/evil.desktop/", ""},
        {dir + "//evil.desktop", ""},
        {dir + "/missing/../evil.desktop", ""},
        {dir + "/run.sh/.", ""},
        {dir + "/runbin/.", ""},
        {"file://" + dir + "/evil.desktop/.", ""},
        {"file://" + dir + "/missing/../run.sh?x", ""},
        {dir + "/app.jnlp", ""},
        {dir + "/tool.ps1", ""},
        {dir + "/tool.rb", ""},
        {dir + "/page.php", ""},
        {dir + "/pkg.deb", ""},
        {dir + "/entry", ""},
        {dir + "/script", ""},
        {dir + "/prog", ""},
        {dir + "/prog/.", ""},
        {dir + "/report.pdf", dir + "/report.pdf"},
        {dir + "/sub/../report.pdf/.", dir + "/report.pdf"},
        {dir + "/./report.pdf", dir + "/report.pdf"},
        {"file://" + dir + "/sub/./../report.pdf#page=2", dir + "/report.pdf"},
        {"https://example.org/a?b=1", "https://example.org/a?b=1"},
        {"mailto:someone@example.org?subject=Map&attach=/etc/passwd&Attachment=%2Fetc%2Fshadow&body=Hi",
         "mailto:someone@example.org?subject=Map&body=Hi"},
        {"mailto:someone@example.org?ATTACH%3D%2Fetc%2Fpasswd", "mailto:someone@example.org"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        setLink(c.value);
        shell.clear();
        dialogs.clear();
        if (c.opened.empty()) dialogs.reply(platform::DialogReply::button(platform::MessageResult::Ok));
        clickHyperlink();
        EXPECT_EQ(shell.openedDocuments(),
                  c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
        EXPECT_EQ(dialogs.calls().size(), c.opened.empty() ? 1u : 0u);
        EXPECT_EQ(dialogs.expectAllAnswered(), "");
    }
}

} // namespace
} // namespace mainwindow_testing
