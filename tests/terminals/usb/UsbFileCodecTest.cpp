// The USB-disk file layouts as pure codecs: the shared number fields, every reader against files
// the fixture writes byte by byte, every writer read back by the fixture, the size rules that
// refuse a file, and random and mutated bytes through every reader.

#include "support/QtPrinters.h"
#include "support/UsbDiskFixture.h"
#include "terminals/usb/BackupFields.h"
#include "terminals/usb/RecordFiles.h"
#include "terminals/usb/TemplateFiles.h"
#include "terminals/usb/UserFiles.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace terminals::usb;
using Fixture = testsupport::UsbDiskFixture;

namespace {

// Turns hex text into bytes, so expected field contents read as in a hex dump.
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

// Maps the codec's user layout to the fixture's own enum. One layout value then drives both the
// code under test and the fixture, which writes and reads bytes on its own. Anything not Yg5 or
// QueltYg becomes Yg2.
Fixture::UserLayout fixtureLayout(UserFileLayout l)
{
    return l == UserFileLayout::Yg5 ? Fixture::UserLayout::Yg5
           : l == UserFileLayout::QueltYg ? Fixture::UserLayout::QueltYg
                                          : Fixture::UserLayout::Yg2;
}
// Same mapping for template layouts: anything not one of the two finger layouts becomes Face.
Fixture::TemplateLayout fixtureLayout(TemplateFileLayout l)
{
    return l == TemplateFileLayout::Finger338 ? Fixture::TemplateLayout::Finger338
           : l == TemplateFileLayout::Finger6144 ? Fixture::TemplateLayout::Finger6144
                                                 : Fixture::TemplateLayout::Face;
}

// Three people picked for edge cases, with fields in the order user id, password, card, name,
// group, user flag, administrator. Ann has a password with leading zeros and card 1,000,000. Bo
// has id 4294967296 (one above the 32-bit range), no password or card, and is an administrator. Cy
// has card 16777216, the first value with the card's top byte set.
std::vector<Fixture::Person> somePeople()
{
    return {{1, QStringLiteral("0012"), QStringLiteral("1000000"), QStringLiteral("Ann"), 2, 1, false},
            {4294967296ull, {}, {}, QStringLiteral("Bo"), 1, 3, true},
            {77, QStringLiteral("5"), QStringLiteral("16777216"), QStringLiteral("Cy"), 3, 5, false}};
}

// Copies the fixture's person field by field, in the same order, into the codec's BackupUser.
BackupUser toBackup(const Fixture::Person &p)
{
    return {p.userId, p.password, p.card, p.name, p.group, p.userFlag, p.admin};
}

} // namespace

TEST(UsbBackupFields, PasswordsKeepLeadingZerosInBothWidths)
{
    // In "40000c" the top nibble 4 is the digit count of "0012" and the rest is 12, so the leading
    // zeros come back on decoding. Likewise "6f423f" is 6 digits with 0xF423F = 999999.
    EXPECT_EQ(EncodePasswordField(QStringLiteral("0012"), 3), hex("40000c"));
    EXPECT_EQ(EncodePasswordField(QStringLiteral("0012"), 4), hex("4000000c"));
    EXPECT_EQ(DecodePasswordField(hex("40000c")), QStringLiteral("0012"));
    EXPECT_EQ(DecodePasswordField(hex("4000000c")), QStringLiteral("0012"));
    // No password is all 0xFF bytes, in either width.
    EXPECT_EQ(EncodePasswordField(QString(), 3), hex("ffffff"));
    EXPECT_EQ(DecodePasswordField(hex("ffffffff")), QString());
    EXPECT_EQ(DecodePasswordField(hex("6f423f")), QStringLiteral("999999"));
    // More digits than fit, or text that is not digits, would corrupt the digit count.
    EXPECT_FALSE(EncodePasswordField(QStringLiteral("1234567"), 3));
    // The 4-byte field takes up to eight digits, while the 3-byte field takes at most six.
    EXPECT_TRUE(EncodePasswordField(QStringLiteral("12345678"), 4));
    EXPECT_FALSE(EncodePasswordField(QStringLiteral("123456789"), 4));
    EXPECT_FALSE(EncodePasswordField(QStringLiteral("12a4"), 4));
}

