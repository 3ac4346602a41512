// Discovery and network setting over loopback against the simulated responder: replies listed
// once per MAC, bad datagrams dropped, acknowledgements announced once, credentials never kept.

#include "platform/IniFile.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"
#include "support/simterminal/SimUdpResponder.h"
#include "terminals/discovery/UdpDiscovery.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace terminals::discovery;

namespace {

class Discovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(responder.bind());
        DiscoveryEndpoints endpoints;
        endpoints.target = QHostAddress::LocalHost;
        endpoints.targetPort = responder.port();
        endpoints.bindAddress = QHostAddress::LocalHost;
        endpoints.replyPort = 0;
        discovery.setEndpoints(endpoints);
    }

    // Searches and waits for the reply of the terminal with that machine number. The responder
    // answers from one socket in order, so everything it sent before has been read by then.
    void searchUntil(quint32 machineNo)
    {
        QString error;
        ASSERT_TRUE(discovery.search(&error)) << error.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !found.empty() && found.back().machineNo == machineNo; }, 5000));
    }

    simterminal::SimUdpResponder responder;
    UdpDiscovery discovery;
    std::vector<DiscoveredTerminal> found;
    QMetaObject::Connection collect = QObject::connect(&discovery, &UdpDiscovery::terminalFound,
                                                       [this](const DiscoveredTerminal &t, const QHostAddress &) { found.push_back(t); });
};

simterminal::SimUdpTerminal terminal(quint8 lastMacByte, quint32 machineNo, bool longReply = false)
{
    simterminal::SimUdpTerminal t;
    t.mac[5] = lastMacByte;
    t.machineNo = machineNo;
    t.longReply = longReply;
    return t;
}

TEST_F(Discovery, TwoTerminalsAnsweringTwiceAreListedOnceEach)
{
    responder.addTerminal(terminal(0x01, 11));
    responder.addTerminal(terminal(0x02, 22, true));
    responder.setOptions({.answerTwice = true, .truncatedReply = true, .foreignSender = false});
    searchUntil(22);
    // A second search, ended by a third terminal, comes after every duplicate of the first.
    responder.setOptions({});
    responder.addTerminal(terminal(0x03, 33));
    searchUntil(33);
    std::vector<quint32> numbers;
    for (const DiscoveredTerminal &t : found)
        numbers.push_back(t.machineNo);
    EXPECT_EQ(numbers, (std::vector<quint32>{11, 22, 11, 22, 33})); // each search lists each MAC once
    EXPECT_FALSE(found[0].hasDns);
    EXPECT_TRUE(found[1].hasDns);
    EXPECT_EQ(found[1].mac, QStringLiteral("00-1A-2B-3C-4D-02"));
    EXPECT_EQ(responder.searchesReceived(), 2);
}

TEST_F(Discovery, RepliesFromAnotherSocketAreListedAndGarbageIsDropped)
{
    responder.addTerminal(terminal(0x03, 33));
    responder.setOptions({.answerTwice = false, .truncatedReply = true, .foreignSender = true});
    searchUntil(33);
    // Garbage of any length straight at the listening port.
    QUdpSocket attacker;
    for (int size : {0, 1, 9, 10, 20, 67, 257, 300, 1000})
        attacker.writeDatagram(QByteArray(size, char(0xA5)), QHostAddress::LocalHost, discovery.localPort());
    responder.addTerminal(terminal(0x04, 44));
    searchUntil(44);
    EXPECT_EQ(found.size(), 3u); // 33, then 33 and 44 again
    EXPECT_EQ(found[0].machineNo, 33u);
}

TEST_F(Discovery, SettingIsAcknowledgedOnceAndCredentialsAreChecked)
{
    responder.addTerminal(terminal(0x05, 55));
    responder.setOptions({.answerTwice = true, .truncatedReply = false, .foreignSender = false});
    searchUntil(55);
    QSignalSpy acknowledged(&discovery, &UdpDiscovery::settingAcknowledged);
    QSignalSpy applied(&responder, &simterminal::SimUdpResponder::settingApplied);

    NetworkSetting s;
    s.userName = QStringLiteral("admin");
    s.password = QStringLiteral("wrong");
    s.mac = found[0].mac;
    s.machineNo = QStringLiteral("56");
    s.ip = QStringLiteral("10.9.8.7");
    s.mask = QStringLiteral("255.255.255.0");
    s.gateway = QStringLiteral("10.9.8.1");
    s.serverIp = QStringLiteral("10.9.8.2");
    s.port = QStringLiteral("5011");
    auto refused = BuildNetworkSetting(s);
    ASSERT_TRUE(refused);
    ASSERT_TRUE(discovery.sendSetting(*refused));
    EXPECT_TRUE(refused->isEmpty()); // the datagram with the credentials is wiped

    s.password = QStringLiteral("68093");
    auto good = BuildNetworkSetting(s);
    ASSERT_TRUE(discovery.sendSetting(*good));
    ASSERT_TRUE(applied.wait(5000));
    // The terminal answers twice; both answers are read before the new search's reply.
    found.clear();
    searchUntil(56);
    EXPECT_EQ(acknowledged.size(), 1);
    EXPECT_EQ(found[0].ip, QStringLiteral("10.9.8.7"));
    EXPECT_EQ(found[0].machineNo, 56u);
    ASSERT_EQ(responder.receivedCredentials().size(), 2u);
    EXPECT_EQ(responder.receivedCredentials()[0].second, QStringLiteral("wrong"));

    // A new setting dialog announces the same acknowledgement again.
    discovery.forgetAcknowledgements();
    auto again = BuildNetworkSetting(s);
    ASSERT_TRUE(discovery.sendSetting(*again));
    ASSERT_TRUE(acknowledged.wait(5000));
    EXPECT_EQ(acknowledged.size(), 2);
}

TEST(DiscoveryEndpoints, ComeFromTheSettingsWithBroadcastDefaults)
{
    testsupport::TempProgramFolder folder;
    platform::IniFile ini(folder.file(QStringLiteral("Att.ini")));
    DiscoveryEndpoints e = DiscoveryEndpoints::fromIni(ini);
    EXPECT_EQ(e.target, QHostAddress(QHostAddress::Broadcast));
    EXPECT_EQ(e.targetPort, 5050);
    EXPECT_EQ(e.replyPort, 5060);
    ini.writeString(QStringLiteral("UDP"), QStringLiteral("TargetAddress"), QStringLiteral("127.0.0.1"));
    ini.writeString(QStringLiteral("UDP"), QStringLiteral("TargetPort"), QStringLiteral("6000"));
    ini.writeString(QStringLiteral("UDP"), QStringLiteral("ReplyPort"), QStringLiteral("70000"));
    e = DiscoveryEndpoints::fromIni(ini);
    EXPECT_EQ(e.target, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(e.targetPort, 6000);
    EXPECT_EQ(e.replyPort, 5060); // out of range: the default
}

} // namespace
