/*
 * Checks AesEncryptEcb, the AES-128 encryption in ECB mode. Known plaintext and key pairs must
 * give their expected ciphertexts. Any input whose length is not a multiple of 16 is zero-filled
 * to the next whole block, and each block is encrypted on its own.
 */
#include "core/security/Aes128.h"

#include <gtest/gtest.h>

namespace {

using core::AesKey;

// Takes the first 16 bytes of the input as the key, so the input must hold at least 16 bytes.
AesKey keyFrom(const QByteArray &bytes)
{
    AesKey key{};
    std::copy_n(bytes.begin(), 16, key.begin());
    return key;
}

TEST(Aes128, Fips197Vectors)
{
    const std::array<std::array<const char *, 3>, 2> cases = {{
        {"009e604a6e419cd6a010ed980eea3d8a", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"}, // C.1
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"}, // B
    }};
    // Known-answer cases, compared as lowercase hex because toHex produces lowercase.
    for (const auto &[key, plain, cipher] : cases)
        EXPECT_EQ(core::AesEncryptEcb(QByteArray::fromHex(plain), keyFrom(QByteArray::fromHex(key))).toHex(), QByteArray(cipher))
            << key;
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
        // Encrypting the input after zero-filling it by hand gives the same ciphertext, so the
        // fill is zeros and nothing else.
        EXPECT_EQ(cipher, core::AesEncryptEcb(filled, key)) << c.inputBytes;
    }
}

// With ECB, the first block still gives the known-answer ciphertext when a seventeenth byte
// follows. That byte is encrypted as 0x7f followed by fifteen zeros.
TEST(Aes128, SeventeenthByteIsItsOwnZeroFilledBlock)
{
    const AesKey key = keyFrom(QByteArray::fromHex("009e604a6e419cd6a010ed980eea3d8a"));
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