TEST(UsbBackupFields, CardsAndTheFlagByte)
{
    // Each row holds one card, its 32-bit value and the flag byte expected with or without
    // administrator rights.
    struct Case {
        const char *card;
        bool admin;
        quint32 value;
        quint8 flag;
    };
    // The flag byte is always 0x40, plus 0x80 for an administrator, plus 0x10 when the card's top
    // byte is non-zero. So 16777216 = 0x01000000 gives 0x50 and 16777215 gives 0x40. The no-card
    // value 0xFFFFFFFF, from "" or "0", adds no 0x10 though its top byte is 0xFF.
    const Case cases[] = {
        {"1000000", false, 0x000F4240u, 0x40},  {"1000000", true, 0x000F4240u, 0xC0},
        {"16777215", false, 0x00FFFFFFu, 0x40}, {"16777216", false, 0x01000000u, 0x50},
        {"16777216", true, 0x01000000u, 0xD0},  {"", false, 0xFFFFFFFFu, 0x40},
        {"0", true, 0xFFFFFFFFu, 0xC0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.card);
        const auto value = EncodeCardValue(QString::fromLatin1(c.card));
        ASSERT_TRUE(value);
        EXPECT_EQ(*value, c.value);
        EXPECT_EQ(FlagByte(c.admin, *value), c.flag);
    }
    EXPECT_FALSE(EncodeCardValue(QStringLiteral("4294967295"))); // would read back as "no card"
    // Text with a non-digit is refused.
    EXPECT_FALSE(EncodeCardValue(QStringLiteral("12x")));
    EXPECT_EQ(DecodeCardValue(0xFFFFFFFFu), QString());
    // Administrator is read from the 0x80 bit alone: 0xC0 has it, 0x50 does not.
    EXPECT_TRUE(AdministratorFromFlag(0xC0));
    EXPECT_FALSE(AdministratorFromFlag(0x50));
}

TEST(UsbBackupFields, ModeCodes)
{
    // Each row is a user flag 1–5 and its mode code, checked both ways. The 252 passed as second
    // argument is the fallback.
    const int table[][2] = {{1, 16}, {2, 3}, {3, 8}, {4, 2}, {5, 24}};
    for (const auto &row : table) {
        EXPECT_EQ(ModeCodeFromUserFlag(row[0], 252), row[1]);
        EXPECT_EQ(UserFlagFromModeCode(quint8(row[1])), row[0]);
    }
    // Flags 0 and 9, outside 1–5, return the given fallback (252 or 6). A code not in the table
    // reads back as flag 0.
    EXPECT_EQ(ModeCodeFromUserFlag(0, 252), 252);
    EXPECT_EQ(ModeCodeFromUserFlag(9, 6), 6);
    EXPECT_EQ(UserFlagFromModeCode(252), 0);
}

// For each layout the codec decodes bytes the fixture wrote, then the codec writes the same people
// and the fixture reads them back. A fault shared by a writer and its reader therefore cannot
// hide.
TEST(UsbUserFiles, ReadFilesWrittenByTheFixtureAndWriteWhatTheFixtureReads)
{
    for (UserFileLayout layout : {UserFileLayout::Yg5, UserFileLayout::QueltYg, UserFileLayout::Yg2}) {
        SCOPED_TRACE(int(layout));
        const std::vector<Fixture::Person> people = somePeople();
        const UserFileContent read = DecodeUserFile(layout, Fixture::userFile(fixtureLayout(layout), people));
        ASSERT_TRUE(read.valid);
        ASSERT_EQ(read.users.size(), people.size());
        // The header is written with the final count up front, then records are appended one by
        // one.
        QByteArray written = UserFileHeader(layout, quint32(people.size()));
        for (size_t i = 0; i < people.size(); ++i) {
            BackupUser expected = toBackup(people[i]);
            if (layout == UserFileLayout::QueltYg)
                expected.group = 1; // this layout always carries group 1
            EXPECT_EQ(read.users[i], expected);
            ASSERT_EQ(AppendBackupUser(layout, toBackup(people[i]), written), BackupUserError::None);
        }
        const auto back = Fixture::readUsers(fixtureLayout(layout), written);
        ASSERT_TRUE(back);
        for (size_t i = 0; i < people.size(); ++i) {
            Fixture::Person expected = people[i];
            if (layout == UserFileLayout::QueltYg)
                expected.group = 1;
            EXPECT_EQ((*back)[i], expected);
        }
        EXPECT_EQ(Fixture::userFlagByte(fixtureLayout(layout), written, 0), 0x40); // card 1,000,000
        EXPECT_EQ(Fixture::userFlagByte(fixtureLayout(layout), written, 1), 0xC0); // administrator, no card
        EXPECT_EQ(Fixture::userFlagByte(fixtureLayout(layout), written, 2), 0x50); // card's top byte set
    }
}

