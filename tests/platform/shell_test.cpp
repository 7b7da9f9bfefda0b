#include "platform/shell.h"
#include "platform/shell_qt.h"

#include "../support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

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
    EXPECT_FALSE(qtShell().openDocumentWatched("https://example.org", nullptr));
}

// A watched program (the desktop's opener, a browser) that ends at once with a failure is reported
// with its reason; one that succeeds, or fails only after the watch, is not; one that cannot start is
// refused with the platform's reason. Real processes, each ended before the test ends.
TEST(Shell, AWatchedProgramThatFailsAtOnceIsReported) {
    TempDir dir;
    // A browser that fails, but only after the watch is over.
    const std::string late = dir.file("late-failure");
    testing_support::writeFileText(late, "#!/bin/sh\nsleep 0.3\nexit 4\n");
    std::filesystem::permissions(late, std::filesystem::perms::owner_all);
    struct Case {
        std::string program;
        int withinMs;
        const char* told; // "" when nothing is told
    } cases[] = {
        {"/bin/false", 5000, "it ended with exit code 1"},
        {"/bin/true", 5000, ""},
        {late, 100, ""},
        {late, 5000, "it ended with exit code 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " watched for " + std::to_string(c.withinMs) + " ms");
        std::string told, error;
        ASSERT_TRUE(startWatchedProgram(
            c.program, "", [&told](const std::string& why) { told = why; }, error, c.withinMs))
            << error;
        QElapsedTimer clock;
        clock.start();
        // Long enough for a loaded machine to run the program where a report is due; a second where
        // none is (it would come at once).
        const int wait = *c.told ? 10000 : 1000;
        while (told.empty() && clock.elapsed() < wait)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(told, c.told);
    }
    std::string error;
    EXPECT_FALSE(startWatchedProgram("/no/such/opener", "x", nullptr, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
