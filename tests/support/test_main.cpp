// The main of every suite: binds the locale's decimal separator from VEXIL_DECIMAL_SEPARATOR (ctest
// runs the *LocaleTest suites under "." and again under ","), makes the yield a no-op, and creates a
// QApplication for the suites that need one (offscreen, as ctest sets QT_QPA_PLATFORM).
#include "model/vb_runtime.h"
#include "platform/do_events.h"

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (const char* sep = std::getenv("VEXIL_DECIMAL_SEPARATOR"); sep && *sep)
        model::SetDecimalSeparator(*sep);
    platform::setDoEventsHook({});
    // Test discovery runs the binary without ctest's environment: never reach for a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Qt sets the C locale from the environment; keep numbers in the "C" form inside the program.
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
