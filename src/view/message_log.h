#pragma once
// The message log: the main window's console text CommandBar, to which every part of the system
// appends what it did, refused or failed. Each message is followed by CR LF and the prompt " >>  ".
// The log trims itself: while it is shorter than 27000 characters the position before the last
// prompt is remembered (MapViewState.LogCutMark); once it grows past 49000 characters everything
// before that position is dropped. Lengths count characters (Unicode code points of the UTF-8
// text), not bytes.
//
// Also here: the drag-and-drop lock that windows put around modal actions and long functions, and
// the check marks of the two rectify menu items.
#include <cstddef>
#include <string>
#include <vector>

namespace view {

inline constexpr const char* LogPrompt = " >>  ";
inline constexpr long LogMarkBelow = 27000; // the cut mark moves while the log is shorter
inline constexpr long LogCutAbove = 49000;  // a longer log is cut at the mark

// What shows the log: the main window's text box. The log keeps the text; the view mirrors it.
class MessageLogView {
public:
    virtual ~MessageLogView() = default;
    // Appends text at the end.
    virtual void appendText(const std::string& text) = 0;
    // Removes the given leading part of the text (exactly the text's first characters).
    virtual void removeLeadingText(const std::string& leading) = 0;
    // Caret and view to the end of the text.
    virtual void moveCaretToEnd() = 0;
    virtual void beep() = 0;
};

// No view: the log keeps its text only (the fallback until the main window installs its text box).
class NoMessageLogView final : public MessageLogView {
public:
    void appendText(const std::string&) override {}
    void removeLeadingText(const std::string&) override {}
    void moveCaretToEnd() override {}
    void beep() override {}
};

// The log's text (UTF-8).
const std::string& MessageLogText();
// Its length in characters.
long MessageLogLength();
// Replaces the text, as the text box holds it at start-up (the cut mark is not touched).
void SetMessageLogText(const std::string& text);
// Installs the view (nullptr: none); returns the previous one (nullptr when there was none). Not owned.
MessageLogView* SetMessageLogView(MessageLogView* logView);
// Empties the text and detaches the view.
void ClearMessageLog();

// Appends one message (only while the map is drawn for the screen). Bytes that are not UTF-8 are
// read as Windows-1252; the message shows on one line, every control or invisible character of it
// shown (visibleText). A message beginning with " *** " (any case) is a notice and beeps.
void LogMessage(const std::string& message);
// One message of several lines, each shown as LogMessage shows a message, the line breaks the
// caller's own.
void LogMessageLines(const std::vector<std::string>& lines);
// The notices logged since the program started; a run of commands compares it before and after.
long LogNoticeCount();

// Drag-and-drop off (Lock) and on again (Unlock) on the main window, LayerList and EditPic; only
// while the map is drawn for the screen.
void LockLayerList();
void UnlockLayerList();

// The rectify menu checks for the active layer: image layers show their rectified flag, shape
// layers and empty slots neither.
void UpdateRectifyMenus(long layer);

} // namespace view
