#pragma once
// The Qt implementation of the dialogs service: QMessageBox, QInputDialog, QFileDialog, QColorDialog
// and QFontDialog, each shown modal over the active window.
#include "platform/dialogs.h"

#include <QColor>
#include <QStringList>
#include <string>

class QFileDialog;

namespace platform {

// The one Qt dialogs service (installed at start-up).
Dialogs& qtDialogs();

// A common-dialog filter ("Layer files (*.shp)|*.shp|All files (*.*)|*.*") as Qt name filters. Qt
// reads the patterns from the parentheses of a name, so each entry becomes its description without
// its own parenthesised part, followed by the real patterns; "*.*" means every file, as on Windows.
QStringList qtNameFilters(const std::string& filter);

// Sets up a file dialog from a request: title, name filters with the chosen entry, initial folder,
// default suffix and the proposed file name (a name made of wildcards only chooses the files shown).
void prepareQtFileDialog(QFileDialog& dlg, const FileDialogRequest& request);

// An RGB Long (red in the low byte, then green, then blue) and a QColor.
QColor qtColorFromRgbLong(long rgb);
long rgbLongFromQtColor(const QColor& color);

} // namespace platform
