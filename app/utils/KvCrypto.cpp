/*
 * Enciphers and deciphers byte arrays through OpenSSL's EVP interface, adding and removing the
 * padding by hand. Padding goes on before the cipher and comes off after it, so both directions
 * share one cipher routine. No state is kept between calls; a key and IV pair must not serve two
 * different plaintexts, since the keystream would repeat. Wrong key or IV sizes and OpenSSL
 * failures throw, while bad padding gives an empty optional.
 */
#include "utils/KvCrypto.h"

#include "utils/KvError.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace KvCrypto {

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        throw KvException(QStringLiteral("secure random source unavailable"));
    return out;
}

QByteArray pkcs7Pad(const QByteArray &data)
{
    // For 20 bytes the remainder is 4, so 12 bytes of value 12 are added, making 32.
    const int pad = 16 - int(data.size() % 16);
    QByteArray out = data;
    out.append(QByteArray(pad, char(pad)));
    return out;
}

std::optional<QByteArray> pkcs7Unpad(const QByteArray &data)
{
    if (data.isEmpty() || data.size() % 16 != 0)
        return std::nullopt;
    const int pad = static_cast<unsigned char>(data.back());
    // Must precede the loop: with at least 16 bytes present, a pad of at most 16 keeps the start
    // index from going negative.
    if (pad < 1 || pad > 16)
        return std::nullopt;
    for (qsizetype i = data.size() - pad; i < data.size(); ++i)
        if (static_cast<unsigned char>(data[i]) != pad)
            return std::nullopt;
    return data.left(data.size() - pad);
}

QByteArray aes256Ctr(const QByteArray &key, const QByteArray &iv, const QByteArray &data)
{
    if (key.size() != 32)
        throw KvException(QStringLiteral("AES-256 needs a 32-byte key"));
    if (iv.size() != 16)
        throw KvException(QStringLiteral("AES-CTR needs a 16-byte IV"));
    // Owned here so that each throw below still frees the context.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx)
        throw KvException(QStringLiteral("cipher context unavailable"));
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr, k, v) != 1)
        throw KvException(QStringLiteral("cipher initialisation failed"));
    // Counter mode gives as many bytes as it takes, so no spare block is needed.
    QByteArray out(data.size(), Qt::Uninitialized);
    int written = 0;
    if (!data.isEmpty()
        && EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &written,
                             reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()))
            != 1)
        throw KvException(QStringLiteral("cipher failed"));
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + written, &tail) != 1)
        throw KvException(QStringLiteral("cipher failed"));
    out.resize(written + tail);
    return out;
}

QByteArray encryptPadded(const QByteArray &key, const QByteArray &iv, const QByteArray &plain)
{
    return aes256Ctr(key, iv, pkcs7Pad(plain));
}

std::optional<QByteArray> decryptPadded(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher)
{
    // Empty input gives none, as even an empty plaintext enciphers to 16 bytes.
    return pkcs7Unpad(aes256Ctr(key, iv, cipher));
}

} // namespace KvCrypto
