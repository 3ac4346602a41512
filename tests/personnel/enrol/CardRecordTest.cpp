// The card record's parts, the password scrambling and the write order on a fake reader.

#include "personnel/enrol/CardReader.h"
#include "personnel/enrol/CardRecord.h"
#include "personnel/enrol/UsbCardRead.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"
#include "support/enrol/FakeCardReader.h"

#include <gtest/gtest.h>

namespace {

using namespace personnel;

// The record's parts at their fixed offsets.
QStringList parts(const QString &record)
{
    QStringList out;
    int offset = 0;
    // The widths are consumed in order, so each part starts where the previous one ended; the
    // eight widths add up to RecordDigits.
    for (int width : cardpart::Widths) {
        out << record.mid(offset, width);
        offset += width;
    }
    return out;
}

CardPerson twoDigitPerson()
{
    CardPerson p;
    p.userid = QStringLiteral("42");
    p.group = 16;
    p.verifyIndex = 3;
    p.administrator = true;
    p.birthday = QDate(1990, 5, 17);
    p.now = QDateTime(QDate(2026, 12, 12), QTime(9, 41));
    p.name = QStringLiteral("Ann");
    p.terminalPassword = QStringLiteral("529361");
    return p;
}

TEST(CardRecord, PartsOfAPersonWithoutTemplates)
{
    const CardScramble c;
    // A default CardScramble with an empty key scrambles both password parts.
    const QString record = BuildCardRecord(twoDigitPerson(), c);
    ASSERT_EQ(record.size(), cardpart::RecordDigits);
    const QStringList p = parts(record);
    // Userid 42 is padded to eight characters with zeros and written as hex of its characters: '0'
    // is 30, '4' is 34 and '2' is 32.
    EXPECT_EQ(p[0], QStringLiteral("3030303030303432") + QString(16, '0'));
    // No password gives the field 000000, which is scrambled. The finger digit that follows is 0
    // because there are no templates.
    EXPECT_EQ(p[1], ScrambleCardPassword(QStringLiteral("000000"), {}, c) + "01" "02" "10" "0" + QString(19, '0'));
    EXPECT_EQ(p[2], QStringLiteral("19900517" "2026121209" "2020010101" "R153"));
    // Ann is hex 41 6E 6E, written twice: once in a 64-digit part and once in a 128-digit part.
    EXPECT_EQ(p[3], QStringLiteral("416E6E") + QString(58, '0'));
    EXPECT_EQ(p[4], QStringLiteral("416E6E") + QString(122, '0'));
    // Terminal password 529361 becomes length 6 followed by 813D1, since 0x813D1 is 529361.
    EXPECT_EQ(p[5], ScrambleCardPassword(QStringLiteral("6813D1"), {}, c) + QString(58, '0'));
    // The two template parts are 384 digits, or 192 bytes, each and stay zero without templates.
    EXPECT_EQ(p[6], QString(384, '0'));
    EXPECT_EQ(p[7], QString(384, '0'));
}

TEST(CardRecord, PasswordFieldIsLengthThenFiveHexDigits)
{
    const struct {
        QString password;
        QString field;
    } cases[] = {{"", "000000"}, {"1234", "4004D2"}, {"999999", "6F423F"}, {"7", "100007"}, {"12a", "300000"}};
    for (const auto &c : cases)
        EXPECT_EQ(CardPasswordField(c.password), c.field) << c.password.toStdString();
}

TEST(CardRecord, ScramblingIsReversibleAndFollowsTheKeyBytes)
{
    const CardScramble c;
    const QByteArray key = QByteArray::fromHex("11223344");
    const QString once = ScrambleCardPassword(QStringLiteral("4004D2"), key, c);
    EXPECT_EQ(once.size(), 6);
    // Changing only the key's last byte changes the result, so every key byte is used.
    EXPECT_NE(once, ScrambleCardPassword(QStringLiteral("4004D2"), QByteArray::fromHex("11223345"), c));
    EXPECT_EQ(ScrambleCardPassword(once, key, c), QStringLiteral("4004D2")) << "exclusive-or undoes itself";
    // Byte 0 by hand: ((0x11 >> 1) ^ 0x5A) + (0x22 ^ 0xA5) = 0x52 + 0x87 = 0xD9; 0x40 ^ 0xD9 = 0x99.
    EXPECT_EQ(once.left(2), QStringLiteral("99"));
}

TEST(CardRecord, TemplatesFillPartsSevenAndEightAndTheFingerDigit)
{
    CardPerson p = twoDigitPerson();
    p.finger2 = QByteArray(338, '\xAB');
    QStringList parts2 = parts(BuildCardRecord(p, {}));
    // Offset 12 lies past the six password digits and three two-digit fields. It reads 2 with only
    // the second template and 3 with both.
    EXPECT_EQ(parts2[1].mid(12, 1), QStringLiteral("2"));
    // A 338-byte template keeps only its first 192 bytes.
    EXPECT_EQ(parts2[7], QString("AB").repeated(192));
    p.finger1 = QByteArray::fromHex("01020304") + QByteArray(334, '\x05');
    parts2 = parts(BuildCardRecord(p, {}));
    EXPECT_EQ(parts2[1].mid(12, 1), QStringLiteral("3"));
    EXPECT_EQ(parts2[6].left(10), QStringLiteral("0102030405"));
    // The password is scrambled with the first four bytes of the first template as its key.
    EXPECT_EQ(parts2[1].left(6), ScrambleCardPassword("000000", QByteArray::fromHex("01020304"), {}));
}

TEST(CardRecord, LongNamesAreCutOnACharacterAndKeepTheLayout)
{
    CardPerson p = twoDigitPerson();
    // Thirty characters do not fit either name part, so each encoding is cut on its own.
    p.name = QString::fromUtf8("张").repeated(30); // 60 bytes in GBK, 90 in UTF-8
    const QString record = BuildCardRecord(p, {});
    ASSERT_EQ(record.size(), cardpart::RecordDigits);
    const QStringList q = parts(record);
    // A 32-byte part holds 16 two-byte GBK characters.
    EXPECT_EQ(q[3], QStringLiteral("D5C5").repeated(16)) << "16 characters of 2 bytes";
    // A 64-byte part holds 21 three-byte UTF-8 characters (63 bytes), and the last byte stays zero
    // rather than holding part of a character.
    EXPECT_EQ(q[4], QStringLiteral("E5BCA0").repeated(21) + "00") << "21 characters of 3 bytes, never half of one";
    // The cut names leave the next part at its usual place and content.
    EXPECT_EQ(q[5], parts(BuildCardRecord(twoDigitPerson(), {}))[5]);
}

TEST(CardWrite, BlocksInCardOrderWithEachSectorOpenedFirst)
{
    testsupport::FakeCardReader reader;
    QString record;
    // The digits of each 32-digit block are i mod 10, so the block each one reached can be told.
    for (int i = 0; i < cardpart::RecordDigits / 32; ++i)
        record += QString::number(i % 10).repeated(32);
    const CardWriteResult r = WriteCardData(reader, record, QStringLiteral("3C9A71E05B4D"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.serial, 0xA1B2C3D4u);
    // 1120 digits make 35 blocks, and one zero block follows them.
    ASSERT_EQ(reader.blocks.size(), 36u) << "35 blocks of data and one of zeros";
    std::vector<int> written;
    for (const auto &[block, digits] : reader.blocks)
        written.push_back(block);
    // Block 0 and every block numbered 3 mod 4 are skipped, so the 36 blocks end at block 48.
    EXPECT_EQ(std::vector<int>(written.begin(), written.begin() + 6), (std::vector<int>{1, 2, 4, 5, 6, 8}));
    for (int b : written) {
        EXPECT_NE(b % 4, 3) << "a sector trailer was written: " << b;
        EXPECT_NE(b, 0);
    }
    EXPECT_EQ(reader.blocks[1], QString(32, '0'));
    EXPECT_EQ(reader.blocks[2], QString(32, '1'));
    // The fake reader's blocks are ordered by block number, so the last entry is the highest block
    // written.
    EXPECT_EQ(reader.blocks.rbegin()->second, QString(32, '0'));
    // The key is loaded and sector 0 authenticated before block 1. Calls 3 and 4 write blocks 1
    // and 2.
    EXPECT_EQ(reader.calls[1], QStringLiteral("key 0 3C9A71E05B4D"));
    EXPECT_EQ(reader.calls[2], QStringLiteral("auth 0"));
    EXPECT_EQ(reader.calls[5], QStringLiteral("key 1 3C9A71E05B4D")) << "sector 1 opens before block 4";
    EXPECT_EQ(reader.closes, 1);
}

TEST(CardWrite, FailuresGiveTheirCodesAndNeverSuccess)
{
    const QString record = QString(70, 'A');
    const struct Case {
        const char *name;
        std::function<void(testsupport::FakeCardReader &)> setup;
        QString text;
        int code;
    } cases[] = {
        {"text too short", {}, QString(31, 'A'), 256},
        {"no reader", [](auto &r) { r.handle = -1; }, record, 257},
        {"card type", [](auto &r) { r.failConfig = 1; }, record, 258},
        {"no card", [](auto &r) { r.failCard = 1; }, record, 259},
        {"sector 0's key differs", [](auto &r) { r.failKeyAtSector = 0; }, record, 0},
        {"sector 1's key differs", [](auto &r) { r.failKeyAtSector = 1; }, record, 4},
        {"block 2 refused", [](auto &r) { r.failWriteAtBlock = 2; }, record, 2},
    };
    for (const Case &c : cases) {
        testsupport::FakeCardReader reader;
        if (c.setup)
            c.setup(reader);
        const CardWriteResult r = WriteCardData(reader, c.text, QStringLiteral("3C9A71E05B4D"));
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
        // The reader is closed once, except when the text is too short or no reader opens; in
        // those cases nothing is closed.
        EXPECT_EQ(reader.closes, c.code >= 258 || c.code < 256 ? 1 : 0) << c.name;
    }
}

TEST(CardRead, SerialFromTheReaderOrNothing)
{
    testsupport::FakeCardReader reader;
    quint32 serial = 0;
    // A successful read closes the reader. A missing card gives NoCard, and NoCardReader gives
    // NoReader.
    ASSERT_EQ(ReadCardSerial(reader, serial), CardRead::Read);
    EXPECT_EQ(serial, 0xA1B2C3D4u);
    EXPECT_EQ(reader.closes, 1);
    reader.failCard = 1;
    EXPECT_EQ(ReadCardSerial(reader, serial), CardRead::NoCard);
    NoCardReader none;
    EXPECT_EQ(ReadCardSerial(none, serial), CardRead::NoReader);
}

TEST(CardSettings, DefaultsAndWhatTheIniMayChange)
{
    testsupport::TempProgramFolder folder;
    platform::IniFile ini(folder.file("Att.ini"));
    // An ini with no Card section yields these defaults.
    const CardSettings defaults = LoadCardSettings(ini);
    EXPECT_EQ(defaults.cardKey, QStringLiteral("3C9A71E05B4D"));
    EXPECT_EQ(defaults.qrKey, QStringLiteral("Brisk0Fennel7Tq2"));
    EXPECT_EQ(defaults.terminalPassword, QStringLiteral("529361"));

    ini.writeString("Card", "CardKey", "a1b2c3d4e5f6");
    ini.writeString("Card", "QRKey", "another key text");
    ini.writeString("Card", "TerminalPassword", "123");
    // Eleven values: three right shifts, two left shifts, then six hex bytes, of which three are
    // right constants and three are left constants.
    ini.writeString("Card", "Scramble", "0,1,2,3,4,10,20,30,40,50,6f");
    CardSettings set = LoadCardSettings(ini);
    // The card key is stored upper-case.
    EXPECT_EQ(set.cardKey, QStringLiteral("A1B2C3D4E5F6"));
    EXPECT_EQ(set.qrKey, QStringLiteral("another key text"));
    EXPECT_EQ(set.terminalPassword, QStringLiteral("123"));
    EXPECT_EQ(set.scramble.rightShift, (std::array<int, 3>{0, 1, 2}));
    EXPECT_EQ(set.scramble.leftShift, (std::array<int, 2>{3, 4}));
    EXPECT_EQ(set.scramble.rightFixed, (std::array<std::uint8_t, 3>{0x10, 0x20, 0x30}));
    EXPECT_EQ(set.scramble.leftFixed, (std::array<std::uint8_t, 3>{0x40, 0x50, 0x6F}));

    // A wrong count, a shift of 9 or a value above one byte each leave the default scramble in
    // place.
    for (const char *bad : {"1,2,3", "0,1,2,3,9,10,20,30,40,50,60", "0,1,2,3,4,10,20,30,40,50,1FF"}) {
        ini.writeString("Card", "Scramble", bad);
        EXPECT_EQ(LoadCardSettings(ini).scramble.rightShift, defaults.scramble.rightShift) << bad;
    }
    // A key that is not 12 digits falls back to the default.
    ini.writeString("Card", "CardKey", "3C9A71E05B4"); // 11 digits
    EXPECT_EQ(LoadCardSettings(ini).cardKey, defaults.cardKey);
}

TEST(UsbCardRead, RequestFrameAndReplies)
{
    EXPECT_EQ(UsbCardRequest().toHex(), QByteArray("a5000000007900003" "98a"));
    QByteArray reply(64, '\0');
    // Byte 5 being F9 marks a reply to read.
    reply[5] = char(0xF9);
    reply[9] = 2;
    // With byte 9 at 2, the card number is the four bytes at offset 10, high byte first:
    // 0x00BC614E is 12345678.
    reply.replace(10, 4, QByteArray::fromHex("00bc614e"));
    EXPECT_EQ(CardFromUsbReply(reply), std::optional<quint32>(12345678));
    reply[9] = 0;
    // With byte 9 at 0 and byte 19 at 8, the number comes from offset 24 instead. Byte 19 at 7
    // gives nothing.
    reply[19] = 8;
    reply.replace(24, 4, QByteArray::fromHex("ffffffff"));
    EXPECT_EQ(CardFromUsbReply(reply), std::optional<quint32>(0xFFFFFFFFu));
    reply[19] = 7;
    EXPECT_EQ(CardFromUsbReply(reply), std::nullopt);
    reply[9] = 2;
    // Even a valid number is refused when byte 5 is not F9.
    reply[5] = char(0xF8);
    EXPECT_EQ(CardFromUsbReply(reply), std::nullopt) << "another reply";
}

} // namespace
