/*
 * Checks the binary user record exchanged with terminals: which layout, record size, batch size
 * and commands a model and firmware get, how each field is packed and read back, and the
 * model-specific rules for verification modes, administrator groups, iris template bits and
 * template numbering. In the shown records the first 12 bytes are a 5-byte id, a 3-byte password
 * and a 4-byte card, the name starts at byte 12 and a flag byte ends the record. Code-page names
 * depend on the global system code page, which the fixture sets back to 936 after each test.
 */
#include "codepage/CodeTables.h"
#include "platform/TextCodec.h"
#include "support/QtPrinters.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/TemplateLayout.h"
#include "terminals/protocol/UserRecord.h"

#include <gtest/gtest.h>

using namespace terminals;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Bundles model, firmware and the extra-user-bytes flag, the three inputs that pick the layout.
UserCodecContext ctxFor(const char *model, const char *firmware, bool extra)
{
    return {QString::fromLatin1(model), QString::fromLatin1(firmware), extra};
}

class UserRecord : public ::testing::Test {
protected:
    void TearDown() override { platform::setSystemCodePage(936); }
};

TEST_F(UserRecord, LayoutChosenInOrderOfPrecedence)
{
    struct Case { const char *model; const char *firmware; bool extra; UserLayout layout; int size; int perRequest; quint8 read; quint8 write; };
    const Case cases[] = {
        {"XR6285", "R5.39.80", true, UserLayout::LongUtf16, 50, 8, cmd::ReadLongUsers, cmd::WriteLongUsers},
        {"K8", "V2.00.00", true, UserLayout::Utf8, 84, 6, cmd::ReadUsers, cmd::WriteUsers},
        {"LJ82", "V2.00.00", true, UserLayout::ShortUtf16, 40, 8, cmd::ReadLongUsers, cmd::WriteLongUsers},
        {"LJ82", "V1.00.00", false, UserLayout::CodePage, 30, 12, cmd::ReadLongUsers, cmd::WriteLongUsers},
    };
    for (const Case &c : cases) {
        // K8 gets UTF-8 even with extra bytes, where LJ82 with extra bytes gets the short UTF-16
        // layout and without them the code-page one.
        const UserLayoutInfo info = UserLayoutFor(QString::fromLatin1(c.model), QString::fromLatin1(c.firmware), c.extra);
        EXPECT_EQ(info.layout, c.layout) << c.model;
        EXPECT_EQ(info.recordSize(), c.size) << c.model;
        EXPECT_EQ(info.perRequest, c.perRequest) << c.model;
        EXPECT_EQ(info.readCommand, c.read) << c.model;
        EXPECT_EQ(info.writeCommand, c.write) << c.model;
    }
}

// Every layout carries the same person both ways; only the name field and its offset change.
TEST_F(UserRecord, RoundTripPerLayout)
{
    const UserCodecContext layouts[] = {
        ctxFor("XR6285", "R5.39.80", false), ctxFor("K8", "V1.00.00", false),
        ctxFor("LJ82", "V2.00.00", true), ctxFor("LJ82", "V1.00.00", false)};
    TerminalUser person;
    // 0xFF00000102 fills the 5-byte id field; an id of 0x10000000000 needs a sixth byte and is
    // refused further down.
    person.userId = 0xFF00000102ull;
    person.password = QStringLiteral("0012");
    person.card = QStringLiteral("305419896");
    person.name = QStringLiteral("张三");
    person.dept = 3;
    person.group = 2;
    person.userFlag = 0;
    for (const UserCodecContext &ctx : layouts) {
        QByteArray record;
        ASSERT_EQ(EncodeUserRecord(ctx, person, record), UserRecordError::None) << ctx.model.toStdString();
        const UserLayoutInfo info = UserLayoutFor(ctx.model, ctx.firmware, ctx.extraUserBytes);
        ASSERT_EQ(record.size(), info.recordSize());
        // Trace: the id as ff00000102, the password "0012" as 40000c, and the card 305419896 as
        // 12345678, which is 0x12345678.
        EXPECT_EQ(record.left(12), hex("ff00000102" "40000c" "12345678")) << ctx.model.toStdString();
        EXPECT_EQ(quint8(record.back()), 0x50); // card byte 0 is not zero
        TerminalUser back = DecodeUserRecord(ctx, record);
        EXPECT_EQ(back.userId, person.userId);
        EXPECT_EQ(back.password, QStringLiteral("0012"));
        EXPECT_EQ(back.card, person.card);
        EXPECT_EQ(back.name, person.name) << ctx.model.toStdString();
        EXPECT_EQ(back.dept, 3);
        EXPECT_EQ(back.group, 2);
        EXPECT_FALSE(back.administrator);
    }
}

