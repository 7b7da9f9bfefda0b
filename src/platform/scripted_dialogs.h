#pragma once
// Dialogs for tests: every question is recorded, and each is answered by the next reply of a queue
// that the test fills beforehand. A cancelled dialog is a reply too. A question that finds the queue
// empty, or a reply of the wrong kind, is answered as cancelled and noted in errors(), so a test
// checks errors() (or expectAllAnswered()) instead of hanging on a modal dialog.
//
//     platform::ScriptedDialogs script;
//     platform::ScopedDialogs installed(script);
//     script.reply(platform::DialogReply::button(platform::MessageResult::Yes));
//     … code under test …
//     EXPECT_EQ(script.calls().at(0).title, "Terminate Message Box ");
#include "platform/dialogs.h"

#include <deque>
#include <string>
#include <vector>

namespace platform {

enum class DialogKind { MessageBox, InputBox, OpenFile, SaveFile, Color, Font };

// One scripted answer.
struct DialogReply {
    DialogKind kind = DialogKind::MessageBox;
    bool cancel = false;
    MessageResult pressed = MessageResult::Ok;
    std::string typedText;              // input box
    std::vector<std::string> fileNames; // file dialogs
    int filterIndex = 0;                // file dialogs; 0 keeps the request's index
    long rgb = 0;
    FontChoice chosenFont;

    static DialogReply button(MessageResult result);
    static DialogReply text(std::string typed);
    static DialogReply openFiles(std::vector<std::string> paths, int filterIndex = 0);
    static DialogReply saveFile(std::string path, int filterIndex = 0);
    static DialogReply color(long rgb);
    static DialogReply font(FontChoice chosen);
    // The user cancelled the dialog of that kind (for a message box: pressed Cancel or Escape).
    static DialogReply cancelled(DialogKind kind);
};

// One recorded question: the kind and the request that came with it (fields of other kinds empty).
struct DialogCall {
    DialogKind kind = DialogKind::MessageBox;
    std::string title;
    std::string text; // message box text or input box prompt
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    std::string defaultText;
    FileDialogRequest file;
    long color = 0;
    FontChoice font;
};

class ScriptedDialogs : public Dialogs {
public:
    void reply(DialogReply r) { replies_.push_back(std::move(r)); }
    const std::vector<DialogCall>& calls() const { return calls_; }
    const std::vector<std::string>& errors() const { return errors_; }
    std::size_t pendingReplies() const { return replies_.size(); }
    // Empty when every question found its reply and every reply was used; else what went wrong.
    std::string expectAllAnswered() const;
    void clear();

    MessageResult messageBox(const MessageBoxRequest& request) override;
    InputBoxResult inputBox(const InputBoxRequest& request) override;
    FileDialogResult openFile(const FileDialogRequest& request) override;
    FileDialogResult saveFile(const FileDialogRequest& request) override;
    ColorDialogResult chooseColor(const ColorDialogRequest& request) override;
    FontDialogResult chooseFont(const FontChoice& initial, const std::string& title = {}) override;
    using Dialogs::messageBox;

private:
    // The next reply for a question of that kind; a cancel reply when none fits (noted in errors_).
    DialogReply next(DialogKind kind);
    FileDialogResult fileResult(DialogKind kind, const FileDialogRequest& request);

    std::deque<DialogReply> replies_;
    std::vector<DialogCall> calls_;
    std::vector<std::string> errors_;
};

// Installs a dialogs service for the lifetime of the guard and restores the previous one.
class ScopedDialogs {
public:
    explicit ScopedDialogs(Dialogs& service) : previous_(setDialogs(&service)) {}
    ~ScopedDialogs() { setDialogs(previous_); }
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

private:
    Dialogs* previous_;
};

const char* dialogKindName(DialogKind kind);

} // namespace platform
