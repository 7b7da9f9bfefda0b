#pragma once
// A progress panel that records what an engine shows: the last range, value, status text and
// visibility, every value and text in order, and every call as a line ("range 0 8", "value 5",
// "text Find", "shown", "hidden").
#include "model/progress_panel.h"

#include <string>
#include <vector>

namespace testing_support {

class RecordingProgressPanel : public model::ProgressPanel {
public:
    void setProgressRange(int minimum, int maximum) override {
        min = minimum;
        max = maximum;
        calls.push_back("range " + std::to_string(minimum) + " " + std::to_string(maximum));
    }
    void setProgressValue(int v) override {
        value = v;
        values.push_back(v);
        calls.push_back("value " + std::to_string(v));
    }
    void setStatusText(const std::string& text) override {
        status = text;
        texts.push_back(text);
        calls.push_back("text " + text);
    }
    void setProgressVisible(bool shown) override {
        visible = shown;
        calls.push_back(shown ? "shown" : "hidden");
    }

    int min = -1, max = -1, value = -1;
    bool visible = false;
    std::string status;
    std::vector<int> values;
    std::vector<std::string> texts;
    std::vector<std::string> calls;
};

} // namespace testing_support
