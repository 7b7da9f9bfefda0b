#pragma once
// The progress display of a window that starts a long operation: its progress bar (ProgBar) and its
// status label (txtFunc). Engines drive it through this interface and never see the window; a Qt
// adaptor binds the two controls, and tests record the calls.
#include <string>

namespace model {

class ProgressPanel {
public:
    virtual ~ProgressPanel() = default;
    // ProgBar's Min, Max and Value.
    virtual void setProgressRange(int minimum, int maximum) = 0;
    virtual void setProgressValue(int value) = 0;
    // txtFunc's caption: the running function's name.
    virtual void setStatusText(const std::string& text) = 0;
    // Both controls are shown while the operation runs and hidden at its end.
    virtual void setProgressVisible(bool visible) = 0;
};

// The protocol every operation over records 'first'..'last' follows: Min 0 and Max last + 1 are set
// before Min and Value move to the first record (so a first record above the old Max is accepted),
// the status shows the running function, both controls are shown; after each record Value is that
// record; at the end both are hidden. A quiet run (or no panel) touches neither control.
class ProgressReport {
public:
    ProgressReport(ProgressPanel* panel, bool quiet) : panel_(quiet ? nullptr : panel) {}
    ~ProgressReport() { finish(); }
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    void start(int first, int last, const std::string& functionName) {
        if (!panel_) return;
        panel_->setProgressRange(0, last + 1);
        panel_->setProgressRange(first, last + 1);
        panel_->setProgressValue(first);
        panel_->setStatusText(functionName);
        panel_->setProgressVisible(true);
        started_ = true;
    }
    void step(int record) {
        if (panel_ && started_) panel_->setProgressValue(record);
    }
    void finish() {
        if (panel_ && started_) panel_->setProgressVisible(false);
        started_ = false;
    }

private:
    ProgressPanel* panel_;
    bool started_ = false;
};

} // namespace model
