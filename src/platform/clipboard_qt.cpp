/*
 * Passes clipboard calls on to Qt's system clipboard, converting between UTF-8 strings and
 * QString.
 */
#include "platform/clipboard_qt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace platform {

namespace {

class QtClipboard final : public Clipboard {
public:
    std::string text() override {
        // The board is fetched on each call and checked for null; without one, reading gives an
        // empty string and writing does nothing.
        QClipboard* board = QGuiApplication::clipboard();
        return board ? board->text(QClipboard::Clipboard).toStdString() : std::string();
    }
    void setText(const std::string& text) override {
        if (QClipboard* board = QGuiApplication::clipboard())
            board->setText(QString::fromStdString(text), QClipboard::Clipboard);
    }
    void clear() override {
        if (QClipboard* board = QGuiApplication::clipboard()) board->clear(QClipboard::Clipboard);
    }
};

} // namespace

Clipboard& qtClipboard() {
    // Built on the first call and shared by all later ones.
    static QtClipboard service;
    return service;
}

} // namespace platform
