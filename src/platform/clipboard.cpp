/*
 * Keeps the installed clipboard in one slot that all callers share, and implements the in-memory
 * clipboard that logs its use.
 */
#include "platform/clipboard.h"

#include "platform/service_slot.h"

namespace platform {

namespace {
ServiceSlot<Clipboard, NoClipboard> clipboardSlot;
} // namespace

Clipboard& clipboard() {
    return clipboardSlot.get();
}

Clipboard* setClipboard(Clipboard* service) {
    return clipboardSlot.install(service);
}

std::string RecordingClipboard::text() {
    ++reads;
    return content;
}

void RecordingClipboard::setText(const std::string& text) {
    // The log in written outlives clear(), which empties only content.
    content = text;
    written.push_back(text);
}

void RecordingClipboard::clear() {
    ++clears;
    content.clear();
}

} // namespace platform
