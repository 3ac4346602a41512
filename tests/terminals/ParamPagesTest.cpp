// Parameter pages as bytes and as the parameter dialog's fields.

#include "support/QtPrinters.h"
#include "terminals/protocol/ParamPages.h"

#include <gtest/gtest.h>

using namespace terminals;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

TEST(ParamPages, TerminalPassword)
{
    struct Case { const char *digits; const char *bytes; const char *shown; };
    const Case cases[] = {
        {"", "000000", ""},             // empty is written as zeros, not FF FF FF
        {"0012", "40000c", "0012"},     // leading zeros kept by the digit count
        {"5", "100005", "5"},
        {"123456", "61e240", "123456"},
        {"999999", "6f423f", "999999"},
        {"000000", "600000", "000000"},
    };
    // Each row is checked in both directions: the digits encode to the bytes, and the bytes decode
    // to the text shown.
    for (const Case &c : cases) {
        EXPECT_EQ(EncodeTerminalPassword(QString::fromLatin1(c.digits)), hex(c.bytes)) << c.digits;
        EXPECT_EQ(DecodeTerminalPassword(hex(c.bytes)), QString::fromLatin1(c.shown)) << c.bytes;
    }
}

TEST(ParamPages, Page1FieldsAndWrite)
{
    TerminalParamFields f;
    // The page starts with the 8-character firmware text. After it, 0x30 0x0005 reads as the
    // password 005, 0x0a as sleep 10, and 0x21 splits into date format 2 and time format 1.
    Page1ToFields(QByteArray("V1.00.00") + hex("30 0005 0a ff ff 21 ff"), f);
    EXPECT_EQ(f.E_pass, "005");
    EXPECT_EQ(f.E_Sleep, "10");
    EXPECT_EQ(f.E_vol, "") << "255 is not set";
    EXPECT_EQ(f.E_DTFormat, 2);
    EXPECT_EQ(f.E_TTFormat, 1);

    f.E_Sleep = "300"; // above the limit: sent as 250
    f.E_vol = "";
    const QByteArray page = Page1FromFields(f);
    // The write data leaves out the firmware text, sends the empty volume as 0xFF, and ends with
    // two 0xFF bytes.
    EXPECT_EQ(Page1WriteData(page), hex("300005 fa ff ff 21 ff ffff"));
}

TEST(ParamPages, Page2DoorDelayAndBellByModel)
{
    // Thirteen bytes. The last one, 0x1e, is the door-contact delay that G4 reads as 30.
    const QByteArray reply = hex("01 0a 02 05 01 00 03 05 ffffff 0f 1e");
    TerminalParamFields k8, g4, xr;
    // K8 has feature 6: the door-contact delay sits in byte 12 and reads 0.
    Page2ToFields(Page2RecordFromReply(reply, "K8"), "K8", k8);
    Page2ToFields(Page2RecordFromReply(reply, "G4"), "G4", g4);
    Page2ToFields(Page2RecordFromReply(reply, "XR6285"), "XR6285", xr);
    EXPECT_EQ(k8.EdtMagnetic, "0");
    EXPECT_EQ(g4.EdtMagnetic, "30");
    EXPECT_EQ(g4.E_Record, "") << "FF FF FF leaves the alarm empty";
    EXPECT_EQ(g4.E_Workcode, 0) << "above 1 shows as off";
    EXPECT_EQ(g4.E_Ring, 3) << "other models show the byte";
    EXPECT_EQ(xr.E_Ring, 0) << "feature 8: 3 is off";

    g4.E_Record = "6000";
    g4.EdtMagnetic = "251";
    g4.E_Locktime = "99";
    // The alarm 6000 goes out as 0x001388 (5000), the door delay 251 as 0xfa (250) and the lock
    // time 99 as 0x0f. The work code shown as off is written as 0 in byte 3, and two 0xFF bytes
    // close the data.
    EXPECT_EQ(Page2WriteData(Page2RecordFromFields(g4, "G4"), "G4"), hex("01 0a 02 00 01 00 03 0f 001388 0f fa ffff"));
    k8.EdtMagnetic = "10";
    EXPECT_EQ(Page2WriteData(Page2RecordFromFields(k8, "K8"), "K8").mid(12), hex("ffffff")) << "feature 6 writes 255";
    xr.E_Ring = 1;
    EXPECT_EQ(Page2RecordFromFields(xr, "XR6285")[6], '\0') << "feature 8 writes 0 for on";
    xr.E_Ring = 0;
    EXPECT_EQ(Page2RecordFromFields(xr, "XR6285")[6], '\3');
}

TEST(ParamPages, Page3KeepsOnlyItsBytes)
{
    // G4 writes the reply back unchanged. Other models write 0xFF in byte 5, where G4 keeps the
    // Wiegand option.
    const QByteArray reply = hex("02 ff ff 01 ff 01 ffffffffffff 01 ff 02");
    TerminalParamFields g4, k8;
    Page3ToFields(Page3RecordFromReply(reply), "G4", g4);
    Page3ToFields(Page3RecordFromReply(reply), "K8", k8);
    EXPECT_EQ(g4.cbb1, 2);
    EXPECT_EQ(g4.cbb2, 2);
    EXPECT_EQ(g4.cbb3, 1);
    EXPECT_EQ(k8.cbb3, -1) << "the Wiegand option is read only on G4 models";
    EXPECT_EQ(g4.cbb4, 1);
    EXPECT_EQ(g4.cbb5, 1);
    EXPECT_EQ(Page3WriteData(Page3RecordFromFields(g4, "G4")), reply);
    EXPECT_EQ(Page3WriteData(Page3RecordFromFields(g4, "K8")), hex("02 ff ff 01 ff ff ffffffffffff 01 ff 02"));
}

TEST(ParamPages, ExtendedPageReadsUtf8OnK4ButAlwaysWritesUtf16)
{
    const ExtendedInfo info{QStringLiteral("Acme 公司"), QStringLiteral("1 Road"), QStringLiteral("555-1234")};
    // Company name, address and fax sit at offsets 0, 50 and 150 of the 320-byte page. The name
    // goes out as UTF-16 big-endian even for K4, while the fax is single-byte text ending in a
    // zero.
    const QByteArray page = EncodeExtendedPage(info, "K4");
    ASSERT_EQ(page.size(), 320);
    EXPECT_EQ(page.left(4), hex("00410063")) << "UTF-16 big-endian";
    EXPECT_EQ(page.mid(150, 9), QByteArray("555-1234\0", 9));
    // Decoding as K8 reads the UTF-16 page back to the same three texts.
    const ExtendedInfo back = DecodeExtendedPage(page, "K8");
    EXPECT_EQ(back.CompanyName, info.CompanyName);
    EXPECT_EQ(back.CompanyAddr, info.CompanyAddr);
    EXPECT_EQ(back.CompanyFax, info.CompanyFax);

    // A page holding UTF-8 bytes decodes to the UTF-8 name when read as K4.
    QByteArray utf8Page(320, '\0');
    utf8Page.replace(0, 9, QStringLiteral("公司名").toUtf8());
    utf8Page.replace(50, 3, "Rd.");
    EXPECT_EQ(DecodeExtendedPage(utf8Page, "K4").CompanyName, QStringLiteral("公司名"));
    EXPECT_EQ(DecodeExtendedPage(utf8Page, "K7").CompanyAddr, "Rd.");
}

} // namespace
