#include "mainwindow/command_language_batch.h"

#include "platform/dialogs.h"
#include "platform/vb_runtime.h"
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
    // Raised only by beep(), so a message that makes no beep is written out but leaves the exit
    // status alone.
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
        // Only a tail at the very end is cut: "Done", CR LF and the prompt become "Done", while a
        // text without that tail stays whole.
        if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
            text.erase(text.size() - tail.size());
        // Erasing one character drops the CR and keeps the LF, so the search can go on from the
        // same index.
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
            text.erase(at, 1);
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }

    // The view that was replaced, not owned; null when the log had none, hence the test before
    // each forwarded call.
    view::MessageLogView* behind_ = nullptr;
};

BatchLogView batchView;
bool batchLogOn = false;

// A question's text on one line: line ends as blanks, the padding blanks trimmed.
std::string oneLine(std::string text) {
    // CR and LF each become a blank, so a CR LF inside the text leaves two.
    for (char& ch : text)
        if (ch == '\r' || ch == '\n') ch = ' ';
    return platform::TrimBlanks(text);
}

const char* answerName(platform::MessageResult answer) {
    switch (answer) {
    case platform::MessageResult::Ok:
        return "OK";
    case platform::MessageResult::Yes:
        return "Yes";
    case platform::MessageResult::No:
        return "No";
    case platform::MessageResult::Cancel:
        break;
    }
    return "Cancel";
}

void logUnasked(const std::string& answer, const std::string& title, const std::string& text) {
    std::string what = oneLine(title);
    // Title "Save" with text "Replace?" gives "Save: Replace?"; without a title the colon goes
    // too.
    if (!text.empty()) what += (what.empty() ? "" : ": ") + oneLine(text);
    view::LogMessage(" *** Question in a batch run answered " + answer + ": " + what + " *** ");
}

class BatchDialogs final : public platform::DismissedDialogs {
public:
    platform::MessageResult messageBox(const platform::MessageBoxRequest& request) override {
        // One value is both logged and returned, so the notice cannot differ from what the caller
        // receives.
        const platform::MessageResult answer = platform::dismissedAnswer(request.buttons);
        logUnasked(answerName(answer), request.title, request.text);
        return answer;
    }
    platform::InputBoxResult inputBox(const platform::InputBoxRequest& request) override {
        logUnasked("Cancel", request.title, request.prompt);
        return DismissedDialogs::inputBox(request);
    }
    platform::FileDialogResult openFile(const platform::FileDialogRequest& request) override {
        logUnasked("Cancel", request.title, "");
        return DismissedDialogs::openFile(request);
    }
    platform::FileDialogResult saveFile(const platform::FileDialogRequest& request) override {
        logUnasked("Cancel", request.title, "");
        return DismissedDialogs::saveFile(request);
    }
    platform::ColorDialogResult chooseColor(const platform::ColorDialogRequest& request) override {
        logUnasked("Cancel", request.title.empty() ? "Colour" : request.title, "");
        return DismissedDialogs::chooseColor(request);
    }
    platform::FontDialogResult chooseFont(const platform::FontChoice& initial,
                                          const std::string& title) override {
        logUnasked("Cancel", title.empty() ? "Font" : title, "");
        return DismissedDialogs::chooseFont(initial, title);
    }
    using Dialogs::messageBox;
};

BatchDialogs batchDialogs;
bool batchQuestionsOn = false;
platform::Dialogs* dialogsBehind = nullptr;

} // namespace

void StartBatchLog() {
    // Attaching twice would make the view its own behind_, and appendText would then call itself
    // without end.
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
    // Stopping the log leaves the count in place, so it can still be read after StopBatchLog; only
    // the next start clears it.
    return batchView.notices;
}

int BatchExitStatus() {
    return batchView.notices == 0 ? 0 : 1;
}

void StartBatchQuestions() {
    // A second start would store batchDialogs as its own predecessor, and the real dialogs could
    // not be restored.
    if (batchQuestionsOn) return;
    dialogsBehind = platform::setDialogs(&batchDialogs);
    batchQuestionsOn = true;
}

void StopBatchQuestions() {
    if (!batchQuestionsOn) return;
    platform::setDialogs(dialogsBehind);
    dialogsBehind = nullptr;
    batchQuestionsOn = false;
}

} // namespace mainwindow
