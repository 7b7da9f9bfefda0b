#pragma once
// The clipboard as plain text: table cells go out as text and come back as text. Windows and
// engines reach it through clipboard(); the application installs the Qt implementation
// (clipboard_qt.h) at start-up, tests install a RecordingClipboard. Until one is installed the
// clipboard is empty and keeps nothing (NoClipboard).
//
// This header is free of Qt. Texts are UTF-8.
#include <string>
#include <vector>

namespace platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // The clipboard's text ("" when it holds none).
    virtual std::string text() = 0;
    // Replaces the clipboard's content with text.
    virtual void setText(const std::string& text) = 0;
    // Empties the clipboard.
    virtual void clear() = 0;
};

// The fallback: holds nothing.
class NoClipboard final : public Clipboard {
public:
    std::string text() override { return {}; }
    void setText(const std::string&) override {}
    void clear() override {}
};

// The installed clipboard (never null).
Clipboard& clipboard();
// Installs a clipboard (not owned; nullptr restores the fallback); returns the previous one.
Clipboard* setClipboard(Clipboard* service);

// A clipboard for tests: keeps the text in memory and counts what was asked of it.
class RecordingClipboard : public Clipboard {
public:
    std::string text() override;
    void setText(const std::string& text) override;
    void clear() override;

    std::string content;
    int reads = 0;
    int clears = 0;
    // Every text put on the clipboard, in order.
    std::vector<std::string> written;
};

// Installs a clipboard for the lifetime of the guard and restores the previous one.
class ScopedClipboard {
public:
    explicit ScopedClipboard(Clipboard& service) : previous_(setClipboard(&service)) {}
    ~ScopedClipboard() { setClipboard(previous_); }
    ScopedClipboard(const ScopedClipboard&) = delete;
    ScopedClipboard& operator=(const ScopedClipboard&) = delete;

private:
    Clipboard* previous_;
};

} // namespace platform
