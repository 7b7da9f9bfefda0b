// The main of the Qt-free suites: they link no Qt and run without a QApplication.
#include "test_support.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing_support::prepareTestRun(argc, argv);
    return RUN_ALL_TESTS();
}
