#pragma once
// A dialog that closes hands the front back to the window that opened it: a chooser opened from a
// layer's properties leaves that window in front, not the map. Only a dialog the main window
// opened (or one without an opener) brings the main window forward with the map's focus.
class QWidget;

namespace view {

void ReturnToOpener(QWidget& dialog);

} // namespace view
