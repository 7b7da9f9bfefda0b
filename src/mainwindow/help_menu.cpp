// The Help menu's handlers on the main window: the program's documents, opened by the desktop
// through the shell, and the About window.
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmMap.h"
#include "model/layer_table.h"
#include "platform/shell.h"
#include "view/message_log.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace mainwindow {

std::string HelpDocumentPath(const std::string& fileName) {
    // The documents lie in docs/ beside the program, or in the source tree the program was built in
    // (the build folder one or two levels below it).
    const QString program = QCoreApplication::applicationDirPath();
    const QString name = QString::fromStdString(fileName);
    for (const char* up : {".", "..", "../.."}) {
        const QFileInfo candidate(QDir(program).filePath(QString(up) + "/docs/" + name));
        if (candidate.isFile()) return QDir::cleanPath(candidate.absoluteFilePath()).toStdString();
    }
    return QDir::cleanPath(program + "/docs/" + name).toStdString();
}

void OpenHelpDocument(const std::string& fileName) {
    const std::string path = HelpDocumentPath(fileName);
    // A desktop without a browser opens nothing, and a browser may start and end at once: the log
    // says so and where the document is.
    auto canceled = [path] {
        view::LogMessage(" *** Open Help " + path + " has been canceled: no browser could be started *** ");
    };
    if (!platform::shell().openDocumentWatched(
            path, [canceled](const std::string&, const std::string&) { canceled(); }))
        canceled();
}

void frmMap::wireHelpMenu() {
    connect(mnuHelp, &QMenu::aboutToShow, this, [this] { mnuHelp_Click(); });
    wireCommand(menuItem("mnuHelpQuickStart"), [this] { openHelpDocument(HelpQuickStart); });
    wireCommand(menuItem("mnuHelpCommandLanguage"), [this] { openHelpDocument(HelpCommandLanguage); });
    wireCommand(menuItem("mnuHelpMouseAndKeys"), [this] { openHelpDocument(HelpMouseAndKeys); });
    wireCommand(menuItem("mnuAbout"), [this] { mnuAbout_Click(); });
}

void frmMap::mnuHelp_Click() {
    if (model::LayerCount > 0) EditPicSetFocus();
}

void frmMap::openHelpDocument(const char* fileName) {
    OpenHelpDocument(fileName);
    if (model::LayerCount > 0) EditPicSetFocus();
}

void frmMap::mnuAbout_Click() {
    QPointer<QWidget>& about = ToolWindowInstances["frmAbout"];
    if (!about) about = new frmAbout(this);
    about->show();
    about->raise();
    if (model::LayerCount > 0) EditPicSetFocus();
}

} // namespace mainwindow
