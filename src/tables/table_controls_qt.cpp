/*
 * Forwards the count routines' control calls to Qt widgets it does not own, fitting long values to
 * Qt's int.
 */
#include "tables/table_controls_qt.h"

#include <QLineEdit>
#include <QSlider>
#include <algorithm>
#include <climits>

namespace tables {

void SliderScroller::setEnabled(bool enabled) {
    slider_->setEnabled(enabled);
}
void SliderScroller::setVisible(bool visible) {
    slider_->setVisible(visible);
}
void SliderScroller::setMax(long max) {
    // The minimum is taken before the cast: where long has 64 bits, 3000000000 becomes INT_MAX
    // instead of wrapping.
    slider_->setMaximum(static_cast<int>(std::min<long>(max, INT_MAX)));
}
void SliderScroller::setTickFrequency(long step) {
    slider_->setTickInterval(static_cast<int>(std::min<long>(step, INT_MAX)));
}

void WidgetShown::setVisible(bool visible) {
    widget_->setVisible(visible);
}

void LineEditCaption::setText(const std::string& text) {
    box_->setText(QString::fromStdString(text));
}

} // namespace tables
