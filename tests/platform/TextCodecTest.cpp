/*
 * Checks the text codec helpers: each encoding must turn a known text into known bytes and back,
 * undecodable bytes and unencodable characters must be replaced rather than dropped, and the
 * system code page must settle on one of two values. setSystemCodePage changes state shared by the
 * whole process, so the order of its calls matters; the last test leaves it at 936.
 */
#include "platform/TextCodec.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using platform::Encoding;

namespace {

TEST(TextCodec, KnownBytesInEveryEncoding)
{
    struct Case { Encoding enc; QString text; QByteArray bytes; };
    // Each case is checked in both directions, so a codec that only decodes correctly still fails;
    // ASCII passes through the double-byte encodings unchanged, 0x7f included, and the two UTF-16
    // cases differ only in byte order.
    const Case cases[] = {
        {Encoding::Gbk, QStringLiteral("系统管理"), QByteArray::fromHex("cfb5cdb3b9dcc0ed")},
        {Encoding::Big5, QStringLiteral("系統管理"), QByteArray::fromHex("a874b2cebadeb27a")},
        {Encoding::Utf16BE, QStringLiteral("A中"), QByteArray::fromHex("00414e2d")},
        {Encoding::Utf16LE, QStringLiteral("A中"), QByteArray::fromHex("41002d4e")},
        {Encoding::Utf8, QStringLiteral("A中"), QByteArray::fromHex("41e4b8ad")},
        {Encoding::Gbk, QStringLiteral("abc 123"), QByteArray("abc 123")},
        {Encoding::Big5, QStringLiteral("~\x7f"), QByteArray("~\x7f")},
        {Encoding::Utf8, QStringLiteral("caf\u00e9"), QByteArray::fromHex("636166c3a9")}, // just past ASCII
        {Encoding::Utf16LE, QStringLiteral("ab"), QByteArray::fromHex("61006200")},       // ASCII, two bytes each
        {Encoding::Utf16BE, QStringLiteral("ab"), QByteArray::fromHex("00610062")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(platform::encodeText(c.text, c.enc), c.bytes) << c.text.toStdString();
        EXPECT_EQ(platform::decodeText(c.bytes, c.enc), c.text) << c.text.toStdString();
    }
}

TEST(TextCodec, BadInputIsReplacedNeverLost)
{
    // A truncated double-byte code at the end, and an invalid byte in the middle.
    EXPECT_EQ(platform::decodeText(QByteArray::fromHex("41cf"), Encoding::Gbk), QStringLiteral("A\uFFFD"));
    // One U+FFFD takes the place of the invalid byte and decoding resumes at the next one, so the
    // B is kept.
    EXPECT_EQ(platform::decodeText(QByteArray::fromHex("41ff42"), Encoding::Utf8), QStringLiteral("A\uFFFDB"));
    // Simplified characters have no Big5 code.
    EXPECT_EQ(platform::encodeText(QStringLiteral("a统b"), Encoding::Big5), QByteArray("a?b"));
    // A character outside the BMP counts once.
    EXPECT_EQ(platform::encodeText(QStringLiteral("x\U0001F600y"), Encoding::Gbk), QByteArray("x?y"));
    // isValidText tells whether the bytes decode cleanly: "plain" is valid UTF-8, the two bytes
    // below are not.
    EXPECT_TRUE(platform::isValidText("plain", Encoding::Utf8));
    EXPECT_FALSE(platform::isValidText(QByteArray::fromHex("b9dc"), Encoding::Utf8));
    // Empty input decodes to an empty string, with nothing replaced.
    EXPECT_TRUE(platform::decodeText(QByteArray(), Encoding::Gbk).isEmpty());
}

TEST(TextCodec, SystemCodePageIs936Or950)
{
    // 950 and 936 are kept as set; any other value, 1252 and 0 included, falls back to 936.
    for (const auto &[set, expect] : {std::pair{950, 950}, {936, 936}, {1252, 936}, {0, 936}}) {
        platform::setSystemCodePage(set);
        EXPECT_EQ(platform::systemCodePage(), expect);
    }
    platform::setSystemCodePage(950);
    // The encoding follows the code page: 950 gives Big5 and 936 gives Gbk.
    EXPECT_EQ(platform::systemEncoding(), Encoding::Big5);
    platform::setSystemCodePage(936);
    EXPECT_EQ(platform::systemEncoding(), Encoding::Gbk);
}

} // namespace
