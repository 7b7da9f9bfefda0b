/*
 * Mirrors the log text into a QPlainTextEdit. Appending and removing pass through the same
 * shownText conversion, so the stretch cut from the front has the length it had when it was added.
 */
#include "view/message_log_qt.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

namespace view {

namespace {
QString shownText(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).remove(QLatin1Char('\r'));
}
} // namespace

CommandBarLogView::CommandBarLogView(QPlainTextEdit* commandBar) : commandBar_(commandBar) {}

void CommandBarLogView::appendText(const std::string& text) {
    QTextCursor cursor(commandBar_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(shownText(text));
}

void CommandBarLogView::removeLeadingText(const std::string& leading) {
    // QTextCursor positions count UTF-16 units, as QString::size does, so neither bytes nor the
    // log's own character count would fit here. With the CR gone, "ab" plus CR LF takes 3
    // positions.
    const qsizetype count = shownText(leading).size();
    if (count <= 0) return;
    QTextCursor cursor(commandBar_->document());
    cursor.setPosition(0);
    cursor.setPosition(static_cast<int>(count), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void CommandBarLogView::moveCaretToEnd() {
    QTextCursor cursor = commandBar_->textCursor();
    cursor.movePosition(QTextCursor::End);
    commandBar_->setTextCursor(cursor);
    commandBar_->ensureCursorVisible();
}

void CommandBarLogView::beep() {
    if (beepHook)
        beepHook();
    else
        QApplication::beep();
}

} // namespace view
