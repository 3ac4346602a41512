// The layouts of the network commands: the network record and its wire order, addresses, dynamic
// DNS, Wi-Fi, the two mobile-network layouts and the hardware address.

#include "support/QtPrinters.h"
#include "terminals/protocol/NetworkCodec.h"
#include "terminals/protocol/WirelessCodec.h"

#include <gtest/gtest.h>

using namespace terminals;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so spaces inside the expected
// strings would only group the bytes.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

TEST(NetworkCodec, RecordGoesOutInWireOrderAndComesBack)
{
    // IP 192.168.0.218, gateway 192.168.0.1, mask 255.255.255.0, MAC, server, kept, port 5010, mode 1, kept.
    const QByteArray record = hex("c0a800da" "c0a80001" "ffffff00" "001a2b3c4d5e" "c0a80064" "07" "1392" "01" "09");
    ASSERT_EQ(record.size(), kNetParamsSize);
    // On the wire the gateway moves from second place to just after the MAC, giving address, mask,
    // MAC, gateway and then server; the rest stays in order. NetParamsFromWire undoes the move.
    const QByteArray wire = NetParamsToWire(record);
    EXPECT_EQ(wire, hex("c0a800da" "ffffff00" "001a2b3c4d5e" "c0a80001" "c0a80064" "07" "1392" "01" "09"));
    EXPECT_EQ(NetParamsFromWire(wire), record);
    // A wire record one byte short of the 27 decodes to an empty array, not to a partial record.
    EXPECT_TRUE(NetParamsFromWire(wire.left(26)).isEmpty());
}