TEST_F(UserRecord, PasswordField)
{
    struct Case { const char *text; const char *wire; };
    // The first nibble is the digit count and the low 20 bits the value: "0012" is 4 and 0x0000c,
    // "999999" is 6 and 0xf423f; an empty password is all ff.
    const Case cases[] = {{"", "ffffff"}, {"0012", "40000c"}, {"7", "100007"}, {"000000", "600000"}, {"999999", "6f423f"}};
    for (const Case &c : cases) {
        const auto wire = EncodeUserPassword(QString::fromLatin1(c.text));
        ASSERT_TRUE(wire) << c.text;
        EXPECT_EQ(*wire, hex(c.wire)) << c.text;
        EXPECT_EQ(DecodeUserPassword(*wire), QString::fromLatin1(c.text));
    }
    // What would not fit the digit nibble and the 20-bit value is refused, never sent corrupted.
    for (const char *bad : {"1234567", "12a4", " 12", "-1", "1048576"})
        EXPECT_FALSE(EncodeUserPassword(QString::fromLatin1(bad))) << bad;
    // More stored digits than announced: only the last n count.
    EXPECT_EQ(DecodeUserPassword(hex("2004d2")), QStringLiteral("34"));
}

TEST_F(UserRecord, RefusedPeopleAndEmptyCard)
{
    const UserCodecContext ctx = ctxFor("LJ82", "V1.00.00", false);
    TerminalUser p;
    p.userId = 42;
    QByteArray record;
    ASSERT_EQ(EncodeUserRecord(ctx, p, record), UserRecordError::None);
    // With no card the card field is all ff.
    EXPECT_EQ(record.mid(8, 4), hex("ffffffff"));
    EXPECT_EQ(quint8(record.back()), 0x50); // no card still sets 0x10: its first byte is FF
    // Both an all-ff and an all-zero card field read back as no card.
    EXPECT_TRUE(DecodeUserRecord(ctx, record).card.isEmpty());
    record.replace(8, 4, hex("00000000"));
    EXPECT_TRUE(DecodeUserRecord(ctx, record).card.isEmpty());

    p.card = QStringLiteral("5");
    ASSERT_EQ(EncodeUserRecord(ctx, p, record), UserRecordError::None);
    // Card "5" packs as 00000005, so its first byte is zero and the flag byte loses 0x10, giving
    // 0x40.
    EXPECT_EQ(quint8(record.back()), 0x40);

    TerminalUser badPin = p, badCard = p, badId = p;
    badPin.password = QStringLiteral("12345678");
    badCard.card = QStringLiteral("4294967296");
    badId.userId = 0x10000000000ull;
    // An 8-digit password, a card of 2^32 and an id of 2^40 each overflow their field and are
    // refused with their own error.
    EXPECT_EQ(EncodeUserRecord(ctx, badPin, record), UserRecordError::BadPassword);
    EXPECT_EQ(EncodeUserRecord(ctx, badCard, record), UserRecordError::BadCard);
    EXPECT_EQ(EncodeUserRecord(ctx, badId, record), UserRecordError::BadUserId);
}