TEST(UsbUserFiles, CardOfAMillionIsWrittenAsItsFourBytes)
{
    // AppendBackupUser gets an empty array and no header, so the offsets below are within the Yg2
    // record itself.
    QByteArray record;
    ASSERT_EQ(AppendBackupUser(UserFileLayout::Yg2, toBackup(somePeople()[0]), record), BackupUserError::None);
    // Card 1,000,000 is 0x000F4240, stored big-endian in bytes 8–11. Bytes 5–7 hold the 3-byte
    // password "0012".
    EXPECT_EQ(record.mid(8, 4), hex("000f4240"));
    EXPECT_EQ(record.mid(5, 3), hex("40000c"));
}

TEST(UsbUserFiles, PeopleThatCannotBeWrittenAreRefused)
{
    // One array is shared by all three refusals. It stays empty, so a refused person appends no
    // partial record.
    QByteArray out;
    BackupUser u = toBackup(somePeople()[0]);
    u.password = QStringLiteral("1234567");
    EXPECT_EQ(AppendBackupUser(UserFileLayout::Yg2, u, out), BackupUserError::BadPassword);
    u.password.clear();
    // 99,999,999,999 does not fit 32 bits.
    u.card = QStringLiteral("99999999999");
    EXPECT_EQ(AppendBackupUser(UserFileLayout::Yg5, u, out), BackupUserError::BadCard);
    u.card.clear();
    // 0x10000000000 is 2^40, one above the id 1099511627775 used elsewhere.
    u.userId = 0x10000000000ull;
    EXPECT_EQ(AppendBackupUser(UserFileLayout::QueltYg, u, out), BackupUserError::BadUserId);
    EXPECT_TRUE(out.isEmpty());
}

TEST(UsbUserFiles, NamesInEachLayout)
{
    BackupUser u = toBackup(somePeople()[0]);
    // A name of three non-Latin characters, checked to fit each layout's fixed record size and to
    // decode unchanged.
    u.name = QStringLiteral("张三丰");
    for (UserFileLayout layout : {UserFileLayout::Yg5, UserFileLayout::QueltYg, UserFileLayout::Yg2}) {
        QByteArray file = UserFileHeader(layout, 1);
        ASSERT_EQ(AppendBackupUser(layout, u, file), BackupUserError::None);
        // Header plus exactly one record shows the name never grows the record.
        EXPECT_EQ(file.size(), UserFileHeaderBytes(layout) + UserRecordBytes(layout));
        EXPECT_EQ(DecodeUserFile(layout, file).users.at(0).name, u.name) << int(layout);
    }
}

