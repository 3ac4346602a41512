// The search and setting datagrams: the parser on replies of every length, the builder's layout
// and its refusal of bad fields, and a run over random and mutated datagrams.

#include "support/simterminal/SimUdpResponder.h"
#include "terminals/discovery/DiscoveryFrames.h"
#include "terminals/protocol/Crc16.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace terminals::discovery;

namespace {

QByteArray hex(const char *text)
{
    // QByteArray::fromHex skips characters that are not hex digits, so the space in the setting
    // header's text is ignored.
    return QByteArray::fromHex(text);
}

TEST(DiscoveryFrames, SearchRequestIsTheFixedFrame)
{
    // The search request is always these ten bytes.
    EXPECT_EQ(SearchRequest(), hex("A5000000000200004723"));
}

TEST(DiscoveryFrames, ReplyFieldsShortAndLong)
{
    simterminal::SimUdpTerminal t;
    // 4294967295 is the largest 32-bit value, so the reply's machine number must be read unsigned
    // and in full.
    t.machineNo = 4294967295u;
    // Mode 3 in the simulator's reply reads back as ClientWifi.
    t.mode = 3;
    const auto shortReply = ParseSearchReply(simterminal::SimUdpResponder::searchReply(t));
    ASSERT_TRUE(shortReply);
    EXPECT_EQ(shortReply->machineNo, 4294967295u);
    EXPECT_EQ(shortReply->deviceType, QStringLiteral("FP-800"));
    EXPECT_EQ(shortReply->serialNumber, QStringLiteral("SN0001"));
    EXPECT_EQ(shortReply->ip, QStringLiteral("192.168.1.201"));
    EXPECT_EQ(shortReply->mask, QStringLiteral("255.255.255.0"));
    EXPECT_EQ(shortReply->gateway, QStringLiteral("192.168.1.1"));
    EXPECT_EQ(shortReply->mac, QStringLiteral("00-1A-2B-3C-4D-5E"));
    EXPECT_EQ(shortReply->serverIp, QStringLiteral("192.168.1.10"));
    EXPECT_EQ(shortReply->serverPort, 5010);
    EXPECT_EQ(shortReply->mode, ReplyMode::ClientWifi);
    EXPECT_EQ(shortReply->firmware, QStringLiteral("V1.2.3"));
    EXPECT_FALSE(shortReply->hasDns);
    EXPECT_TRUE(shortReply->serverUrl.isEmpty());

    // The long reply is exactly kLongSearchReply bytes and adds the DNS address and the server URL
    // to the short one.
    t.longReply = true;
    const QByteArray longDatagram = simterminal::SimUdpResponder::searchReply(t);
    ASSERT_EQ(longDatagram.size(), kLongSearchReply);
    const auto longReply = ParseSearchReply(longDatagram);
    ASSERT_TRUE(longReply);
    EXPECT_TRUE(longReply->hasDns);
    EXPECT_EQ(longReply->dns, QStringLiteral("8.8.8.8"));
    EXPECT_EQ(longReply->serverUrl, QStringLiteral("att.example.org"));
}

// The classifier and the parser must agree: a datagram parses only when it is classed as a search
// reply.
TEST(DiscoveryFrames, DatagramsByLengthAndCommand)
{
    const QByteArray reply = simterminal::SimUdpResponder::searchReply({});
    struct Case {
        const char *what;
        QByteArray datagram;
        DatagramKind kind;
    };
    QByteArray wrongStart = reply;
    // Any first byte other than 0xA5 makes the datagram ignored.
    wrongStart[0] = 0x5A;
    // The refusal and the acknowledgement differ only in byte 6, 01 against 00. Only the 00 form
    // counts as an acknowledgement.
    QByteArray refusedAck = hex("A500000001830100001234");
    QByteArray ack = hex("A500000001830000001234");
    // kMinSearchReply is the shortest reply accepted, ending with the firmware, and one byte less
    // is ignored. Adding 300 bytes to a valid reply makes it too long.
    const Case cases[] = {
        {"empty", {}, DatagramKind::Ignored},
        {"nine bytes", reply.left(9), DatagramKind::Ignored},
        {"truncated reply", reply.left(20), DatagramKind::Ignored},
        {"one short of the firmware", reply.left(kMinSearchReply - 1), DatagramKind::Ignored},
        {"up to the firmware", reply.left(kMinSearchReply), DatagramKind::SearchReply},
        {"short reply", reply, DatagramKind::SearchReply},
        {"over-long", reply + QByteArray(300, 'x'), DatagramKind::Ignored},
        {"wrong start", wrongStart, DatagramKind::Ignored},
        {"the search itself", SearchRequest(), DatagramKind::Ignored},
        {"acknowledgement", ack, DatagramKind::SetAcknowledgement},
        {"refusal", refusedAck, DatagramKind::Ignored},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ClassifyDatagram(c.datagram), c.kind);
        EXPECT_EQ(ParseSearchReply(c.datagram).has_value(), c.kind == DatagramKind::SearchReply);
    }
    // DNS and URL only from 178-byte replies.
    EXPECT_FALSE(ParseSearchReply(reply + QByteArray(100, '\1'))->hasDns);
}

