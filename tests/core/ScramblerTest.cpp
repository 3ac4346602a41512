/*
 * Tests ScrambleText and UnscrambleText, which turn bytes into letter pairs under a ScrambleKey
 * and back. The checks cover round trips of random bytes of every length below 64 with each key,
 * outputs pinned to exact letters, and edge inputs such as empty, odd-length and non-letter text.
 */
#include "core/security/Scrambler.h"
#include "support/QtPrinters.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace core;

namespace {

// The three keys the round trip runs with.
const std::uint16_t kKeys[] = {ScrambleKey::OperatorPassword, ScrambleKey::TerminalPassword, ScrambleKey::ConnectionString};

TEST(Scrambler, RoundTripsAnyBytesWithEachKey)
{
    // A fixed seed keeps the random inputs the same on every run.
    QRandomGenerator rng(1234);
    for (const auto key : kKeys) {
        for (int len = 0; len < 64; ++len) {
            QByteArray plain(len, '\0');
            for (auto &b : plain)
                b = char(rng.bounded(256));
            const QByteArray scrambled = ScrambleText(plain, key);
            // Each byte becomes two letters, so the length doubles: the 6 bytes of "407316" give
            // 12 letters.
            ASSERT_EQ(scrambled.size(), 2 * len);
            for (int i = 0; i < scrambled.size(); i += 2) {
                // The first letter lies in A to J and the second in A to Z, giving 10 × 26 = 260
                // pairs, enough for all 256 byte values.
                EXPECT_GE(scrambled[i], 'A');
                EXPECT_LE(scrambled[i], 'J');
                EXPECT_GE(scrambled[i + 1], 'A');
                EXPECT_LE(scrambled[i + 1], 'Z');
            }
            EXPECT_EQ(UnscrambleText(scrambled, key), plain);
        }
    }
}

TEST(Scrambler, DeterministicPerKeyAndFrozen)
{
    // Stored settings and terminal rows depend on these exact outputs.
    EXPECT_EQ(ScrambleText(QByteArray("407316"), ScrambleKey::OperatorPassword), QByteArray("EGCGELAWCAJB"));
    EXPECT_EQ(ScrambleText(QByteArray("abc"), ScrambleKey::TerminalPassword), QByteArray("DBBCBG"));
    EXPECT_EQ(ScrambleText(QByteArray("abc"), ScrambleKey::ConnectionString), QByteArray("AKGVBB"));
    // The same input and key always give the same letters, with nothing random added.
    EXPECT_EQ(ScrambleText(QByteArray("secret"), ScrambleKey::TerminalPassword),
              ScrambleText(QByteArray("secret"), ScrambleKey::TerminalPassword));
    EXPECT_NE(ScrambleText(QByteArray("secret"), ScrambleKey::TerminalPassword),
              ScrambleText(QByteArray("secret"), ScrambleKey::ConnectionString));
    // The wrong key gives other bytes, not an error.
    EXPECT_NE(UnscrambleText(ScrambleText(QByteArray("secret"), ScrambleKey::TerminalPassword), ScrambleKey::ConnectionString),
              QByteArray("secret"));
}

TEST(Scrambler, EdgeInputs)
{
    EXPECT_TRUE(ScrambleText(QByteArray(), ScrambleKey::TerminalPassword).isEmpty());
    EXPECT_TRUE(UnscrambleText(QByteArray(), ScrambleKey::TerminalPassword).isEmpty());
    const QByteArray s = ScrambleText(QByteArray("xyz"), ScrambleKey::TerminalPassword);
    // An odd trailing letter is dropped; the complete pairs still unscramble.
    EXPECT_EQ(UnscrambleText(s + 'Q', ScrambleKey::TerminalPassword), QByteArray("xyz"));
    // Five letters hold two complete pairs, so only the first two bytes come back.
    EXPECT_EQ(UnscrambleText(s.left(5), ScrambleKey::TerminalPassword), QByteArray("xy"));
    // Non-letters are taken by their code without complaint.
    EXPECT_EQ(UnscrambleText(QByteArray("a1"), ScrambleKey::TerminalPassword).size(), 1);
    // Text form carries UTF-8.
    EXPECT_EQ(UnscrambleText(ScrambleText(QStringLiteral("密码"), ScrambleKey::TerminalPassword), ScrambleKey::TerminalPassword),
              QStringLiteral("密码"));
}

} // namespace
