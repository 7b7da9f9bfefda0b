/*
 * Adapts three Qt widgets to the editor interfaces the grid routines drive, and turns the widgets'
 * Qt events into calls on a window's handlers. CellEditorWidgets makes the widgets hidden over a
 * client area and installs the window's event filter on them; that filter is expected to hand its
 * events to routeCellEditorEvent. Places arrive in twips and are converted to whole pixels. The
 * text box keeps file bytes beside the shown text, so that a value nobody edited comes back byte
 * for byte.
 */
#include "tables/cell_editors_qt.h"

#include "platform/controls/named_control.h"
#include "platform/controls/vb_keys.h"
#include "platform/text_codec.h"
#include "platform/vb_dates.h"
#include "view/screen_metrics.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace tables {

namespace {

// Rounds to the nearest pixel: at 15 twips per pixel, 1000 twips give 66.67 and so 67.
int pixelsX(long twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / view::screenMetrics().TwipsPerPixelX()));
}
int pixelsY(long twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / view::screenMetrics().TwipsPerPixelY()));
}

// Day 0 of the date serials.
const QDate SerialDayZero(1899, 12, 30);

} // namespace

// isHidden tells whether the editor itself was hidden; isVisible would also be false while the
// window around it is not shown.
bool TextEditorControl::visible() const {
    return !box_->isHidden();
}
void TextEditorControl::setVisible(bool visible) {
    box_->setVisible(visible);
}
void TextEditorControl::setFocus() {
    box_->setFocus(Qt::OtherFocusReason);
}
std::string TextEditorControl::text() const {
    const std::string typed = box_->text().toStdString();
    // Text left as it was shown keeps its bytes (a Windows-1252 value is not rewritten as UTF-8).
    return typed == shownText_ ? shownBytes_ : platform::fileBytesFromTypedText(typed);
}
// Both forms are kept for text() to compare: the byte E9 may be shown as é, and as long as the box
// still holds that shown text, text() returns E9. Typing a change and undoing it also brings back
// the original bytes.
void TextEditorControl::setText(const std::string& text) {
    shownBytes_ = text;
    shownText_ = platform::textFromFileBytes(text);
    box_->setText(QString::fromStdString(shownText_));
}
void TextEditorControl::setMaxLength(int length) {
    // A length of 0 or less sets no limit of its own; passed on to Qt, 0 would let nothing be
    // typed. 32767 is QLineEdit's own default.
    box_->setMaxLength(length > 0 ? length : 32767);
}
void TextEditorControl::setSelStart(int position) {
    box_->setCursorPosition(position);
}
void TextEditorControl::place(long left, long top, long width, long height) {
    box_->setGeometry(pixelsX(left), pixelsY(top), pixelsX(width), pixelsY(height));
}

bool ComboEditorControl::visible() const {
    return !box_->isHidden();
}
void ComboEditorControl::setVisible(bool visible) {
    box_->setVisible(visible);
}
void ComboEditorControl::setFocus() {
    box_->setFocus(Qt::OtherFocusReason);
}
int ComboEditorControl::listCount() const {
    return box_->count();
}
std::string ComboEditorControl::listText(int index) const {
    return box_->itemText(index).toStdString();
}
int ComboEditorControl::listIndex() const {
    return box_->currentIndex();
}
void ComboEditorControl::setListIndex(int index) {
    box_->setCurrentIndex(index);
}
std::string ComboEditorControl::text() const {
    return box_->currentText().toStdString();
}
// The height stays the widget's own; only the width follows the cell.
void ComboEditorControl::place(long left, long top, long width) {
    box_->move(pixelsX(left), pixelsY(top));
    box_->resize(pixelsX(width), box_->height());
}

DateEditorControl::DateEditorControl(QDateEdit* picker) : picker_(picker) {
    picker_->setDisplayFormat("dd/MM/yyyy");
}
bool DateEditorControl::visible() const {
    return !picker_->isHidden();
}
void DateEditorControl::setVisible(bool visible) {
    picker_->setVisible(visible);
}
void DateEditorControl::setFocus() {
    picker_->setFocus(Qt::OtherFocusReason);
}
double DateEditorControl::value() const {
    return static_cast<double>(SerialDayZero.daysTo(picker_->date()));
}
// Drops the time of day, as the picker holds whole days: 45292.75 becomes day 45292, which is 1
// January 2024, and value() then gives 45292.
void DateEditorControl::setValue(double serial) {
    picker_->setDate(SerialDayZero.addDays(static_cast<qint64>(std::floor(serial))));
}
void DateEditorControl::place(long left, long top, long width) {
    picker_->move(pixelsX(left), pixelsY(top));
    picker_->resize(pixelsX(width), picker_->height());
}

// Members are initialised in the order the struct declares them, so the widget pointers must stay
// declared before txt, cmb and dtp, which copy them. The client is the Qt parent and deletes the
// widgets; the adapters only point to them.
CellEditorWidgets::CellEditorWidgets(QWidget* client, QObject* filter)
    : tblTxt(platform::named(new QLineEdit(client), "tblTxt")),
      tblCmb(platform::named(new QComboBox(client), "tblCmb")),
      tblDtp(platform::named(new QDateEdit(client), "tblDtp")), txt(tblTxt), cmb(tblCmb), dtp(tblDtp) {
    tblCmb->addItems({"Y", "N"});
    tblDtp->setCalendarPopup(true);
    for (QWidget* editor :
         {static_cast<QWidget*>(tblTxt), static_cast<QWidget*>(tblCmb), static_cast<QWidget*>(tblDtp)}) {
        // Without the explicit hide, the editors would appear together with their parent window.
        // raise lifts an editor only above the siblings that exist by now, so the grid has to be
        // made first.
        editor->setVisible(false);
        editor->raise();
        editor->installEventFilter(filter);
    }
}

bool routeCellEditorEvent(const CellEditorWidgets& editors, CellEditorEvents& handlers, QObject* watched,
                          QEvent* event) {
    // The window's filter may watch other objects too; their events are left to it.
    if (watched != editors.tblTxt && watched != editors.tblCmb && watched != editors.tblDtp) return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = platform::vbKeyCode(key->key()), shift = platform::vbShiftMask(key->modifiers());
        if (watched == editors.tblTxt) {
            if (code != 0) handlers.tblTxt_KeyDown(code, shift);
            // Control codes up to 26, such as Backspace (8) and Enter (13), reach only KeyDown;
            // Esc (27) goes on to KeyPress. The handler gets ascii by reference, and setting it to
            // 0 keeps the character out of the box.
            int ascii = platform::vbKeyAscii(*key);
            if (ascii > 26) {
                handlers.tblTxt_KeyPress(ascii);
                if (ascii == 0) return true;
            }
            // An editor hidden by its key (Esc) takes no more of it.
            return !editors.tblTxt->isVisible();
        }
        if (watched == editors.tblCmb) {
            if (code != 0) handlers.tblCmb_KeyDown(code, shift);
            return !editors.tblCmb->isVisible();
        }
        if (code != 0) handlers.tblDtp_KeyDown(code, shift);
        return !editors.tblDtp->isVisible();
    }
    if (event->type() == QEvent::FocusOut) {
        // Switching to another window is no leaving of the editor.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Opening the combo's list or the calendar takes the focus with the popup reason; counted
        // as a leave, it would end the edit just as the user picks a value.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == editors.tblTxt) handlers.tblTxt_Validate();
            handlers.cellEditorLostFocus(watched);
        }
    }
    // The widget still has to handle the event itself: an untaken key edits it, and a loss of
    // focus updates its state.
    return false;
}

} // namespace tables
