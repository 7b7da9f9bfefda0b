#pragma once

// Windows build their controls in code; every control carries its designer name as its objectName so that
// tests, scripts and the state save can find it. These helpers are shared by all of them.

#include <QLabel>
#include <QLineEdit>
#include <QString>

#include <string>

namespace platform {

// Gives a freshly made control its name and hands it back, so it can be named where it is created.
template <typename W> W* named(W* widget, const QString& objectName) {
    widget->setObjectName(objectName);
    return widget;
}

// A label with its caption and name, made where it is placed in a layout.
inline QLabel* label(const QString& caption, const QString& objectName, QWidget* parent) {
    return named(new QLabel(caption, parent), objectName);
}

// The box's text without leading and trailing blanks, as the engines take it.
inline std::string trimmedText(const QLineEdit* box) {
    return box->text().trimmed().toStdString();
}

} // namespace platform
