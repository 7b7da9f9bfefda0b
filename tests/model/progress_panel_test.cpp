#include "model/progress_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the calls as text, in order.
class RecordingPanel : public model::ProgressPanel {
public:
    std::vector<std::string> calls;
    void setProgressRange(int minimum, int maximum) override {
        calls.push_back("range " + std::to_string(minimum) + " " + std::to_string(maximum));
    }
    void setProgressValue(int value) override { calls.push_back("value " + std::to_string(value)); }
    void setStatusText(const std::string& text) override { calls.push_back("text " + text); }
    void setProgressVisible(bool visible) override { calls.push_back(visible ? "show" : "hide"); }
};

TEST(ProgressReportTest, FollowsTheRecordRangeProtocolAndHidesAtTheEnd) {
    RecordingPanel panel;
    {
        model::ProgressReport report(&panel, false);
        report.start(5, 7, "Validate Layer boundaries");
        report.step(5);
        report.step(6);
    } // leaving the scope ends the operation, also on an early return
    const std::vector<std::string> expected{
        "range 0 8", "range 5 8", "value 5", "text Validate Layer boundaries",
        "show",      "value 5",   "value 6", "hide"};
    EXPECT_EQ(panel.calls, expected);
}

TEST(ProgressReportTest, QuietRunsAndMissingPanelsTouchNothing) {
    RecordingPanel panel;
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
