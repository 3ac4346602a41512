// The network dialog's OK as logic: every checked field is validated before anything is written,
// then Wi-Fi, dynamic DNS and the network record go to the simulated terminal.

#include "CommandTestSupport.h"
#include "support/QtPrinters.h"
#include "terminals/commands/NetworkChange.h"
#include "terminals/commands/NetworkCommands.h"
#include "terminals/protocol/CommandCodes.h"

#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;
using namespace commandtest;

namespace {

// Fixture around a simulated terminal numbered 3. The constructor reads its network record once,
// so each test plans its edits against the bytes the terminal really holds.
class NetworkChange : public ::testing::Test {
protected:
    NetworkChange()
    {
        sim->withState([](SimState &s) { s.machineNo = 3; });
        machine.MachineNo = 3;
        EXPECT_TRUE(ReadNetInfo(ctx, read.netParams));
    }
    // Counts the requests of all three write commands, so zero proves that neither the record nor
    // Wi-Fi nor dynamic DNS went out.
    size_t writes() const
    {
        return sim->requestsOf(cmd::WriteNetwork).size() + sim->requestsOf(cmd::WriteDdns).size()
             + sim->requestsOf(cmd::WriteWifi).size();
    }

    std::shared_ptr<SimTerminal> sim = std::make_shared<SimTerminal>();
    SimDirectExchanger link{sim};
    TMachineInfo machine;
    RecordingReport report;
    CommandContext ctx{link, machine, QStringLiteral("3[Gate]"), &report};
    NetworkRead read;
};

} // namespace