TEST(UsbTemplateFiles, RoundTripPerLayoutAndOtherSizesRefused)
{
    // Every layout is read from fixture bytes, rewritten by the codec and read back by the
    // fixture. Face templates use finger 10; finger templates use 0 and 9.
    for (TemplateFileLayout layout : {TemplateFileLayout::Finger338, TemplateFileLayout::Finger6144, TemplateFileLayout::Face}) {
        SCOPED_TRACE(int(layout));
        const bool face = layout == TemplateFileLayout::Face;
        const std::vector<Fixture::Template> templates = {
            {5, face ? 10 : 0, Fixture::templateBytes(fixtureLayout(layout), 'a')},
            {1099511627775ull, face ? 10 : 9, Fixture::templateBytes(fixtureLayout(layout), 'b')}};
        const TemplateFileContent read = DecodeTemplateFile(layout, Fixture::templateFile(fixtureLayout(layout), templates));
        ASSERT_TRUE(read.valid);
        ASSERT_EQ(read.templates.size(), 2u);
        // CountHeader(2) states both templates before they are appended.
        QByteArray written = CountHeader(2);
        for (size_t i = 0; i < templates.size(); ++i) {
            EXPECT_EQ(read.templates[i], (BackupTemplate{templates[i].userId, templates[i].fingerId, templates[i].bytes}));
            ASSERT_TRUE(AppendBackupTemplate(layout, read.templates[i], written));
        }
        EXPECT_EQ(Fixture::readTemplates(fixtureLayout(layout), written), templates);
        QByteArray ignored;
        // A 100-byte template fits no layout's size, so it is refused and nothing is appended.
        EXPECT_FALSE(AppendBackupTemplate(layout, {1, 0, QByteArray(100, 'x')}, ignored));
        EXPECT_TRUE(ignored.isEmpty());
    }
    // The layout follows the file name in any case: "bak-m.zw" is Finger6144, "Bak.Fac" is Face,
    // and the fixed "QUELT-C/ZW" is Finger338.
    EXPECT_EQ(TemplateLayoutOfPath(QStringLiteral("/m/12/bak-m.zw")), TemplateFileLayout::Finger6144);
    EXPECT_EQ(TemplateLayoutOfPath(QStringLiteral("/m/Bak.Fac")), TemplateFileLayout::Face);
    EXPECT_EQ(TemplateLayoutOfPath(QStringLiteral("/m/QUELT-C/ZW")), TemplateFileLayout::Finger338);
}

TEST(UsbRecordFiles, RecordsWithTheirFields)
{
    // A punch with every field set: the 40-bit maximum id, verify mode 15, status 5, door opened
    // and work code 0xABCDEF.
    Fixture::Punch p{1099511627775ull, QDateTime(QDate(2026, 3, 2), QTime(8, 1, 2)), 15, 5, true, 0xABCDEF};
    const RecordFileContent c = DecodeRecordFile(Fixture::recordsFile({p, {12, QDateTime(QDate(2000, 1, 2), QTime(0, 0))}}));
    ASSERT_TRUE(c.valid);
    ASSERT_EQ(c.records.size(), 2u);
    // Two records for a count of two, so the file is not short.
    EXPECT_FALSE(c.shortOfCount());
    const terminals::AttendanceRecord &r = c.records[0];
    EXPECT_EQ(r.userId, 1099511627775ull); // the plain 40-bit number, FF byte or not
    EXPECT_EQ(terminals::RecordTimeText(r.seconds), QStringLiteral("2026-03-02 08:01:02"));
    EXPECT_EQ(r.verifyMode, 15);
    EXPECT_EQ(r.status, 5);
    EXPECT_TRUE(r.doorOpened);
    EXPECT_EQ(r.workCode, 0xABCDEFu);
    // The second punch was written for 2000-01-02 00:00 and reads back as 0 seconds.
    EXPECT_EQ(c.records[1].seconds, 0u);
}