TEST(DiscoveryFrames, AcknowledgementKeyIsTheFirstElevenBytes)
{
    // The key is the first eleven bytes as upper-case hex, so any bytes after them do not change
    // it.
    const QByteArray ack = hex("A50000000783000000AABB");
    EXPECT_EQ(AcknowledgementKey(ack), QStringLiteral("A50000000783000000AABB"));
    EXPECT_EQ(AcknowledgementKey(ack + "tail"), AcknowledgementKey(ack));
}

// A valid setting that every case starts from: the largest machine number, client mode, and a user
// name and password that fit their 12-byte fields.
NetworkSetting setting()
{
    NetworkSetting s;
    s.userName = QStringLiteral("admin");
    s.password = QStringLiteral("68093");
    s.mac = QStringLiteral("00-1A-2B-3C-4D-5E");
    s.machineNo = QStringLiteral("4294967295");
    s.ip = QStringLiteral("10.1.2.3");
    s.mask = QStringLiteral("255.255.0.0");
    s.gateway = QStringLiteral("10.1.0.1");
    s.serverIp = QStringLiteral("10.1.0.9");
    s.port = QStringLiteral("5010");
    s.mode = SetMode::Client;
    return s;
}

TEST(DiscoveryFrames, SettingLayoutWithoutAndWithDns)
{
    // Without DNS the frame is 67 bytes, and bytes 6 and 7 hold 0x0039, which is 57, ten less than
    // the size. With DNS they hold 0x00A1, which is 161, ten less than 171.
    const auto frame = BuildNetworkSetting(setting());
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->size(), 67);
    EXPECT_EQ(frame->left(8), hex("A5000000000300 39"));
    EXPECT_EQ(frame->mid(8, 4), hex("0A010203"));
    EXPECT_EQ(frame->mid(12, 4), hex("FFFF0000"));
    EXPECT_EQ(frame->mid(16, 4), hex("0A010001"));
    EXPECT_EQ(frame->mid(20, 6), hex("001A2B3C4D5E"));
    EXPECT_EQ(frame->mid(26, 4), hex("0A010009"));
    // Port 5010 is 13 92, high byte first, followed by the byte 01.
    EXPECT_EQ(frame->mid(30, 3), hex("139201"));
    // Machine number 4294967295 fills the four bytes FF FF FF FF, followed by four zero bytes.
    EXPECT_EQ(frame->mid(33, 8), hex("FFFFFFFF00000000"));
    // The user name and the password each take 12 bytes, padded with zeros after the text.
    EXPECT_EQ(frame->mid(41, 12), QByteArray("admin") + QByteArray(7, '\0'));
    EXPECT_EQ(frame->mid(53, 12), QByteArray("68093") + QByteArray(7, '\0'));
    // The CRC covers bytes 0 to 64 and is written low byte first.
    const quint16 crc = terminals::CalcCRC16(frame->left(65));
    EXPECT_EQ(quint8(frame->at(65)), crc & 0xFF);
    EXPECT_EQ(quint8(frame->at(66)), crc >> 8);

    NetworkSetting dns = setting();
    dns.dns = QStringLiteral("1.1.1.1");
    dns.serverUrl = QStringLiteral("att.example.org");
    const auto withDns = BuildNetworkSetting(dns);
    ASSERT_TRUE(withDns);
    // DNS adds 104 bytes: the DNS address at 65, the URL from 69 with a zero after it, and then
    // the CRC. From 69 to 168 that leaves room for 100 URL bytes.
    ASSERT_EQ(withDns->size(), 171);
    EXPECT_EQ(withDns->mid(6, 2), hex("00A1"));
    EXPECT_EQ(withDns->mid(65, 4), hex("01010101"));
    EXPECT_EQ(withDns->mid(69, 16), QByteArray("att.example.org") + '\0');
}

