#pragma once
// The Qt implementation of the dialogs service: QMessageBox, QInputDialog, QFileDialog, QColorDialog
// and QFontDialog, each shown modal over the active window.
#include "platform/dialogs.h"

#include <QStringList>
#include <string>

namespace platform {

// The one Qt dialogs service (the default of dialogs()).
Dialogs& qtDialogs();

// A common-dialog filter ("Layer files (*.shp)|*.shp|All files (*.*)|*.*") as Qt name filters. Qt
// reads the patterns from the parentheses of a name, so each entry becomes its description without
// its own parenthesised part, followed by the real patterns; "*.*" means every file, as on Windows.
QStringList qtNameFilters(const std::string& filter);

} // namespace platform
