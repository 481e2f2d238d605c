/*
 * Pins down the AES-256-CTR, padding and random-byte helpers from outside. The cipher is first
 * held to published vectors, then its counter and the padding are tested alone, and last the two
 * run together in encryptPadded and decryptPadded. The vectors matter because a round trip would
 * also pass with a cipher that is wrong in the same way in both directions. Cipher results are
 * compared as hex, so a failure prints readable bytes.
 */
#include "utils/KvCrypto.h"

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// NIST SP 800-38A, F.5.5 (CTR-AES256.Encrypt): four blocks, the counter
// carried through the whole 16-byte block.
TEST(KvCryptoTest, Aes256CtrKnownAnswer)
{
    const QByteArray key = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const QByteArray iv = hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
    const QByteArray plain = hex("6bc1bee22e409f96e93d7e117393172a"
                                 "ae2d8a571e03ac9c9eb76fac45af8e51"
                                 "30c81c46a35ce411e5fbc1191a0a52ef"
                                 "f69f2445df4f9b17ad2b417be66c3710");
    const QByteArray cipher = hex("601ec313775789a5b7a7f504bbf3d228"
                                  "f443e3ca4d62b59aca84e990cacaf5c5"
                                  "2b0930daa23de94ce87017ba2d84988d"
                                  "dfc9c58db67aada613c2dd08457941a6");
    EXPECT_EQ(KvCrypto::aes256Ctr(key, iv, plain).toHex(), cipher.toHex());
    // CTR mode XORs a keystream over the data, so the same call turns the cipher text back.
    EXPECT_EQ(KvCrypto::aes256Ctr(key, iv, cipher).toHex(), plain.toHex());
}

TEST(KvCryptoTest, CounterWrapsAcrossTheWholeBlock)
{
    // An IV of all ones must roll over to all zeros, not only in the low bytes.
    const QByteArray key(32, 'k');
    const QByteArray ones(16, char(0xFF));
    const QByteArray zeros(16, char(0));
    // Encrypting zeros returns the bare keystream, so bytes 16 to 31 show which counter followed
    // the all-ones one.
    const QByteArray twoBlocks = KvCrypto::aes256Ctr(key, ones, QByteArray(32, 0));
    const QByteArray second = KvCrypto::aes256Ctr(key, zeros, QByteArray(16, 0));
    EXPECT_EQ(twoBlocks.mid(16).toHex(), second.toHex());
}

TEST(KvCryptoTest, Pkcs7Padding)
{
    struct Case {
        int length;
        int padded;
    };
    for (const Case c : {Case{0, 16}, Case{1, 16}, Case{15, 16}, Case{16, 32}, Case{31, 32}, Case{32, 48}}) {
        const QByteArray data(c.length, 'a');
        const QByteArray padded = KvCrypto::pkcs7Pad(data);
        ASSERT_EQ(padded.size(), c.padded) << c.length;
        EXPECT_EQ(int(static_cast<unsigned char>(padded.back())), c.padded - c.length);
        EXPECT_EQ(KvCrypto::pkcs7Unpad(padded), data);
    }
    // A 16-byte multiple gets a whole block of 0x10 bytes.
    EXPECT_EQ(KvCrypto::pkcs7Pad(QByteArray(16, 'x')).mid(16), QByteArray(16, char(16)));

    // One broken rule per input: empty, 15 bytes long, a count of 0, a count of 17, and a count of
    // 2 after an 'a'.
    for (const QByteArray &bad : {QByteArray(), QByteArray(15, char(1)), QByteArray(16, char(0)),
                                  QByteArray(16, char(17)), QByteArray(15, 'a') + QByteArray(1, char(2))})
        EXPECT_FALSE(KvCrypto::pkcs7Unpad(bad).has_value()) << bad.toHex().constData();
}

TEST(KvCryptoTest, RoundTripAndWrongKey)
{
    const QByteArray key(32, 'K');
    const QByteArray iv = KvCrypto::randomBytes(16);
    const QByteArray plain = QByteArrayLiteral("{\"projectName\":\"Estate\"}");
    const QByteArray cipher = KvCrypto::encryptPadded(key, iv, plain);
    EXPECT_EQ(cipher.size() % 16, 0);
    EXPECT_EQ(KvCrypto::decryptPadded(key, iv, cipher), plain);
    // A wrong key almost always breaks the padding; never yields the text.
    const auto wrong = KvCrypto::decryptPadded(QByteArray(32, 'X'), iv, cipher);
    // Both no value and wrong bytes pass here, since a random last byte of 0x01 unpads by chance
    // about once in 256.
    EXPECT_NE(wrong, std::optional<QByteArray>(plain));
    EXPECT_NE(KvCrypto::randomBytes(16), KvCrypto::randomBytes(16));
    // A short key or IV must throw, not be filled up to length.
    EXPECT_ANY_THROW(KvCrypto::aes256Ctr(QByteArray(31, 'k'), iv, plain));
    EXPECT_ANY_THROW(KvCrypto::aes256Ctr(key, QByteArray(8, 'i'), plain));
}

} // namespace
