#include "platform/shell.h"
#include "platform/shell_qt.h"

#include "../support/test_support.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::TempDir;

namespace {

TEST(Shell, RecordingShellRecordsAndIsInstalledForItsScope) {
    // Nothing installed: the fallback refuses every request (the application installs the Qt shell).
    Shell* fallback = &shell();
    EXPECT_NE(fallback, &qtShell());
    EXPECT_FALSE(shell().openDocument("https://example.org"));
    EXPECT_FALSE(shell().startProgram("/bin/true", ""));
    RecordingShell recorder;
    {
        ScopedShell installed(recorder);
        EXPECT_TRUE(shell().openDocument("https://example.org"));
        EXPECT_TRUE(shell().startProgram("/usr/bin/viewer", "/data/my photo.jpg"));
        recorder.setResult(false);
        EXPECT_FALSE(shell().openDocument("/data/report.htm"));
    }
    EXPECT_EQ(&shell(), fallback);
    ASSERT_EQ(recorder.calls().size(), 3u);
    EXPECT_EQ(recorder.calls()[1].kind, RecordingShell::Kind::StartProgram);
    EXPECT_EQ(recorder.calls()[1].target, "/usr/bin/viewer");
    EXPECT_EQ(recorder.calls()[1].argument, "/data/my photo.jpg"); // one argument, blanks and all
    EXPECT_EQ(recorder.openedDocuments(),
              (std::vector<std::string>{"https://example.org", "/data/report.htm"}));
}

TEST(Shell, DocumentUrls) {
    TempDir dir;
    testing_support::writeFileText(dir.file("my notes.htm"), "x");
    const std::string fileUrl = "file://" + dir.path().string() + "/my%20notes.htm";
    const std::pair<std::string, std::string> cases[] = {
        {"https://example.org/a b?q=1", "https://example.org/a%20b?q=1"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"www.example.org/help.html", "http://www.example.org/help.html"},
        {dir.file("my notes.htm"), fileUrl},
        {"/no/such/file.htm", "file:///no/such/file.htm"},
        // A drive letter is no scheme; a path with "; rm -rf" stays one file name.
        {"C:\\x.htm", "file://" + std::filesystem::current_path().string() + "/C:/x.htm"},
        {"/tmp/a; rm -rf x", "file:///tmp/a;%20rm%20-rf%20x"},
        {"", ""},
    };
    for (const auto& [target, url] : cases)
        EXPECT_EQ(documentUrl(target), url) << target;
}

// Without a display nothing is launched, so a test that forgot the recorder opens no browser.
TEST(Shell, QtShellLaunchesNothingOffscreen) {
    EXPECT_FALSE(qtShell().openDocument("https://example.org"));
    EXPECT_FALSE(qtShell().startProgram("/bin/true", ""));
}

} // namespace