TEST_F(UserRecord, AdministratorGroupAndRole)
{
    struct Case { const char *model; const char *firmware; bool extra; int groupByte; int expected; };
    const Case cases[] = {
        {"LJ82", "V2.00.00", true, 0, 1},  // layout C reads the group; 0 becomes 1
        {"LJ82", "V2.00.00", true, 17, 1}, // above 16 becomes 1
        {"LJ82", "V2.00.00", true, 5, 5},
        {"LJ82", "V1.00.00", false, 5, 1}, // other layouts do not read it
    };
    for (const Case &c : cases) {
        const UserCodecContext ctx = ctxFor(c.model, c.firmware, c.extra);
        TerminalUser admin;
        admin.userId = 1;
        admin.administrator = true;
        admin.adminGroup = c.groupByte;
        QByteArray record;
        ASSERT_EQ(EncodeUserRecord(ctx, admin, record), UserRecordError::None);
        // 0xD0 is the 0x50 of an empty card plus the administrator bit 0x80.
        EXPECT_EQ(quint8(record.back()), 0xD0);
        // The administrator group byte sits just before the flag byte and is written as given,
        // even when out of range.
        EXPECT_EQ(quint8(record.at(record.size() - 2)), c.groupByte);
        const TerminalUser back = DecodeUserRecord(ctx, record);
        EXPECT_TRUE(back.administrator);
        // Only layout C corrects the group when reading; the other layout yields 1 whatever the
        // byte holds.
        EXPECT_EQ(back.adminGroup, c.expected) << c.model << " " << c.groupByte;
    }
}

TEST_F(UserRecord, VerificationModeByModel)
{
    struct Case { const char *model; int wire; int flag; };
    // K8 reads wire values 2, 3, 8, 16 and 24 as flags 4, 2, 3, 1 and 5, and an unlisted 6 as 0;
    // FACE7 and G6MAXI agree on the shown values, Z2 and H8A differ, and LJ82 passes 7 through.
    const Case fromWire[] = {
        {"K8", 2, 4}, {"K8", 3, 2}, {"K8", 8, 3}, {"K8", 16, 1}, {"K8", 24, 5}, {"K8", 6, 0},
        {"FACE7", 16, 1}, {"G6MAXI", 8, 3}, {"Z2", 3, 1}, {"H8A", 2, 0}, {"LJ82", 7, 7}};
    for (const Case &c : fromWire)
        EXPECT_EQ(UserFlagFromWire(QString::fromLatin1(c.model), quint8(c.wire)), c.flag) << c.model << " " << c.wire;

    const Case toWire[] = {
        {"K8", 16, 1}, {"K8", 3, 2}, {"K8", 8, 3}, {"K8", 2, 4}, {"K8", 24, 5}, {"K8", 6, 0},
        {"LJ82", 4, 4}, {"LJ82", 0, 5}, {"IRIS8049", 240, 1}};
    for (const Case &c : toWire) {
        TerminalUser u;
        u.userFlag = c.flag;
        EXPECT_EQ(UserFlagToWire(QString::fromLatin1(c.model), u), c.wire) << c.model << " " << c.flag;
    }
    // Z2/H8 derive the mode from the card and the templates.
    TerminalUser u;
    // With no card and no templates Z2 sends 2; a card makes it 1.
    EXPECT_EQ(UserFlagToWire(QStringLiteral("Z2"), u), 2);
    u.card = QStringLiteral("9");
    EXPECT_EQ(UserFlagToWire(QStringLiteral("Z2"), u), 1);
    u.hasTemplates = true;
    // H8 with both a card and templates sends 3.
    EXPECT_EQ(UserFlagToWire(QStringLiteral("H8"), u), 3);
}

