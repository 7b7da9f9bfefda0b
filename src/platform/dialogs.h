#pragma once
// The one way the program asks the user something: message boxes, the input box, the open and save
// file dialogs, the colour dialog and the font dialog. Windows and model code ask through the
// installed Dialogs service; the application installs the Qt implementation (dialogs_qt.h) at
// start-up, tests install a ScriptedDialogs that answers from a queue of replies and records every
// question. Until one is installed every dialog is dismissed at once (DismissedDialogs).
//
// This header is free of Qt so that Qt-free code can ask questions too. Texts are UTF-8.
#include <string>
#include <vector>

namespace platform {

enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Question, Warning, Critical };
// The button that closed a message box. Closing a box without a Cancel button by Escape or the
// window's close box answers No for Yes/No and Ok for an OK box.
enum class MessageResult { Ok, Yes, No, Cancel };

struct MessageBoxRequest {
    std::string text;
    std::string title; // empty: the application's name
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
};

struct InputBoxRequest {
    std::string prompt;
    std::string title; // empty: the application's name
    std::string defaultText;
};

struct InputBoxResult {
    bool accepted = false;
    std::string text; // empty when cancelled
};

// The settings of an open or save dialog, in the terms of the common file dialog: the filter is
// "description|pattern|description|pattern…" (a pattern may hold several globs separated by ";"),
// filterIndex counts its entries from 1.
struct FileDialogRequest {
    std::string title;
    std::string filter;
    int filterIndex = 1;
    std::string initialFolder;
    std::string fileName;        // proposed name; a pattern such as "*.shp" only sets the shown files
    std::string defaultExt;      // added to a typed name without extension (save dialog)
    bool multiSelect = false;    // open dialog: several files may be chosen
    bool fileMustExist = true;   // open dialog
    bool overwritePrompt = true; // save dialog: ask before replacing an existing file
};

struct FileDialogResult {
    bool accepted = false;
    std::vector<std::string> fileNames; // full paths; one entry unless multiSelect
    int filterIndex = 1;                // the filter entry in use when the dialog closed
    // The first chosen path, or empty when cancelled.
    std::string fileName() const { return fileNames.empty() ? std::string() : fileNames.front(); }
};

// The chosen files in the form of the common dialog's file name: one full path, or (several files
// of one folder) the folder followed by each file name, separated by NUL characters. SplitToList
// turns it back into full paths.
std::string commonDialogFileName(const std::vector<std::string>& fileNames);

struct ColorDialogRequest {
    long color = 0; // initial colour as an RGB Long (red in the low byte)
    std::string title;
};

struct ColorDialogResult {
    bool accepted = false;
    long color = 0; // the initial colour when cancelled
};

struct FontChoice {
    std::string name;
    double size = 8.25; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    bool operator==(const FontChoice&) const = default;
};

struct FontDialogResult {
    bool accepted = false;
    FontChoice font; // the initial font when cancelled
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MessageResult messageBox(const MessageBoxRequest& request) = 0;
    virtual InputBoxResult inputBox(const InputBoxRequest& request) = 0;
    virtual FileDialogResult openFile(const FileDialogRequest& request) = 0;
    virtual FileDialogResult saveFile(const FileDialogRequest& request) = 0;
    virtual ColorDialogResult chooseColor(const ColorDialogRequest& request) = 0;
    virtual FontDialogResult chooseFont(const FontChoice& initial, const std::string& title = {}) = 0;

    // Shorthand for the common message box.
    MessageResult messageBox(const std::string& text, const std::string& title,
                             MessageButtons buttons = MessageButtons::Ok,
                             MessageIcon icon = MessageIcon::None) {
        return messageBox(MessageBoxRequest{text, title, buttons, icon});
    }
};

// The answer of a box closed without choosing: Cancel where there is one, else the safe answer (Ok
// for an OK box, No for Yes/No).
MessageResult dismissedAnswer(MessageButtons buttons);

// Every dialog closed without a choice: the dismissed answer of a box, an input box and file
// dialogs cancelled, the colour and font dialogs giving back their initial choice. The fallback of
// dialogs() where nobody can answer (no display, nothing installed).
class DismissedDialogs : public Dialogs {
public:
    MessageResult messageBox(const MessageBoxRequest& request) override;
    InputBoxResult inputBox(const InputBoxRequest& request) override;
    FileDialogResult openFile(const FileDialogRequest& request) override;
    FileDialogResult saveFile(const FileDialogRequest& request) override;
    ColorDialogResult chooseColor(const ColorDialogRequest& request) override;
    FontDialogResult chooseFont(const FontChoice& initial, const std::string& title = {}) override;
    using Dialogs::messageBox;
};

// The installed dialogs service (never null: DismissedDialogs until one is installed).
Dialogs& dialogs();
// Installs a service (not owned; nullptr restores the fallback); returns the previously installed
// one (nullptr when the fallback was in place).
Dialogs* setDialogs(Dialogs* service);

} // namespace platform
