/*
 * Answers dialogs from a queue so that a test runs without a modal window. Each dialog method
 * records its request in calls_ first and then asks next() for the reply, because next() takes the
 * title for its error texts from the newest call. Replies are consumed strictly in order and must
 * match the kind of dialog that asks. A question without a fitting reply becomes a cancelled or
 * dismissed result plus an entry in errors_, which expectAllAnswered() reports together with the
 * replies left over.
 */
#include "platform/scripted_dialogs.h"

#include <utility>

namespace platform {

namespace {

// Tells whether a scripted answer could have been pressed on the box: Ok on a YesNo box gives
// false. The return after the switch covers a value outside the enumerators.
bool boxHasButton(MessageButtons buttons, MessageResult result) {
    switch (buttons) {
    case MessageButtons::Ok:
        return result == MessageResult::Ok;
    case MessageButtons::YesNo:
        return result == MessageResult::Yes || result == MessageResult::No;
    case MessageButtons::YesNoCancel:
        return result == MessageResult::Yes || result == MessageResult::No || result == MessageResult::Cancel;
    }
    return false;
}

} // namespace

const char* dialogKindName(DialogKind kind) {
    switch (kind) {
    case DialogKind::MessageBox:
        return "message box";
    case DialogKind::InputBox:
        return "input box";
    case DialogKind::OpenFile:
        return "open file dialog";
    case DialogKind::SaveFile:
        return "save file dialog";
    case DialogKind::Color:
        return "colour dialog";
    case DialogKind::Font:
        return "font dialog";
    }
    return "dialog";
}

DialogReply DialogReply::button(MessageResult result) {
    DialogReply r;
    r.kind = DialogKind::MessageBox;
    r.pressed = result;
    return r;
}

DialogReply DialogReply::text(std::string typed) {
    DialogReply r;
    r.kind = DialogKind::InputBox;
    r.typedText = std::move(typed);
    return r;
}

DialogReply DialogReply::openFiles(std::vector<std::string> paths, int filterIndex) {
    DialogReply r;
    r.kind = DialogKind::OpenFile;
    r.fileNames = std::move(paths);
    r.filterIndex = filterIndex;
    return r;
}

DialogReply DialogReply::saveFile(std::string path, int filterIndex) {
    DialogReply r;
    r.kind = DialogKind::SaveFile;
    // One entry, which is the count fileResult accepts with or without multiSelect.
    r.fileNames = {std::move(path)};
    r.filterIndex = filterIndex;
    return r;
}

DialogReply DialogReply::color(long rgb) {
    DialogReply r;
    r.kind = DialogKind::Color;
    r.rgb = rgb;
    return r;
}

DialogReply DialogReply::font(FontChoice chosen) {
    DialogReply r;
    r.kind = DialogKind::Font;
    r.chosenFont = std::move(chosen);
    return r;
}

// The kind still matters: next() compares it before the caller looks at cancel, so a cancel meant
// for another dialog is noted as an error.
DialogReply DialogReply::cancelled(DialogKind kind) {
    DialogReply r;
    r.kind = kind;
    r.cancel = true;
    return r;
}

// With no errors and two font replies left, the report reads "2 scripted replies never asked for
// (next: font dialog)". Nothing is consumed, so repeated calls give the same text.
std::string ScriptedDialogs::expectAllAnswered() const {
    std::string report;
    for (const auto& e : errors_)
        report += e + "\n";
    if (!replies_.empty())
        report += std::to_string(replies_.size()) + " scripted repl" + (replies_.size() == 1 ? "y" : "ies") +
                  " never asked for (next: " + dialogKindName(replies_.front().kind) + ")\n";
    return report;
}

void ScriptedDialogs::clear() {
    replies_.clear();
    calls_.clear();
    errors_.clear();
}

// Requires a call already recorded, since calls_.back() on an empty vector is undefined.
DialogReply ScriptedDialogs::next(DialogKind kind) {
    const std::string asked = std::string(dialogKindName(kind)) + " \"" + calls_.back().title + "\"";
    if (replies_.empty()) {
        errors_.push_back("no scripted reply for the " + asked);
        return DialogReply::cancelled(kind);
    }
    DialogReply r = std::move(replies_.front());
    // The reply is removed before its kind is checked, so a mismatched one is used up and the next
    // question sees the one after it.
    replies_.pop_front();
    if (r.kind != kind) {
        errors_.push_back("the " + asked + " got a reply for a " + dialogKindName(r.kind));
        return DialogReply::cancelled(kind);
    }
    return r;
}

MessageResult ScriptedDialogs::messageBox(const MessageBoxRequest& request) {
    DialogCall call;
    call.kind = DialogKind::MessageBox;
    call.title = request.title;
    call.text = request.text;
    call.buttons = request.buttons;
    call.icon = request.icon;
    // The call is moved away here, so the code below reads request instead.
    calls_.push_back(std::move(call));
    DialogReply r = next(DialogKind::MessageBox);
    if (r.cancel) return dismissedAnswer(request.buttons);
    if (!boxHasButton(request.buttons, r.pressed)) {
        errors_.push_back("the message box \"" + request.title + "\" has no button for the scripted answer");
        return dismissedAnswer(request.buttons);
    }
    return r.pressed;
}

InputBoxResult ScriptedDialogs::inputBox(const InputBoxRequest& request) {
    DialogCall call;
    call.kind = DialogKind::InputBox;
    call.title = request.title;
    call.text = request.prompt;
    call.defaultText = request.defaultText;
    calls_.push_back(std::move(call));
    DialogReply r = next(DialogKind::InputBox);
    if (r.cancel) return {};
    // An empty typed text still counts as an answer and stays distinct from a cancel.
    return {true, r.typedText};
}

FileDialogResult ScriptedDialogs::fileResult(DialogKind kind, const FileDialogRequest& request) {
    DialogCall call;
    call.kind = kind;
    call.title = request.title;
    call.file = request;
    calls_.push_back(std::move(call));
    DialogReply r = next(kind);
    FileDialogResult result;
    // Set before the checks so that a cancelled or rejected reply still returns the filter the
    // request came with.
    result.filterIndex = request.filterIndex;
    if (r.cancel) return result;
    // At least one file is needed, and more than one only where the request allows multiSelect:
    // two names for a single-selection dialog add an error ending in "got 2 files", and accepted
    // is not set.
    if (r.fileNames.empty() || (r.fileNames.size() > 1 && !request.multiSelect)) {
        errors_.push_back(std::string("the ") + dialogKindName(kind) + " \"" + request.title + "\" got " +
                          std::to_string(r.fileNames.size()) + " files");
        return result;
    }
    result.accepted = true;
    result.fileNames = r.fileNames;
    if (r.filterIndex > 0) result.filterIndex = r.filterIndex;
    return result;
}

FileDialogResult ScriptedDialogs::openFile(const FileDialogRequest& request) {
    return fileResult(DialogKind::OpenFile, request);
}

FileDialogResult ScriptedDialogs::saveFile(const FileDialogRequest& request) {
    return fileResult(DialogKind::SaveFile, request);
}

ColorDialogResult ScriptedDialogs::chooseColor(const ColorDialogRequest& request) {
    DialogCall call;
    call.kind = DialogKind::Color;
    call.title = request.title;
    call.color = request.color;
    calls_.push_back(std::move(call));
    DialogReply r = next(DialogKind::Color);
    // A cancelled dialog hands back the requested colour beside false, so the caller's value
    // survives.
    if (r.cancel) return {false, request.color};
    return {true, r.rgb};
}

FontDialogResult ScriptedDialogs::chooseFont(const FontChoice& initial, const std::string& title) {
    DialogCall call;
    call.kind = DialogKind::Font;
    call.title = title;
    call.font = initial;
    calls_.push_back(std::move(call));
    DialogReply r = next(DialogKind::Font);
    if (r.cancel) return {false, initial};
    return {true, r.chosenFont};
}

} // namespace platform
