// The checks that make a downloaded update trustworthy: the description's
// detached Ed25519 signature and each file's SHA-256.
#pragma once

#include <QByteArray>
#include <QString>

namespace kv::update {

inline constexpr int kPublicKeyBytes = 32;
inline constexpr int kSignatureBytes = 64;

// The key the program carries; a setting may name another.
QByteArray BuiltInPublicKey();
// A base64 public key of a setting; empty when it is not 32 bytes of base64.
QByteArray DecodePublicKey(const QString& base64);

// True only for a 64-byte signature of exactly these bytes by this 32-byte key.
bool VerifySignature(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);

// Lower-case hexadecimal SHA-256 of the bytes.
QByteArray Sha256Hex(const QByteArray& data);
// Exactly 64 hexadecimal digits.
bool IsSha256Hex(const QByteArray& text);

}  // namespace kv::update
