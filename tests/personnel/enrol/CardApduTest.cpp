// The storage-card commands as bytes, the answers read, and a load-key command never logged with
// its key.

#include "personnel/enrol/CardApdu.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace personnel;

// Each command is compared as upper-case hex. In the read, 0x3D is block 61 and the final 10 asks
// for 16 bytes. The update carries that length followed by the 16 bytes of the block.
TEST(CardApdu, CommandsAreTheStorageCardCommandsOfContactlessReaders)
{
    const QByteArray key = cardapdu::KeyFromHex(QStringLiteral("3C9A71E05B4D"));
    const QByteArray data = cardapdu::BlockFromDigits(QStringLiteral("000102030405060708090A0B0C0D0E0F"));
    const struct Case {
        const char *name;
        QByteArray apdu;
        const char *hex;
    } cases[] = {
        {"serial", cardapdu::GetSerial(), "FFCA000000"},
        {"load key", cardapdu::LoadKey(key), "FF820000063C9A71E05B4D"},
        {"authenticate block 8 with key A", cardapdu::AuthenticateKeyA(8), "FF860000050100086000"},
        {"read block 61", cardapdu::ReadBlock(61), "FFB0003D10"},
        {"update block 5", cardapdu::UpdateBlock(5, data), "FFD6000510000102030405060708090A0B0C0D0E0F"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.apdu.toHex().toUpper(), QByteArray(c.hex)) << c.name;
}

TEST(CardApdu, KeysAndBlocksFromTheirDigits)
{
    // A key needs exactly 12 hex digits and a block needs 32. Any other count, or a digit that is
    // not hex, gives an empty array.
    EXPECT_TRUE(cardapdu::KeyFromHex(QStringLiteral("3C9A71E05B4")).isEmpty()) << "11 digits";
    EXPECT_TRUE(cardapdu::KeyFromHex(QStringLiteral("3C9A71E05B4G")).isEmpty());
    EXPECT_TRUE(cardapdu::BlockFromDigits(QString(30, '0')).isEmpty());
    EXPECT_EQ(cardapdu::BlockFromDigits(QString(32, 'f')), QByteArray(16, '\xFF'));
    // The expected bytes show the letter R stored as the nibble B, so the 14 characters fill 7
    // bytes and the rest of the 16 are zeros.
    EXPECT_EQ(cardapdu::BlockFromDigits(QStringLiteral("2020010101R153").leftJustified(32, '0')),
              QByteArray::fromHex("2020010101B153").leftJustified(16, '\0'))
        << "the record's mark keeps one nibble per letter";
}

TEST(CardApdu, OnlyStatus9000SucceedsAndThePayloadLosesIt)
{
    EXPECT_TRUE(cardapdu::Succeeded(QByteArray::fromHex("04A1B2C39000")));
    EXPECT_TRUE(cardapdu::Succeeded(QByteArray::fromHex("9000")));
    // A reply counts only when it ends in the two bytes 90 00, so other status words, a single
    // byte and an empty reply all fail.
    for (const char *failed : {"6300", "6982", "9001", "90", ""})
        EXPECT_FALSE(cardapdu::Succeeded(QByteArray::fromHex(failed))) << failed;
    // Payload drops the two trailing status bytes and keeps the rest.
    EXPECT_EQ(cardapdu::Payload(QByteArray::fromHex("04A1B2C39000")), QByteArray::fromHex("04A1B2C3"));
}

TEST(CardApdu, SerialIsTheUidsFirstFourBytesLowByteFirst)
{
    // The bytes 04 A1 B2 C3, read low byte first, give 0xC3B2A104. Bytes past the fourth are
    // ignored, and fewer than four bytes give 0.
    EXPECT_EQ(cardapdu::SerialFromUid(QByteArray::fromHex("04A1B2C3")), 0xC3B2A104u);
    EXPECT_EQ(cardapdu::SerialFromUid(QByteArray::fromHex("04A1B2C3D4E5F6")), 0xC3B2A104u) << "7-byte UID";
    EXPECT_EQ(cardapdu::SerialFromUid(QByteArray::fromHex("04A1B2")), 0u);
}

TEST(CardApdu, LogLinesNeverShowTheKey)
{
    const QString line = cardapdu::ForLog(cardapdu::LoadKey(cardapdu::KeyFromHex(QStringLiteral("3C9A71E05B4D"))));
    // The log spaces bytes in pairs, so the check looks for the key's first two bytes in that form
    // while the command header and length byte stay visible.
    EXPECT_FALSE(line.contains(QStringLiteral("3C 9A"))) << line.toStdString();
    EXPECT_TRUE(line.startsWith(QStringLiteral("FF 82 00 00 06"))) << line.toStdString();
    EXPECT_EQ(cardapdu::ForLog(cardapdu::ReadBlock(1)), QStringLiteral("FF B0 00 01 10"));
}

} // namespace
