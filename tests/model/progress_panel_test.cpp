/*
 * Runs model::ProgressReport against a recording panel and compares the calls it made, in order.
 * start and step drive the panel, and the report's destructor hides it.
 */
#include "../support/recording_progress_panel.h"
#include "model/progress_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ProgressReportTest, FollowsTheRecordRangeProtocolAndHidesAtTheEnd) {
    testing_support::RecordingProgressPanel panel;
    {
        model::ProgressReport report(&panel, false);
        report.start(5, 7, "Validate Layer boundaries");
        report.step(5);
        report.step(6);
    } // leaving the scope ends the operation, also on an early return
    // The range ends one past the last record, 7 + 1 = 8, and opens at 0 before its lower end
    // moves to 5.
    const std::vector<std::string> expected{
        "range 0 8", "range 5 8", "value 5", "text Validate Layer boundaries",
        "shown",     "value 5",   "value 6", "hidden"};
    EXPECT_EQ(panel.calls, expected);
}

TEST(ProgressReportTest, QuietRunsAndMissingPanelsTouchNothing) {
    testing_support::RecordingProgressPanel panel;
    {
        model::ProgressReport report(&panel, true);
        report.start(1, 3, "x");
        report.step(2);
    }
    EXPECT_TRUE(panel.calls.empty());
    model::ProgressReport none(nullptr, false);
    none.start(1, 3, "x");
    none.step(2);
}

} // namespace
