/*
 * Event filter that cleans a line edit's text when it loses focus and calls onEnter_ when Return
 * or Enter is released on a watched control.
 */
#include "view/number_box_qt.h"

#include "model/number_services.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace view {

NumberBoxes::NumberBoxes(QObject* parent, std::function<void()> onEnter)
    : QObject(parent), onEnter_(std::move(onEnter)) {}

void NumberBoxes::watchBox(QLineEdit* box) {
    box->installEventFilter(this);
}

void NumberBoxes::watchEnter(QWidget* control) {
    control->installEventFilter(this);
}

bool NumberBoxes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // The cast, not the watch method used, decides what is cleaned: a control that is no
        // QLineEdit passes untouched.
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            box->setText(QString::fromStdString(model::KeepNumberChars(box->text().toStdString())));
    } else if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && onEnter_) {
            onEnter_();
            // Returning true keeps the release from the control itself; a focus loss still reaches
            // it below.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void setSelectedText(QLineEdit* box, const std::string& text) {
    box->setText(QString::fromStdString(text));
    box->selectAll();
}

} // namespace view
