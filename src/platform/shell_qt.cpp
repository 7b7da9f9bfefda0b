#include "platform/shell_qt.h"
#include "platform/visible_text.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <cstdio>

namespace platform {

namespace {

QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Without an interactive display (test runs on the offscreen platform) nothing is launched: a test
// that forgot to install a RecordingShell must not open a browser on the machine.
bool mayLaunch(const char* what, const std::string& target) {
    if (qApp && QGuiApplication::platformName() != QLatin1String("offscreen")) return true;
    // The target comes from outside (a table's hyperlink): shown as visible text, it stays one line.
    std::fprintf(stderr, "vexil: %s \"%s\" not started (no interactive display)\n", what,
                 platform::visibleText(target).c_str());
    return false;
}

QUrl urlFor(const QString& target) {
    if (target.isEmpty()) return {};
    if (QFileInfo::exists(target)) return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    QString slashed = QString(target).replace('\\', '/');
    if (QFileInfo::exists(slashed)) return QUrl::fromLocalFile(QFileInfo(slashed).absoluteFilePath());
    // A scheme has at least two letters, so a Windows drive ("C:") is not taken for one.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(target).hasMatch()) return QUrl(target, QUrl::TolerantMode);
    // A bare web address, as typed into hyperlink fields.
    if (target.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + target, QUrl::TolerantMode);
    return QUrl::fromLocalFile(QFileInfo(slashed).absoluteFilePath());
}

class QtShell : public Shell {
public:
    bool openDocument(const std::string& target) override {
        QUrl url = urlFor(qs(target));
        if (!url.isValid() || url.isEmpty()) return false;
        if (!mayLaunch("document", target)) return false;
        return QDesktopServices::openUrl(url);
    }

    bool openDocumentWatched(const std::string& target, EndedAtOnce endedAtOnce) override {
        error_.clear();
        const QUrl url = urlFor(qs(target));
        if (!url.isValid() || url.isEmpty()) return false;
        if (!mayLaunch("document", target)) return false;
        // The desktop's own opener tells how the browser fared by its exit code; without it the
        // request goes to Qt, which reports only the start.
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty()) return QDesktopServices::openUrl(url);
        return startWatchedProgram(
            opener.toStdString(), url.toString(QUrl::FullyEncoded).toStdString(),
            [target, endedAtOnce](const std::string& why) {
                if (endedAtOnce) endedAtOnce(target, why);
            },
            error_);
    }

    bool startProgram(const std::string& program, const std::string& argument) override {
        error_.clear();
        if (program.empty()) return false;
        if (!mayLaunch("program", program)) {
            error_ = "not started without an interactive display";
            return false;
        }
        return startDetachedProgram(program, argument, error_);
    }

    std::string lastError() const override { return error_; }

private:
    std::string error_;
};

} // namespace

Shell& qtShell() {
    static QtShell instance;
    return instance;
}

bool startDetachedProgram(const std::string& program, const std::string& argument, std::string& error) {
    QProcess process;
    process.setProgram(qs(program));
    QStringList args;
    if (!argument.empty()) args << qs(argument);
    process.setArguments(args);
    if (process.startDetached()) return true;
    error = process.errorString().toStdString();
    return false;
}

bool startWatchedProgram(const std::string& program, const std::string& argument,
                         std::function<void(const std::string& why)> onEndedAtOnce, std::string& error,
                         int withinMs) {
    // Without a parent and deleted only once it has ended: a process still running when this
    // program ends is left running, not killed with its QProcess.
    auto* process = new QProcess;
    process->setProgram(qs(program));
    process->setArguments({qs(argument)});
    // Its output goes where ours goes: a chatty browser never waits on a full pipe.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    QObject::connect(process, &QProcess::finished, process,
                     [process, clock, withinMs, onEndedAtOnce](int code, QProcess::ExitStatus status) {
                         const bool failed = status == QProcess::CrashExit || code != 0;
                         if (failed && clock.elapsed() <= withinMs && onEndedAtOnce)
                             onEndedAtOnce(status == QProcess::CrashExit
                                               ? std::string("it crashed")
                                               : "it ended with exit code " + std::to_string(code));
                         process->deleteLater();
                     });
    process->start();
    if (process->waitForStarted()) return true;
    error = process->errorString().toStdString();
    delete process;
    return false;
}

std::string documentUrl(const std::string& target) {
    return urlFor(qs(target)).toString(QUrl::FullyEncoded).toStdString();
}

} // namespace platform
