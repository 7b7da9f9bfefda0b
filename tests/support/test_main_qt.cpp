// The main of the suites that need Qt: the common preparation, then a QApplication (offscreen, as
// ctest sets QT_QPA_PLATFORM).
#include "test_support.h"

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing_support::prepareTestRun(argc, argv);
    // Test discovery runs the binary without ctest's environment: never reach for a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Qt sets the C locale from the environment; keep numbers in the "C" form inside the program.
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
