#pragma once

#include <QByteArray>
#include <optional>

// AES-256 in counter mode with PKCS7 padding, as the exported project archive
// carries it, and the secure random source.
namespace KvCrypto {

// Bytes from the system's cryptographically secure source. Throws KvException
// when the source cannot deliver.
QByteArray randomBytes(int count);

// Pads to a multiple of 16 bytes; a length that already is one gets a whole
// block of padding, so the padding can always be removed unambiguously.
QByteArray pkcs7Pad(const QByteArray &data);
// None when the padding is not valid.
std::optional<QByteArray> pkcs7Unpad(const QByteArray &data);

// AES-256-CTR keystream applied to `data`: the IV is the first counter block
// and the whole 16-byte block counts up as a big-endian number. The same call
// enciphers and deciphers. Throws KvException on a key that is not 32 bytes or
// an IV that is not 16 bytes.
QByteArray aes256Ctr(const QByteArray &key, const QByteArray &iv, const QByteArray &data);

// Pad, then encipher.
QByteArray encryptPadded(const QByteArray &key, const QByteArray &iv, const QByteArray &plain);
// Decipher, then remove the padding; none when the padding is not valid (a
// wrong key or a damaged file).
std::optional<QByteArray> decryptPadded(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher);

} // namespace KvCrypto
