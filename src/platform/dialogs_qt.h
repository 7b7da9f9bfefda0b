#pragma once
// The Qt implementation of the dialogs service: QMessageBox, QInputDialog, QFileDialog, QColorDialog
// and QFontDialog, each shown modal over the active window.
#include "platform/dialogs.h"

#include <QColor>
#include <QStringList>
#include <string>

class QCoreApplication;
class QObject;
class QFileDialog;
class QInputDialog;
class QMessageBox;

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

// Sets up a message box or an input box from a request. Their texts are shown as plain text: names
// and values from files and scripts appear as they are written, markup included. A message text of
// many lines is shown whole in a read-only box that scrolls ("messageText").
void prepareQtMessageBox(QMessageBox& box, const MessageBoxRequest& request);
void prepareQtInputDialog(QInputDialog& dlg, const InputBoxRequest& request);

// Makes every label of the application show its text as plain text (set when the label is polished,
// before it is first shown): labels show names, paths and values from files, which must never be
// read as markup. Installed once at start-up; the filter returned belongs to app (deleting it
// uninstalls it).
QObject* showEveryLabelAsPlainText(QCoreApplication& app);

// An RGB Long (red in the low byte, then green, then blue) and a QColor.
QColor qtColorFromRgbLong(long rgb);
long rgbLongFromQtColor(const QColor& color);

} // namespace platform