TEST_F(UserRecord, IrisKeepsOnlyItsTemplateBit)
{
    QByteArray record;
    TerminalUser u;
    u.userId = 9;
    const UserCodecContext iris = ctxFor("IRIS5273", "V1.00.00", false);
    const UserCodecContext plain = ctxFor("LJ82", "V1.00.00", false);
    ASSERT_EQ(EncodeUserRecord(plain, u, record), UserRecordError::None);
    // Bytes 25 and 26 hold the template flags, high byte first.
    record[25] = char(0xFF);
    record[26] = char(0x03);
    EXPECT_EQ(DecodeUserRecord(plain, record).templateFlags, 0xFF03);
    // The iris model keeps only bit 0x08 of the high byte, so 0xFF03 reads as 0x0803.
    EXPECT_EQ(DecodeUserRecord(iris, record).templateFlags, 0x0803);
}

TEST_F(UserRecord, CodePageNamesFollowTheSystemCodePage)
{
    TerminalUser u;
    u.userId = 1;
    u.name = QStringLiteral("系統");
    QByteArray record;
    platform::setSystemCodePage(950);
    ASSERT_EQ(EncodeUserRecord(ctxFor("LJ82", "V1.00.00", false), u, record), UserRecordError::None);
    // On a 950 system a model that keeps GBK gets the Big5 bytes converted to GBK, padded to the
    // 10-byte name field.
    EXPECT_EQ(record.mid(12, 10), codepage::Big5ToGbk(QByteArray::fromHex("a874b2ce")) + QByteArray(6, '\0'));
    EXPECT_EQ(DecodeUserRecord(ctxFor("LJ82", "V1.00.00", false), record).name, u.name);
    // A model with its own Big5 texts gets the Big5 bytes unconverted.
    ASSERT_EQ(EncodeUserRecord(ctxFor("XR6285", "V1.00.00", false), u, record), UserRecordError::None);
    EXPECT_EQ(record.mid(12, 10), QByteArray::fromHex("a874b2ce000000000000"));
    // Each model reads its own bytes back to the same name.
    EXPECT_EQ(DecodeUserRecord(ctxFor("XR6285", "V1.00.00", false), record).name, u.name);
}

TEST_F(UserRecord, ListNeedsTheBytesItAnnounces)
{
    const UserCodecContext ctx = ctxFor("LJ82", "V1.00.00", false);
    TerminalUser u;
    u.userId = 5;
    QByteArray record;
    ASSERT_EQ(EncodeUserRecord(ctx, u, record), UserRecordError::None);
    // The first byte is the record count; a count of one needs exactly one record's bytes after
    // it.
    EXPECT_EQ(DecodeUserRecordList(ctx, QByteArray(1, '\1') + record)->size(), 1u);
    // A count of 2 with only one record's bytes is refused, as is an empty reply.
    EXPECT_FALSE(DecodeUserRecordList(ctx, QByteArray(1, '\2') + record));
    EXPECT_FALSE(DecodeUserRecordList(ctx, {}));
}

TEST(TemplateLayout, SizesAndFingerIdsByModel)
{
    struct Case { const char *model; int size; int asked; int wire; int fingerId; };
    const Case cases[] = {
        {"IRIS5273", 1200, 12, 1, 11}, {"IRIS5273", 1200, 1, 1, 11},
        {"XR6285NQ", 6144, 3, 3, 2},
        {"FACE7", 15360, 1, 10, 10}, {"FACE7", 15360, 12, 10, 10},
        {"LJ82", 338, 1, 1, 0}, {"LJ82", 338, 10, 10, 9},
    };
    for (const Case &c : cases) {
        const QString model = QString::fromLatin1(c.model);
        EXPECT_EQ(TemplateSizeFor(model), c.size) << c.model;
        // Iris maps any asked number to wire number 1 and FACE7 to 10; LJ82 and XR6285NQ send the
        // number asked.
        const int wire = WireTemplateNumber(model, c.asked);
        EXPECT_EQ(wire, c.wire) << c.model << " " << c.asked;
        // In the shown cases the finger id is the wire number minus one, except iris with 11 and
        // FACE7 with 10.
        EXPECT_EQ(FingerIdFor(model, wire), c.fingerId) << c.model << " " << c.asked;
    }
}

} // namespace