// Every reader refuses a file of the wrong size and reads no further than the count or the file.
TEST(UsbFileSizes, BrokenFilesTable)
{
    // Two records, used whole and also cut or grown by one byte.
    const QByteArray records = Fixture::recordsFile({{1, QDateTime(QDate(2026, 1, 1), QTime(1, 0))},
                                                     {2, QDateTime(QDate(2026, 1, 1), QTime(2, 0))}});
    // One byte short or one byte too many both refuse the record file.
    EXPECT_FALSE(DecodeRecordFile(records.chopped(1)).valid);
    EXPECT_FALSE(DecodeRecordFile(records + 'x').valid);
    // A single byte is refused, while three zero bytes are accepted.
    EXPECT_FALSE(DecodeRecordFile(hex("00")).valid);
    EXPECT_TRUE(DecodeRecordFile(hex("000000")).valid);
    // A count of 5 with one record behind it: the record is kept and the file is marked short of
    // its count rather than refused.
    const RecordFileContent tooMany = DecodeRecordFile(Fixture::recordsFile({{1, QDateTime(QDate(2026, 1, 1), QTime(1, 0))}}, 5));
    ASSERT_TRUE(tooMany.valid);
    EXPECT_EQ(tooMany.records.size(), 1u);
    EXPECT_TRUE(tooMany.shortOfCount());
    // A count of 0 yields no records even with one present, so the count limits what is read.
    EXPECT_EQ(DecodeRecordFile(Fixture::recordsFile({{1, QDateTime(QDate(2026, 1, 1), QTime(1, 0))}}, 0)).records.size(), 0u);

    for (UserFileLayout layout : {UserFileLayout::Yg5, UserFileLayout::QueltYg, UserFileLayout::Yg2}) {
        SCOPED_TRACE(int(layout));
        const QByteArray file = Fixture::userFile(fixtureLayout(layout), somePeople());
        // For every user layout, one byte short of the records or of the header is refused, and a
        // header alone is accepted.
        EXPECT_FALSE(DecodeUserFile(layout, file.chopped(1)).valid);
        EXPECT_FALSE(DecodeUserFile(layout, file.left(UserFileHeaderBytes(layout) - 1)).valid);
        EXPECT_TRUE(DecodeUserFile(layout, file.left(UserFileHeaderBytes(layout))).valid);
        // A count of 9 with three people: the three are read and the file is marked short.
        const UserFileContent tooMany = DecodeUserFile(layout, Fixture::userFile(fixtureLayout(layout), somePeople(), 9));
        EXPECT_EQ(tooMany.users.size(), 3u);
        EXPECT_TRUE(tooMany.shortOfCount());
    }
    // A count of 3 with one template. The "tail" added below is four stray bytes, too few for a
    // second template.
    const QByteArray fingers = Fixture::templateFile(
        Fixture::TemplateLayout::Finger338, {{1, 0, Fixture::templateBytes(Fixture::TemplateLayout::Finger338, 'q')}}, 3);
    EXPECT_FALSE(DecodeTemplateFile(TemplateFileLayout::Finger338, hex("0001")).valid);
    // Unlike in the record file, stray bytes do not refuse the template file: the one template is
    // kept and the file is short of its count.
    const TemplateFileContent partial = DecodeTemplateFile(TemplateFileLayout::Finger338, fingers + "tail");
    ASSERT_TRUE(partial.valid);
    EXPECT_EQ(partial.templates.size(), 1u);
    EXPECT_TRUE(partial.shortOfCount());
}

TEST(UsbRecordsCsv, LinesHeaderAndEnd)
{
    // The header must contain a comma, and lines may end in CRLF or LF. The line after record 5
    // starts with an empty field, so reading stops there and record 6 is never seen.
    const QByteArray csv = "No,Mchn,EnNo,Name,Mode,Date,Time,a,b,c,d,Status\r\n"
                           "1,1,0012,Ann,1,2026-03-02,08:01:02,,,,,2\r\n"
                           "2,1,15,Bo,1,2026/3/2,8:05,,,,,0\n"
                           "3,1,1x5,Cy,1,2026-03-02,08:05:00,,,,,1\n"
                           "4,1,16,Di,1,2026-02-30,08:05:00,,,,,1\n"
                           "5,1,17,Ed,1,2026-03-02,8:05:00,,,,,x\n"
                           ",after the end mark\n"
                           "6,1,18,Fa,1,2026-03-02,08:05:00,,,,,1\n";
    const CsvFileContent c = DecodeRecordsCsv(csv);
    ASSERT_TRUE(c.valid);
    // Five data lines before the end mark give five entries, invalid ones included, each with its
    // own valid flag.
    ASSERT_EQ(c.records.size(), 5u);
    EXPECT_TRUE(c.records[0].valid);
    EXPECT_EQ(c.records[0].userId, QStringLiteral("0012"));
    EXPECT_EQ(c.records[0].checkTime.text(), QStringLiteral("2026-03-02 08:01:02"));
    // Status 2 gives check type 1.
    EXPECT_EQ(c.records[0].checkType, 1);
    // "2026/3/2" with "8:05" and no seconds is read as 2026-03-02 08:05:00. Status 0 gives check
    // type 0.
    EXPECT_EQ(c.records[1].checkTime.text(), QStringLiteral("2026-03-02 08:05:00"));
    EXPECT_EQ(c.records[1].checkType, 0);
    EXPECT_FALSE(c.records[2].valid); // user id not digits
    EXPECT_EQ(c.records[2].lineNumber, 4);
    EXPECT_FALSE(c.records[3].valid); // no such day
    EXPECT_TRUE(c.records[4].valid);
    EXPECT_EQ(c.records[4].checkType, 0); // status not a number

    // A first line without a comma refuses the whole file, and so does an empty file.
    EXPECT_FALSE(DecodeRecordsCsv("no comma here\n1,2,3\n").valid);
    EXPECT_FALSE(DecodeRecordsCsv("").valid);
    EXPECT_EQ(DecodeRecordsCsv("a,b\n\n1,1,5,x,1,2026-03-02,08:00:00\n").records.size(), 0u); // an empty line ends it
}

