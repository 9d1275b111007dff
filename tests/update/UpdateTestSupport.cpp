/*
 * Builds what a check for updates meets: a key pair, a signed description, the files it lists and
 * an HTTPS server to fetch them from. Serve turns a Description into XML, signs it, and writes
 * text, signature and files into a folder that HttpsServer offers through a child process. The
 * faults a test asks for come in at fixed points: elements are left out while the XML is built,
 * the text changes after signing, and served content may differ from the content behind the
 * digest. The file helpers let tests compare folders before and after a run.
 */
#include "tests/update/UpdateTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include "update/Signature.h"

#include <stdexcept>

namespace kv::update::test {

// Holds the OpenSSL key out of sight, so that the header needs no OpenSSL include.
struct TestKey::Impl {
    EVP_PKEY* key = nullptr;
};

// Makes a fresh random key for each object, so two TestKey objects never verify each other's
// signatures. A failure throws, because no test could go on without a key.
TestKey::TestKey() : fImpl(std::make_unique<Impl>()) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (!ctx || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_keygen(ctx, &fImpl->key) != 1)
        throw std::runtime_error("no Ed25519 key");
    EVP_PKEY_CTX_free(ctx);
}

TestKey::~TestKey() { EVP_PKEY_free(fImpl->key); }

QByteArray TestKey::PublicKey() const {
    QByteArray raw(32, '\0');
    // Goes in as the room in the buffer and comes back as the number of bytes written.
    size_t size = 32;
    EVP_PKEY_get_raw_public_key(fImpl->key, reinterpret_cast<unsigned char*>(raw.data()), &size);
    return raw;
}

QByteArray TestKey::Sign(const QByteArray& message) const {
    QByteArray signature(64, '\0');
    size_t size = 64;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so no digest may be named here, and the message has to be
    // signed in one call rather than in pieces.
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, fImpl->key);
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &size,
                   reinterpret_cast<const unsigned char*>(message.constData()), static_cast<size_t>(message.size()));
    EVP_MD_CTX_free(ctx);
    return signature;
}

// Makes a certificate, starts the server and waits for the port it prints. A failure on the way
// leaves fPort at 0, so callers have to ask running() before they rely on url().
HttpsServer::HttpsServer(const QString& root, const QString& certificateFolder) {
    const QString cert = certificateFolder + QStringLiteral("/cert.pem");
    const QString key = certificateFolder + QStringLiteral("/key.pem");
    QDir().mkpath(certificateFolder);
    QProcess openssl;
    openssl.setStandardOutputFile(QProcess::nullDevice());
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
                   QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) return;
    fCertificate = QSslCertificate::fromPath(cert);
    // Error output goes to the test's own, while standard output stays readable for the port.
    fProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fProcess.start(QStringLiteral("python3"),
                   {QStringLiteral(KELVORA_HTTPS_SERVER), cert, key, root, QStringLiteral("120")});
    if (!fProcess.waitForStarted(10000)) return;
    // The port may arrive in pieces, so this goes on until a whole line is there, or until nothing
    // comes for ten seconds or the process ends.
    while (!fProcess.canReadLine() && fProcess.waitForReadyRead(10000)) {
    }
    // Text that is not a number gives 0, which counts as not running.
    fPort = fProcess.readLine().trimmed().toInt();
}

HttpsServer::~HttpsServer() { stop(); }

// Closing the server's input comes first and leaves it ten seconds to end; after that it is
// killed. A second call, such as the destructor's after an explicit stop, returns at once.
void HttpsServer::stop() {
    if (fProcess.state() == QProcess::NotRunning) return;
    fProcess.closeWriteChannel();
    if (!fProcess.waitForFinished(10000)) {
        fProcess.kill();
        fProcess.waitForFinished(5000);
    }
}

QString HttpsServer::url() const { return QStringLiteral("https://127.0.0.1:%1").arg(fPort); }

// Values go into the XML unescaped, so a test must not use names with quotes, ampersands or angle
// brackets.
QByteArray Xml(const Description& d) {
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Updates>\n <Details>\n");
    // Drops the one element named in omit. Both texts are filled in by a single arg call, so a
    // percent sign in a value is not taken for a placeholder.
    const auto value = [&](const char* name, const QString& text) {
        if (d.omit != QLatin1String(name)) x += QStringLiteral("  <%1>%2</%1>\n").arg(QLatin1String(name), text);
    };
    value("ApplicationName", d.applicationName);
    value("Author", QStringLiteral("Kelvora developers"));
    value("Company", QStringLiteral("KELVORA"));
    const char* names[] = {"MajorVersion", "MinorVersion", "ReleaseVersion", "BuildVersion"};
    for (int i = 0; i < 4; ++i) value(names[i], d.version[i]);
    x += QStringLiteral(" </Details>\n <ChangeLog>\n  <Info Text=\"  Faster scans\"/>\n </ChangeLog>\n");
    // Leaving the section out differs from an empty file list, which still writes the opening and
    // closing tags.
    if (d.omit != QLatin1String("Instructions")) {
        x += QStringLiteral(" <Instructions>\n");
        // The digest is of the content, not of what is served, so a file with other served bytes
        // fails its check after the download.
        for (const ServedFile& f : d.files)
            x += QStringLiteral("  <File Name=\"%1\" Destination=\"%2\" SHA256=\"%3\" Terminate=\"%4\"/>\n")
                     .arg(QLatin1String(f.name), QLatin1String(f.destination),
                          QString::fromLatin1(Sha256Hex(f.content)), QLatin1String(f.terminate));
        x += QStringLiteral(" </Instructions>\n");
    }
    x += QStringLiteral("</Updates>\n");
    return x.toUtf8();
}

void Serve(const Description& d, const TestKey& key, const QString& folder) {
    QByteArray xml = Xml(d);
    // The signature is made before the text is changed below; the other order would give a valid
    // signature. The temporary TestKey is a new key that the updater does not know.
    const QByteArray signature = d.signing == Signing::OtherKey ? TestKey().Sign(xml) : key.Sign(xml);
    if (d.signing == Signing::TextChangedAfterSigning) xml.replace("Faster scans", "Faster scanz");
    WriteFile(folder + "update.xml", xml);
    if (d.signing != Signing::Missing) WriteFile(folder + "update.xml.sig", signature);
    // The destination plays no part on the server. A name like ../escape-name.txt lands one level
    // above the folder, so the file is really there for an updater that asks for it.
    for (const ServedFile& f : d.files) WriteFile(folder + QString::fromUtf8(f.name), f.served.value_or(f.content));
}

// Hidden files are included, so that a stray dot file counts as a change too.
std::map<QString, QByteArray> FilesUnder(const QString& folder) {
    std::map<QString, QByteArray> files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[root.relativeFilePath(path)] = ReadFile(path);
    }
    return files;
}

// Makes missing parent folders first and replaces a file that is already there.
bool WriteFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A missing file reads as empty, so where that difference matters a test has to check for the file
// itself.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace kv::update::test
