/*
 * Fetches a document synchronously on top of Qt's asynchronous network classes. File addresses are
 * read directly; others start a request and run a local event loop that ends on completion,
 * timeout or an oversized body. The handlers share failure and body with the waiting code, and a
 * recorded failure takes precedence over the reply's own state.
 */
#include "platform/url_fetch_qt.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace platform {

namespace {

std::string text(const QString& s) {
    return s.toStdString();
}

std::string tooLarge(std::size_t maxBytes) {
    return "the document is larger than " + std::to_string(maxBytes) + " bytes";
}

UrlFetchResult fetchFile(const QUrl& url, const UrlFetchLimits& limits) {
    const QString path = url.toLocalFile();
    QFileInfo info(path);
    // isFile also refuses directories, which could not be read as a document.
    if (path.isEmpty() || !info.isFile()) return {false, {}, "file not found: " + text(path)};
    // Checking the size before opening spares reading a file that would be refused anyway.
    if (static_cast<std::size_t>(info.size()) > limits.maxBytes)
        return {false, {}, tooLarge(limits.maxBytes)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {false, {}, text(file.errorString())};
    // Read one byte past the cap, so a file that grew since it was measured is still refused.
    QByteArray bytes = file.read(static_cast<qint64>(limits.maxBytes) + 1);
    if (static_cast<std::size_t>(bytes.size()) > limits.maxBytes)
        return {false, {}, tooLarge(limits.maxBytes)};
    return {true, bytes.toStdString(), {}};
}

class QtUrlFetch : public UrlFetch {
public:
    UrlFetchResult fetch(const std::string& address, const UrlFetchLimits& limits) override {
        const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
        if (!url.isValid()) return {false, {}, "invalid address"};
        if (url.isLocalFile()) return fetchFile(url, limits);

        if (!manager_) manager_ = new QNetworkAccessManager();
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(5);
        QPointer<QNetworkReply> reply = manager_->get(request);

        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        std::string failure;
        QByteArray body;
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            failure = "no answer within " + std::to_string(limits.timeoutMs / 1000) + " s";
            loop.quit();
        });
        // Collects the body as it arrives, so an oversized answer is stopped early instead of
        // being held in memory to its end.
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            body += reply->readAll();
            if (static_cast<std::size_t>(body.size()) > limits.maxBytes) {
                failure = tooLarge(limits.maxBytes);
                loop.quit();
            }
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&] { loop.quit(); });
        timer.start(limits.timeoutMs);
        // With a reply already finished, the loop might wait for a signal that has passed, until
        // the timer ended it. User input is held back meanwhile, so a click cannot start another
        // action inside this blocking call.
        if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
        timer.stop();

        UrlFetchResult result;
        if (!failure.empty()) {
            result = {false, {}, failure};
        } else if (reply->error() != QNetworkReply::NoError) {
            result = {false, {}, text(reply->errorString())};
        } else {
            // Takes what arrived after the last readyRead. These bytes have not been measured yet,
            // hence the second check of the cap.
            body += reply->readAll();
            if (static_cast<std::size_t>(body.size()) > limits.maxBytes)
                result = {false, {}, tooLarge(limits.maxBytes)};
            else
                result = {true, body.toStdString(), {}};
        }
        // The handlers refer to local variables of this call, and abort can emit finished, so they
        // are disconnected first. deleteLater leaves the deletion to the event loop, as Qt advises
        // for replies.
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
        return result;
    }

private:
    QNetworkAccessManager* manager_ = nullptr; // made on first use, on the thread that fetches
};

} // namespace

UrlFetch& qtUrlFetch() {
    static QtUrlFetch instance;
    return instance;
}

} // namespace platform