// Random bytes and mutations of valid files go through every reader without a crash, and what a
// reader accepts stays within the file.
TEST(UsbFileReaders, RandomAndMutatedBytes)
{
    // The fixed seed gives every run the same bytes, so a failure can be repeated.
    QRandomGenerator rng(4711);
    std::vector<QByteArray> seeds = {
        Fixture::recordsFile({{1, QDateTime(QDate(2026, 1, 1), QTime(1, 0))}}),
        Fixture::userFile(Fixture::UserLayout::Yg5, somePeople()),
        Fixture::userFile(Fixture::UserLayout::QueltYg, somePeople()),
        Fixture::userFile(Fixture::UserLayout::Yg2, somePeople()),
        Fixture::templateFile(Fixture::TemplateLayout::Finger338, {{1, 0, Fixture::templateBytes(Fixture::TemplateLayout::Finger338, 'a')}}),
        QByteArray("h,e\n1,2,3,4,5,6,7,8,9,10,11,12\n"),
    };
    for (int round = 0; round < 400; ++round) {
        // Seeds cycle through six valid files: records, three user layouts, one template file and
        // a small CSV.
        QByteArray bytes = seeds[size_t(round) % seeds.size()];
        // Every third round (round 0 included) is pure noise of 0 to 199 bytes. The other rounds
        // change up to four bytes of a seed.
        if (round % 3 == 0) {
            bytes = QByteArray(int(rng.bounded(200)), '\0');
            for (char &b : bytes)
                b = char(rng.bounded(256));
        } else {
            // The empty check stops the loop, since an empty array has no index to pick.
            for (int m = 0; m < 4 && !bytes.isEmpty(); ++m)
                bytes[int(rng.bounded(bytes.size()))] = char(rng.bounded(256));
            // Every fifth round also cuts the array to a random length, from 0 up to its full
            // size.
            if (round % 5 == 0)
                bytes.truncate(int(rng.bounded(bytes.size() + 1)));
        }
        // A reader never claims more records than the bytes could hold: 14 bytes per record entry,
        // and each layout's own record size for users and templates.
        EXPECT_LE(qsizetype(DecodeRecordFile(bytes).records.size()) * 14, bytes.size());
        for (UserFileLayout l : {UserFileLayout::Yg5, UserFileLayout::QueltYg, UserFileLayout::Yg2})
            EXPECT_LE(qsizetype(DecodeUserFile(l, bytes).users.size()) * UserRecordBytes(l), bytes.size());
        for (TemplateFileLayout l : {TemplateFileLayout::Finger338, TemplateFileLayout::Finger6144, TemplateFileLayout::Face})
            EXPECT_LE(qsizetype(DecodeTemplateFile(l, bytes).templates.size()) * TemplateRecordBytes(l), bytes.size());
        // The CSV reader's result is not checked; it only has to get through the bytes.
        DecodeRecordsCsv(bytes);
    }
}
