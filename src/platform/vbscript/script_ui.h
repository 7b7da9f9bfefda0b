#pragma once
// The message and input boxes a script may show (MsgBox, InputBox) when the host allows UI. The
// host supplies an implementation; the engine itself shows nothing.
#include <string>

namespace platform::vbscript {

class ScriptUi {
public:
    virtual ~ScriptUi() = default;
    // Shows a message box; returns the button pressed (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore,
    // 6 Yes, 7 No). `buttons` is MsgBox's second argument (vbYesNo + vbQuestion, ...).
    virtual int msgBox(const std::string& prompt, int buttons, const std::string& title) = 0;
    // Shows an input box; returns false when the user cancelled.
    virtual bool inputBox(const std::string& prompt, const std::string& title, const std::string& defaultText,
                          std::string& answer) = 0;
};

} // namespace platform::vbscript
