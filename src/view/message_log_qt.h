#pragma once
// The log's view on the main window's text box CommandBar: appends each message, removes the part
// the log cuts, keeps the caret at the end and beeps for notices. Line ends show as the text box's
// own line breaks (the log's CR LF without the CR).
#include "view/message_log.h"

#include <functional>

class QPlainTextEdit;

namespace view {

class CommandBarLogView final : public MessageLogView {
public:
    // The text box is not owned and must outlive this view (or the view be uninstalled first).
    explicit CommandBarLogView(QPlainTextEdit* commandBar);

    void appendText(const std::string& text) override;
    void removeLeadingText(const std::string& leading) override;
    void moveCaretToEnd() override;
    void beep() override;

    // Replaces the system beep (tests count beeps).
    std::function<void()> beepHook;

private:
    QPlainTextEdit* commandBar_;
};

} // namespace view
