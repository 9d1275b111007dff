/*
 * Brings keys to raw bytes, verifies signatures with OpenSSL and makes and recognises SHA-256
 * text. Bad input gives an empty array or false, so callers must test the result.
 */
#include "update/Signature.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

#include <cctype>
#include <memory>

namespace kv::update {

QByteArray BuiltInPublicKey() {
    // The maker's release key; its private half never leaves the release machine.
    return DecodePublicKey(QStringLiteral("8BFl7Adr2A+JJcG9kbpR3iEfXcCI4PiL8LQdeX1iiqU="));
}

QByteArray DecodePublicKey(const QString& base64) {
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A key of the wrong length comes back empty, and VerifySignature then refuses every signature
    // instead of falling back to the built-in key.
    if (!decoded || decoded.decoded.size() != kPublicKeyBytes) return {};
    return decoded.decoded;
}

bool VerifySignature(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature) {
    // OpenSSL gets a bare pointer and reads 32 key bytes from it, so the length must be checked
    // first.
    if (publicKey.size() != kPublicKeyBytes || signature.size() != kSignatureBytes) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()), kPublicKeyBytes),
        &EVP_PKEY_free);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 does its own hashing: the digest argument has to stay null and the message is passed
    // whole in one call.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // A mismatch gives 0 and other errors may be negative, so only 1 counts as valid.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            static_cast<size_t>(message.size())) == 1;
}

QByteArray Sha256Hex(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

bool IsSha256Hex(const QByteArray& text) {
    if (text.size() != 64) return false;
    // Upper-case digits pass too, while Sha256Hex gives lower case; a byte comparison needs both
    // in one case.
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace kv::update