TEST(NetworkCodec, Ipv4TextsNeedFourPartsOf0To255)
{
    struct Case {
        const char *text;
        bool valid;
    };
    // Each part must be plain decimal text. A sign, a leading blank, an empty part or four digits
    // such as 0004 fail, even when the value would be in range.
    const Case cases[] = {
        {"192.168.0.218", true}, {"0.0.0.0", true},     {"255.255.255.255", true}, {"192.168.0", false},
        {"1.2.3.4.5", false},    {"1.2.3.256", false},  {"1.2.3.", false},         {"1.2.-3.4", false},
        {"1.2.3.x", false},      {" 1.2.3.4", false},   {"", false},               {"1.2.3.0004", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseIpv4(QString::fromLatin1(c.text)).has_value(), c.valid) << c.text;
    // The four parts come back as bytes in the same order as in the text.
    EXPECT_EQ(ParseIpv4(QStringLiteral("10.0.200.7")), (std::array<quint8, 4>{10, 0, 200, 7}));
    EXPECT_EQ(Ipv4Text(hex("c0a800da")), QStringLiteral("192.168.0.218"));
}

TEST(DdnsCodec, AddressAndServerText)
{
    // The record holds 4 bytes of DNS server address followed by the server name. Here the
    // 15-character name is followed by a zero byte.
    const auto wire = EncodeDdns({QStringLiteral("dyn.example.org"), QStringLiteral("8.8.4.4")});
    ASSERT_TRUE(wire);
    ASSERT_EQ(wire->size(), kDdnsSize);
    EXPECT_EQ(wire->left(4), hex("08080404"));
    EXPECT_EQ(wire->mid(4, 16), QByteArray("dyn.example.org\0", 16));
    const TDDNS back = DecodeDdns(*wire);
    EXPECT_EQ(back.DnsAddr, QStringLiteral("8.8.4.4"));
    EXPECT_EQ(back.ServerUrl, QStringLiteral("dyn.example.org"));

    // Exactly 100 characters: no terminator, read back whole.
    const QString url = QString(96, QLatin1Char('a')) + QStringLiteral(".net");
    const auto full = EncodeDdns({url, QStringLiteral("1.1.1.1")});
    ASSERT_TRUE(full);
    EXPECT_EQ(full->mid(4), url.toLatin1());
    EXPECT_EQ(DecodeDdns(*full).ServerUrl, url);

    // An address that does not parse makes EncodeDdns return nothing, so there is no record to
    // send.
    EXPECT_FALSE(EncodeDdns({url, QStringLiteral("8.8.4")})) << "three parts: nothing to send";
    EXPECT_FALSE(EncodeDdns({url, QStringLiteral("8.8.4.300")})) << "a part above 255";
}

TEST(WifiCodec, NameAndPasswordFields)
{
    EXPECT_EQ(WifiReadRequest(), hex("01"));
    const QByteArray request = EncodeWifi({QStringLiteral("office"), QStringLiteral("s3cret")});
    // 129 bytes: one leading byte, then a 64-byte name field from offset 1 and a 64-byte password
    // field from offset 65, each padded with zeros. DecodeWifi takes the request without its
    // leading byte.
    ASSERT_EQ(request.size(), 129);
    EXPECT_EQ(request.mid(1, 7), QByteArray("office\0", 7));
    EXPECT_EQ(request.mid(65, 7), QByteArray("s3cret\0", 7));
    const WifiSettings back = DecodeWifi(request.mid(1));
    EXPECT_EQ(back.name, QStringLiteral("office"));
    EXPECT_EQ(back.password, QStringLiteral("s3cret"));
}

TEST(MobileCodec, LayoutByReplyLength)
{
    struct Case {
        int length;
        int layout;
    };
    // Among the lengths shown, only 108 and 364 pick layout 1; 80, 100 and even 0 fall to layout
    // 2.
    for (const Case &c : {Case{108, 1}, Case{80, 2}, Case{100, 2}, Case{364, 1}, Case{0, 2}})
        EXPECT_EQ(MobileLayoutOfReplyLength(c.length), c.layout) << c.length;

    // An 80-byte reply: a 32-byte APN, 18-byte user name and password.
    QByteArray wire(80, '\0');
    wire.replace(0, 10, "cmnet.apn2");
    // Bytes 32 to 41 hold the server address, the port 0x1f90 (8080) and the terminal's own
    // address.
    wire.replace(32, 10, hex("0a000001" "1f90" "0a000063"));
    wire.replace(42, 4, "user");
    // The password fills its 18-byte field exactly, with no terminator, and still decodes whole.
    wire.replace(60, 18, "pw-of-eighteen-chr");
    // Byte 78 is carried through unchanged as keptByte. Byte 79 set to 1 reads as enabled.
    wire[78] = char(0xFF);
    wire[79] = 1;
    const QByteArray record = MobileRecordFromWire(wire);
    const MobileSettings s = MobileSettingsFromRecord(record);
    EXPECT_EQ(s.layout, 2);
    EXPECT_EQ(s.apn, QStringLiteral("cmnet.apn2"));
    EXPECT_EQ(s.serverIp, hex("0a000001"));
    EXPECT_EQ(s.port, 8080);
    EXPECT_EQ(s.ip, hex("0a000063"));
    EXPECT_EQ(s.user, QStringLiteral("user"));
    EXPECT_EQ(s.password, QStringLiteral("pw-of-eighteen-chr"));
    EXPECT_EQ(s.keptByte, 0xFF);
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(MobileRecordToWire(record), wire) << "written back in the layout it was read in";
}

TEST(MobileCodec, LayoutOneCutsAndPadsTexts)
{
    MobileSettings s;
    s.apn = QStringLiteral("a-very-long-access-point-name");
    s.serverIp = hex("c0a80001");
    s.port = 5010;
    s.ip = hex("c0a80002");
    s.user = QStringLiteral("u");
    s.password = QString(50, QLatin1Char('p'));
    s.enabled = true;
    s.layout = 1;
    // Layout 1 gives the APN 16 bytes and gives user and password 40 each. Longer texts are cut
    // and shorter ones padded with zeros.
    const QByteArray wire = MobileRecordToWire(MobileRecordFromSettings(s));
    ASSERT_EQ(wire.size(), 108);
    EXPECT_EQ(wire.left(16), QByteArray("a-very-long-acce"));
    EXPECT_EQ(wire.mid(16, 10), hex("c0a80001" "1392" "c0a80002"));
    EXPECT_EQ(wire.mid(26, 40), QByteArray("u").leftJustified(40, '\0'));
    EXPECT_EQ(wire.mid(66, 40), QByteArray(40, 'p')) << "cut to the field";
    // keptByte is never set in this test, yet byte 106 goes out as 0xFF.
    EXPECT_EQ(quint8(wire[106]), 0xFF);
    EXPECT_EQ(wire[107], 1);
    EXPECT_EQ(MobileSettingsFromRecord(MobileRecordFromWire(wire)).apn, QStringLiteral("a-very-long-acce"));
}

TEST(MacCodec, LowerCaseHexPairs)
{
    // Each byte becomes two lower-case hex digits, and the pairs are joined by dashes.
    EXPECT_EQ(MacText(hex("001a2b3c4d5e")), QStringLiteral("00-1a-2b-3c-4d-5e"));
    EXPECT_EQ(MacText(hex("ffffffffffff")), QStringLiteral("ff-ff-ff-ff-ff-ff"));
}

} // namespace
