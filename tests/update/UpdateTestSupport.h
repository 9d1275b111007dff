// What the update tests share: an Ed25519 key pair made for the test, a
// loopback HTTPS server with a certificate made for the test, and a folder
// tree the test owns.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <map>
#include <optional>
#include <vector>
#include <memory>

namespace kv::update::test {

// A file the description lists and the server serves.
struct ServedFile {
    const char* name;
    const char* destination;
    const char* terminate;
    QByteArray content;
    std::optional<QByteArray> served;  // what the server really has, when it differs
};

enum class Signing { Good, OtherKey, Missing, TextChangedAfterSigning };

// An update description of KELVORA by "Kelvora developers", version 4.0.0.1 unless changed.
struct Description {
    QString applicationName = QStringLiteral("KELVORA");
    std::array<QString, 4> version{"4", "0", "0", "1"};
    QString omit;  // an element left out
    std::vector<ServedFile> files{{"data.txt", "", "no", "new data", {}}};
    Signing signing = Signing::Good;
};

QByteArray Xml(const Description& d);
class TestKey;
// Writes the description, its signature by the key and the files into a server folder.
void Serve(const Description& d, const TestKey& key, const QString& folder);

class TestKey {
public:
    TestKey();
    ~TestKey();
    QByteArray PublicKey() const;                      // 32 raw bytes
    QByteArray Sign(const QByteArray& message) const;  // 64 bytes

private:
    struct Impl;
    std::unique_ptr<Impl> fImpl;
};

// Serves a folder over HTTPS on 127.0.0.1 with a self-signed certificate made
// in the folder given; stops with the object (or after two minutes at most).
class HttpsServer {
public:
    HttpsServer(const QString& root, const QString& certificateFolder);
    ~HttpsServer();
    bool running() const { return fPort != 0; }
    QString url() const;  // "https://127.0.0.1:PORT"
    QList<QSslCertificate> certificate() const { return fCertificate; }
    void stop();

private:
    QProcess fProcess;
    int fPort = 0;
    QList<QSslCertificate> fCertificate;
};

// Every file under a folder with its content, paths relative to it.
std::map<QString, QByteArray> FilesUnder(const QString& folder);
bool WriteFile(const QString& path, const QByteArray& data);
QByteArray ReadFile(const QString& path);

}  // namespace kv::update::test
