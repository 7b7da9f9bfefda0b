/*
 * Passes calls made through model::ProgressPanel on to a Qt progress bar and label; either control
 * may be null, and its part of a call is then skipped.
 */
#include "view/progress_panel_qt.h"

#include "platform/text_codec.h"

#include <QLabel>
#include <QProgressBar>
#include <QString>

namespace view {

void ProgressPanelControls::setProgressRange(int minimum, int maximum) {
    if (progBar_) progBar_->setRange(minimum, maximum);
}

void ProgressPanelControls::setProgressValue(int value) {
    if (progBar_) progBar_->setValue(value);
}

void ProgressPanelControls::setStatusText(const std::string& text) {
    // The bytes go through textFromFileBytes first because fromStdString reads its input as UTF-8.
    if (txtFunc_) txtFunc_->setText(QString::fromStdString(platform::textFromFileBytes(text)));
}

void ProgressPanelControls::setProgressVisible(bool visible) {
    if (progBar_) progBar_->setVisible(visible);
    if (txtFunc_) txtFunc_->setVisible(visible);
}

} // namespace view