TEST(NetworkAddress, OnlyStrictDottedQuadsOtherThanAllOnes)
{
    const struct {
        const char *text;
        bool valid;
    } cases[] = {{"192.168.0.218", true}, {"0.0.0.0", true},       {"255.255.255.0", true},
                 {"255.255.255.255", false}, {"1.2.3", false},     {"1.2.3.256", false},
                 {"1.2.3.4.5", false},       {"a.b.c.d", false},   {"", false},
                 {"1..2.3", false}};
    for (const auto &c : cases)
        EXPECT_EQ(ValidTerminalAddress(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST_F(NetworkChange, NothingCheckedSendsNothing)
{
    NetworkEdits edits;
    edits.mode = netmode::Server;
    // With no checked field the plan sends nothing, and applying such a plan still reports
    // success.
    const NetworkChangePlan plan = PlanNetworkChange(edits, read);
    EXPECT_TRUE(plan.sendsNothing());
    EXPECT_TRUE(ApplyNetworkChange(ctx, plan));
    EXPECT_EQ(writes(), 0u);
}

TEST_F(NetworkChange, AnInvalidFieldWritesNeitherWifiNorDdns)
{
    NetworkEdits edits;
    edits.mode = netmode::ClientWifi;
    edits.wifi = {QStringLiteral("office"), QStringLiteral("secret")};
    edits.urlChecked = true;
    edits.url = QStringLiteral("att.example.org");
    edits.ipChecked = true;
    edits.ip = QStringLiteral("192.168.0.50");
    edits.gatewayChecked = true;
    edits.gateway = QStringLiteral("1.2.3");
    // Every checked field is validated before any write, so one bad gateway also blocks the Wi-Fi
    // and dynamic DNS changes that were valid on their own.
    const NetworkChangePlan plan = PlanNetworkChange(edits, read);
    EXPECT_EQ(plan.invalid, NetworkChangePlan::Field::Gateway);
    EXPECT_FALSE(ApplyNetworkChange(ctx, plan));
    EXPECT_EQ(writes(), 0u);

    // Once the gateway is valid, the all-ones DNS address becomes the field the plan reports as
    // invalid.
    edits.gateway = QStringLiteral("192.168.0.1");
    edits.dnsChecked = true;
    edits.dns = QStringLiteral("255.255.255.255");
    EXPECT_EQ(PlanNetworkChange(edits, read).invalid, NetworkChangePlan::Field::Dns);
}

TEST_F(NetworkChange, CheckedFieldsReplaceTheirBytesAndKeepTheRest)
{
    NetworkEdits edits;
    edits.ipChecked = true;
    edits.ip = QStringLiteral("10.0.0.7");
    edits.portChecked = true;
    // An empty port is not a number, yet the planned record still carries 0x1392 in the port
    // bytes, and portShown reports 5010.
    edits.port = QString(); // not a number
    edits.modeChecked = true;
    edits.mode = netmode::Client;
    const NetworkChangePlan plan = PlanNetworkChange(edits, read);
    ASSERT_TRUE(plan.netParams);
    EXPECT_EQ(plan.portShown, QStringLiteral("5010"));
    EXPECT_FALSE(plan.ddns);
    EXPECT_FALSE(plan.wifi) << "mode 1 leaves Wi-Fi alone";

    // Record offsets: address at 0 to 3, then gateway, mask, MAC and server up to 22, one kept
    // byte, the port at 23 and 24 with its high byte first, and the mode at 25.
    QByteArray expected = read.netParams;
    expected.replace(0, 4, QByteArray::fromHex("0a000007"));
    expected[23] = char(0x13);
    expected[24] = char(0x92);
    expected[25] = char(1);
    EXPECT_EQ(*plan.netParams, expected) << "gateway, mask, MAC and server address as read";

    // Reading the record back after applying shows that the simulated terminal stored exactly the
    // planned bytes.
    ASSERT_TRUE(ApplyNetworkChange(ctx, plan));
    QByteArray again;
    ASSERT_TRUE(ReadNetInfo(ctx, again));
    EXPECT_EQ(again, expected);
}

// A DDNS record never read is never written: its other field would go out blank.
TEST_F(NetworkChange, ADdnsRecordNeverReadIsNotWritten)
{
    NetworkEdits edits;
    edits.mode = netmode::ClientDdns;
    edits.modeChecked = true;
    edits.urlChecked = true;
    edits.url = QStringLiteral("att.example.org");
    const NetworkChangePlan plan = PlanNetworkChange(edits, read);
    EXPECT_EQ(plan.invalid, NetworkChangePlan::Field::DdnsNotRead);
    EXPECT_FALSE(ApplyNetworkChange(ctx, plan));
    EXPECT_EQ(writes(), 0u);
}

TEST_F(NetworkChange, WifiAndDdnsAreWrittenBeforeTheRecordAndOnlyWhenChanged)
{
    read.wifi = {QStringLiteral("office"), QStringLiteral("old")};
    NetworkEdits edits;
    edits.mode = netmode::ClientWifi;
    edits.wifi = read.wifi;
    // Wi-Fi settings equal to those read produce no Wi-Fi write.
    EXPECT_FALSE(PlanNetworkChange(edits, read).wifi) << "unchanged";

    edits.wifi.password = QStringLiteral("new");
    edits.dnsChecked = true;
    edits.dns = QStringLiteral("8.8.8.8");
    // The dynamic DNS record must be read and marked as read first, or the plan refuses it as in
    // the previous test.
    ASSERT_TRUE(ReadDDNS(ctx, read.ddns));
    read.ddnsRead = true;
    const NetworkChangePlan plan = PlanNetworkChange(edits, read);
    ASSERT_TRUE(plan.wifi && plan.ddns);
    // The DNS server belongs to the dynamic DNS record, so with no checked record field the
    // network record itself is not written.
    EXPECT_FALSE(plan.netParams);
    ASSERT_TRUE(ApplyNetworkChange(ctx, plan));
    EXPECT_EQ(sim->snapshot().wifiPassword, QByteArray("new"));
    TDDNS ddns;
    ASSERT_TRUE(ReadDDNS(ctx, ddns));
    EXPECT_EQ(ddns.DnsAddr, QStringLiteral("8.8.8.8"));
}
