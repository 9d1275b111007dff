/*
 * Fetches one https address into memory, blocking the caller until the transfer succeeds, fails or
 * times out. DownloadToMemory checks the address, starts the request and runs a local event loop
 * in which Qt delivers progress and completion, so a QCoreApplication must exist. Progress passes
 * through the callback, which keeps the latest percentage in itself but adds its text to one list
 * shared by all callback objects. The result holds data only after a status of 200 at an https
 * address; otherwise it holds an error text.
 */
#include "update/Download.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

#include "update/AppWUStrings.h"

namespace kv::update {

namespace {

QStringList& CollectedLines() {
    // The list lives until the program ends, so the lines of successive downloads follow one
    // another, and a reference obtained from Lines() shows later additions too.
    static QStringList lines;
    return lines;
}

}  // namespace

void TDownloadCallback::OnStartBinding() {
    Position = 0;
    ProgressMax = 100;
}

void TDownloadCallback::OnProgress(int progress, int statusCode, const QString& statusText) {
    Position = progress;
    ProgressMax = 100;
    QStringList& lines = CollectedLines();
    lines << QString::asprintf("[ %d]:: %s - %d:%d", statusCode, qPrintable(statusText), progress, 100);
    lines << statusText;
    lines << QStringLiteral("%1%2:  100").arg(QLatin1String(text::kProgress)).arg(progress);
    lines << QLatin1String(text::kStatus) + statusText;
    lines << QString();
    const QString name = StatusName(statusCode);
    if (!name.isEmpty()) lines << name;
}

const QStringList& TDownloadCallback::Lines() { return CollectedLines(); }

QString TDownloadCallback::StatusName(int statusCode) {
    static const char* const names[] = {
        "BINDSTATUS_FINDINGRESOURCE",
        "BINDSTATUS_CONNECTING",
        "BINDSTATUS_REDIRECTING",
        "BINDSTATUS_BEGINDOWNLOADDATA",
        "BINDSTATUS_DOWNLOADINGDATA",
        "BINDSTATUS_ENDDOWNLOADDATA ",
        "BINDSTATUS_BEGINDOWNLOADCOMPONENTS",
        "BINDSTATUS_INSTALLINGCOMPONENTS",
        "BINDSTATUS_ENDDOWNLOADCOMPONENTS",
        "BINDSTATUS_USINGCACHEDCOPY",
        "BINDSTATUS_SENDINGREQUEST",
        "BINDSTATUS_CLASSIDAVAILABLE",
        "BINDSTATUS_MIMETYPEAVAILABLE",
        "BINDSTATUS_CACHEFILENAMEAVAILABLE",
    };
    // Codes start at 1 and the table at 0, so code 4 reads names[3]. Codes 0 and 15 give an empty
    // name, for which OnProgress adds no line; the upper bound must follow the table's length.
    if (statusCode < 1 || statusCode > 14) return {};
    return QLatin1String(names[statusCode - 1]);
}

bool IsHttpsAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    // QUrl stores the scheme in lower case, so "HTTPS" passes as well.
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

TDownloadResult DownloadToMemory(const QString& address, const QList<QSslCertificate>& extraCaCertificates,
                                 TDownloadCallback& callback) {
    if (!IsHttpsAddress(address)) return {std::nullopt, QLatin1String(text::kHttpsOnly) + address};
    callback.OnStartBinding();
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(address)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Without a limit a silent server would keep the loop below waiting; the timeout aborts the
    // reply, which then finishes with an error.
    request.setTransferTimeout(kTransferTimeoutMs);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!extraCaCertificates.isEmpty()) tls.addCaCertificates(extraCaCertificates);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);

    callback.OnProgress(0, TDownloadCallback::bsSendingRequest, address);
    QNetworkReply* reply = manager.get(request);
    bool begun = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
        if (!begun) {
            begun = true;
            callback.OnProgress(0, TDownloadCallback::bsBeginDownloadData, address);
        }
        // Qt reports -1 for an unknown total, which counts as 0 percent. Multiplying first keeps
        // the fraction: 300 of 1200 gives 25, whereas 300 / 1200 would be 0.
        const int percent = total > 0 ? static_cast<int>(received * 100 / total) : 0;
        callback.OnProgress(percent, TDownloadCallback::bsDownloadingData, address);
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would not signal again, and the loop would never quit.
    // User input is held back so that a click cannot start other work in the middle of this call.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);

    TDownloadResult result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
    } else if (!IsHttpsAddress(reply->url().toString())) {
        result.error = QLatin1String(text::kHttpsOnly) + reply->url().toString();
    } else if (status != 200) {
        result.error = QStringLiteral("HTTP %1").arg(status);
    } else {
        result.data = reply->readAll();
        callback.OnProgress(100, TDownloadCallback::bsEndDownloadData, address);
    }
    delete reply;
    return result;
}

}  // namespace kv::update
