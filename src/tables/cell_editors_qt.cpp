#include "tables/cell_editors_qt.h"

#include "platform/text_codec.h"
#include "platform/vb_dates.h"
#include "view/screen_metrics.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <cmath>

namespace tables {

namespace {

int pixelsX(long twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / view::screenMetrics().TwipsPerPixelX()));
}
int pixelsY(long twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / view::screenMetrics().TwipsPerPixelY()));
}

// Day 0 of the date serials.
const QDate SerialDayZero(1899, 12, 30);

} // namespace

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
void TextEditorControl::setText(const std::string& text) {
    shownBytes_ = text;
    shownText_ = platform::textFromFileBytes(text);
    box_->setText(QString::fromStdString(shownText_));
}
void TextEditorControl::setMaxLength(int length) {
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
void DateEditorControl::setValue(double serial) {
    picker_->setDate(SerialDayZero.addDays(static_cast<qint64>(std::floor(serial))));
}
void DateEditorControl::place(long left, long top, long width) {
    picker_->move(pixelsX(left), pixelsY(top));
    picker_->resize(pixelsX(width), picker_->height());
}

} // namespace tables
