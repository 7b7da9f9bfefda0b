#include "view/message_log.h"

#include "platform/visible_text.h"

#include "model/layer_table.h"
#include "platform/service_slot.h"
#include "platform/text_codec.h"
#include "view/map_view_state.h"

namespace view {

namespace {

std::string logText;
long logLength = 0; // characters of logText
platform::ServiceSlot<MessageLogView, NoMessageLogView> logViewSlot;

MessageLogView& logView() {
    return logViewSlot.get();
}

long countCharacters(const std::string& utf8) {
    long n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Byte offset of character index chars (0-based) in UTF-8 text; the size when beyond the end.
std::size_t byteOffsetOfCharacter(const std::string& utf8, long chars) {
    long seen = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
        if (seen == chars) return i;
        ++seen;
    }
    return utf8.size();
}

} // namespace

const std::string& MessageLogText() {
    return logText;
}

long MessageLogLength() {
    return logLength;
}

void SetMessageLogText(const std::string& text) {
    const std::string old = logText;
    logText = platform::textFromFileBytes(text);
    logLength = countCharacters(logText);
    logView().removeLeadingText(old);
    logView().appendText(logText);
}

MessageLogView* SetMessageLogView(MessageLogView* view) {
    return logViewSlot.install(view);
}

namespace {
long noticeCount = 0;
} // namespace

void ClearMessageLog() {
    logText.clear();
    logLength = 0;
    logViewSlot.install(nullptr);
}

namespace {

// A line of the log shows at most this many bytes: a path or name of megabytes from a stranger's
// project is cut (at a character's start) with " ... ", so that showing it costs in proportion to what
// can be read, not to the text (a text view lays out a long line in more than linear time).
constexpr std::size_t LongestLogLine = 65536;

std::string shownLine(const std::string& message) {
    if (message.size() <= LongestLogLine) return message;
    std::size_t cut = LongestLogLine;
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80)
        --cut;
    // Plain dots: the text may be bytes of a table's code page, read as such after the cut.
    return message.substr(0, cut) + " ... (" + std::to_string(message.size() - cut) + " bytes more)";
}

// Every line passes the one escaping routine here, whatever it quotes from outside (a layer, project
// or command-file name, a path, a value): a line break in a name cannot forge a " *** " line, an ESC
// cannot reach the terminal of a batch, a bidirectional override cannot turn the line around.
std::string shownText(const std::string& line) {
    return platform::visibleText(platform::textFromFileBytes(shownLine(line)));
}
} // namespace

void LogMessage(const std::string& message) {
    LogMessageLines({message});
}

void LogMessageLines(const std::vector<std::string>& lines) {
    if (!OutputIsScreen() || lines.empty()) return;
    const std::string& message = lines.front();
    std::string added;
    for (const std::string& line : lines)
        added += shownText(line) + "\r\n";
    added += LogPrompt;
    logText += added;
    logLength += countCharacters(added);
    logView().appendText(added);

    long& mark = MapViewState.LogCutMark;
    if (logLength < LogMarkBelow) mark = logLength - 5; // before the prompt just written
    if (logLength > LogCutAbove) {
        const std::size_t cut = byteOffsetOfCharacter(logText, mark);
        const std::string dropped = logText.substr(0, cut);
        logText.erase(0, cut);
        logLength -= mark;
        logView().removeLeadingText(dropped);
    }
    logView().moveCaretToEnd();
    if (message.compare(0, 5, " *** ") == 0) {
        ++noticeCount;
        logView().beep();
    }
}

long LogNoticeCount() {
    return noticeCount;
}

void LockLayerList() {
    if (!OutputIsScreen()) return;
    MapViewState.DropEnabled = false;
    MainForm().SetDropMode(0);
}

void UnlockLayerList() {
    if (!OutputIsScreen()) return;
    MapViewState.DropEnabled = true;
    MainForm().SetDropMode(1);
}

void UpdateRectifyMenus(long layer) {
    if (!OutputIsScreen() || layer != model::ActiveLayer || !model::IsLayerSlot(layer)) return;
    const model::LayerRecord& rec = model::LayerTable[layer];
    if (rec.LoadState == model::LayerNotLoaded || rec.LoadState == model::LayerShapeLoaded) {
        MainForm().SetRectifyMenuChecks(false, false);
    } else if (rec.LoadState == model::LayerImageLoaded) {
        MainForm().SetRectifyMenuChecks(rec.Image.Rectified, !rec.Image.Rectified);
    }
}

} // namespace view
