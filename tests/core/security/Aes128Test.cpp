#include "core/security/Aes128.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

using core::AesKey;

AesKey keyFrom(const QByteArray &bytes)
{
    AesKey key{};
    std::copy_n(bytes.begin(), 16, key.begin());
    return key;
}

// OpenSSL's AES-128-ECB without padding, over an input already filled to whole blocks.
QByteArray openSslEcb(const QByteArray &filled, const AesKey &key)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    QByteArray out(filled.size() + 16, '\0');
    int n = 0, tail = 0;
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n,
                      reinterpret_cast<const unsigned char *>(filled.constData()), int(filled.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    return out.left(n + tail);
}

TEST(Aes128, Fips197AppendixC1)
{
    const AesKey key = keyFrom(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    EXPECT_EQ(core::AesEncryptEcb(plain, key).toHex(), QByteArray("69c4e0d86a7b0430d8cdb78070b4c55a"));
}

TEST(Aes128, KeyScheduleEndsWithFips197LastRoundKey)
{
    // FIPS-197 A.1: the key 2b7e1516... expands to w[40..43] = d014f9a8 c9ee2589 e13f0cc8 b6630ca6.
    const auto w = core::AesExpandKey(keyFrom(QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c")));
    EXPECT_EQ(w[40], 0xd014f9a8u);
    EXPECT_EQ(w[43], 0xb6630ca6u);
}

TEST(Aes128, LengthsAndZeroFill)
{
    const AesKey key = keyFrom(QByteArrayLiteral("Brisk0Fennel7Tq2"));
    struct Case {
        int inputBytes;
        int outputBytes;
    } const cases[] = {{0, 0}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 48}};
    for (const Case &c : cases) {
        QByteArray plain;
        for (int i = 0; i < c.inputBytes; ++i)
            plain.append(char(0x41 + i % 26));
        const QByteArray cipher = core::AesEncryptEcb(plain, key);
        EXPECT_EQ(cipher.size(), c.outputBytes) << c.inputBytes;
        QByteArray filled = plain;
        filled.append(QByteArray(c.outputBytes - c.inputBytes, '\0'));
        EXPECT_EQ(cipher.toHex(), openSslEcb(filled, key).toHex()) << c.inputBytes;
    }
}

TEST(Aes128, SeventeenthByteIsItsOwnZeroFilledBlock)
{
    const AesKey key = keyFrom(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
    QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    plain.append('\x7f');
    const QByteArray cipher = core::AesEncryptEcb(plain, key);
    ASSERT_EQ(cipher.size(), 32);
    EXPECT_EQ(cipher.left(16).toHex(), QByteArray("69c4e0d86a7b0430d8cdb78070b4c55a"));
    QByteArray last(16, '\0');
    last[0] = '\x7f';
    EXPECT_EQ(cipher.mid(16), core::AesEncryptEcb(last, key));
}

} // namespace
