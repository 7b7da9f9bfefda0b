#include "mainwindow/command_language_batch.h"

#include "view/message_log.h"

#include <cstdio>

namespace mainwindow {

namespace {

// Stands in front of the log's view: passes everything on, and writes each appended message to
// standard error without the log's line end and prompt.
class BatchLogView final : public view::MessageLogView {
public:
    void attach() { behind_ = view::SetMessageLogView(this); }
    void detach() {
        view::SetMessageLogView(behind_);
        behind_ = nullptr;
    }
    long notices = 0;

    void appendText(const std::string& text) override {
        writeLine(text);
        if (behind_) behind_->appendText(text);
    }
    void removeLeadingText(const std::string& leading) override {
        if (behind_) behind_->removeLeadingText(leading);
    }
    void moveCaretToEnd() override {
        if (behind_) behind_->moveCaretToEnd();
    }
    // The log beeps for every notice: that is the one sign of a failure all parts share.
    void beep() override {
        ++notices;
        if (behind_) behind_->beep();
    }

private:
    static void writeLine(std::string text) {
        const std::string tail = std::string("\r\n") + view::LogPrompt;
        if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
            text.erase(text.size() - tail.size());
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
            text.erase(at, 1);
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }

    view::MessageLogView* behind_ = nullptr;
};

BatchLogView batchView;
bool batchLogOn = false;

} // namespace

void StartBatchLog() {
    if (batchLogOn) StopBatchLog();
    batchView.notices = 0;
    batchView.attach();
    batchLogOn = true;
}

void StopBatchLog() {
    if (!batchLogOn) return;
    batchView.detach();
    batchLogOn = false;
}

long BatchNoticeCount() {
    return batchView.notices;
}

int BatchExitStatus() {
    return batchView.notices == 0 ? 0 : 1;
}

} // namespace mainwindow
