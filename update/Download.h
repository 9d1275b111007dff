// One synchronous HTTPS download into memory, with the progress notes the
// update log keeps. Only https:// addresses are fetched; a redirect to a less
// safe address is refused; the certificate is checked against the system's
// authorities and any the caller adds.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kv::update {

// The progress notes of every download of this program run, in the update
// log's format; position and maximum of the download under way.
class TDownloadCallback {
public:
    // Status codes as the log names them (1 finding resource ... 14 cache file name available).
    enum : int {
        bsFindingResource = 1,
        bsConnecting = 2,
        bsBeginDownloadData = 4,
        bsDownloadingData = 5,
        bsEndDownloadData = 6,
        bsSendingRequest = 11
    };
    int ProgressMax = 100;
    int Position = 0;

    void OnStartBinding();
    void OnProgress(int progress, int statusCode, const QString& statusText);
    static const QStringList& Lines();
    static QString StatusName(int statusCode);  // empty outside 1..14
};

struct TDownloadResult {
    std::optional<QByteArray> data;  // nothing on failure
    QString error;
};

inline constexpr int kTransferTimeoutMs = 30000;

bool IsHttpsAddress(const QString& address);

// Blocks until the download has ended; user input waits meanwhile.
TDownloadResult DownloadToMemory(const QString& address, const QList<QSslCertificate>& extraCaCertificates,
                                 TDownloadCallback& callback);

}  // namespace kv::update
