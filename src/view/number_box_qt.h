#pragma once
// The number boxes of the tool windows: when a box loses the focus its text keeps only the
// number characters of the locale (KeepNumberChars; "0" when nothing is left), and releasing Enter
// in it (or in another watched control) runs the window's main button.
#include <QObject>

#include <functional>

class QLineEdit;
class QWidget;

namespace view {

class NumberBoxes : public QObject {
    Q_OBJECT
public:
    NumberBoxes(QObject* parent, std::function<void()> onEnter);
    // A box cleaned on focus loss that also runs onEnter.
    void watchBox(QLineEdit* box);
    // A control whose Enter runs onEnter.
    void watchEnter(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onEnter_;
};

// Sets the text and selects all of it, so that typing replaces it.
void setSelectedText(QLineEdit* box, const std::string& text);

} // namespace view