TEST(DiscoveryFrames, SettingRefusesEveryBadField)
{
    struct Case {
        const char *what;
        std::function<void(NetworkSetting &)> change;
        SettingFault fault;
    };
    // Each case spoils one field of the valid setting. 4294967296 is one past 32 bits, 65536 is
    // one past 16 bits, a MAC needs six parts, 13 letters overflow the 12-byte user and password
    // fields, and a URL may have at most 100 letters.
    const Case cases[] = {
        {"three parts", [](NetworkSetting &s) { s.ip = QStringLiteral("10.1.2"); }, SettingFault::Ip},
        {"five parts", [](NetworkSetting &s) { s.mask = QStringLiteral("255.255.0.0.0"); }, SettingFault::Mask},
        {"part above 255", [](NetworkSetting &s) { s.gateway = QStringLiteral("10.1.0.256"); }, SettingFault::Gateway},
        {"empty part", [](NetworkSetting &s) { s.serverIp = QStringLiteral("10..0.9"); }, SettingFault::ServerIp},
        {"sign", [](NetworkSetting &s) { s.ip = QStringLiteral("10.1.2.+3"); }, SettingFault::Ip},
        {"machine number too big", [](NetworkSetting &s) { s.machineNo = QStringLiteral("4294967296"); }, SettingFault::MachineNo},
        {"machine number text", [](NetworkSetting &s) { s.machineNo = QStringLiteral("abc"); }, SettingFault::MachineNo},
        {"port too big", [](NetworkSetting &s) { s.port = QStringLiteral("65536"); }, SettingFault::Port},
        {"port text", [](NetworkSetting &s) { s.port = QStringLiteral("50a"); }, SettingFault::Port},
        {"mac", [](NetworkSetting &s) { s.mac = QStringLiteral("00-1A-2B-3C-4D"); }, SettingFault::Mac},
        {"user name", [](NetworkSetting &s) { s.userName = QStringLiteral("thirteen-long"); }, SettingFault::UserName},
        {"password", [](NetworkSetting &s) { s.password = QStringLiteral("0123456789abc"); }, SettingFault::Password},
        {"dns", [](NetworkSetting &s) { s.dns = QStringLiteral("1.1.1"); }, SettingFault::Dns},
        {"url", [](NetworkSetting &s) { s.dns = QStringLiteral("1.1.1.1"); s.serverUrl = QString(101, QLatin1Char('u')); }, SettingFault::ServerUrl},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NetworkSetting s = setting();
        c.change(s);
        // Starts at None, so a build that fails without naming a fault would show up.
        SettingFault fault = SettingFault::None;
        EXPECT_FALSE(BuildNetworkSetting(s, &fault));
        EXPECT_EQ(fault, c.fault);
    }
}

TEST(DiscoveryFrames, RandomAndMutatedDatagramsNeverBreakTheParser)
{
    // The fixed seed makes the 20000 rounds repeatable. Odd rounds are random bytes, and every
    // other one of them gets 0xA5 first and 0x82 or 0x83 at byte 5. Even rounds are the long valid
    // reply cut short, with up to seven bytes changed.
    QRandomGenerator random(20261212);
    simterminal::SimUdpTerminal t;
    t.longReply = true;
    const QByteArray valid = simterminal::SimUdpResponder::searchReply(t);
    for (int i = 0; i < 20000; ++i) {
        QByteArray d;
        if (i % 2) {
            d.resize(random.bounded(0, 400));
            for (char &c : d)
                c = char(random.bounded(256));
            if (d.size() > 5 && i % 4 == 1) {
                d[0] = char(0xA5);
                d[5] = char(i % 8 == 1 ? 0x82 : 0x83);
            }
        } else {
            d = valid.left(random.bounded(0, int(valid.size()) + 1));
            for (int n = random.bounded(0, 8); n > 0 && !d.isEmpty(); --n)
                d[random.bounded(int(d.size()))] = char(random.bounded(256));
        }
        const DatagramKind kind = ClassifyDatagram(d);
        const auto reply = ParseSearchReply(d);
        // Whatever the bytes, the parser must agree with the classifier, never accept fewer than
        // kMinSearchReply bytes, report DNS only at exactly kLongSearchReply bytes, and keep the
        // URL to 100 letters.
        ASSERT_EQ(reply.has_value(), kind == DatagramKind::SearchReply);
        if (reply) {
            ASSERT_GE(d.size(), kMinSearchReply);
            ASSERT_EQ(reply->hasDns, d.size() == kLongSearchReply);
            ASSERT_LE(reply->serverUrl.size(), 100);
        }
    }
}

} // namespace
