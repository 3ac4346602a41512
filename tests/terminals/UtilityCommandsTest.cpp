// The utility and network commands against the simulated terminal, in-process and over the
// program's own TCP and serial links: what reaches the terminal, what comes back, and the
// failures the callers see.

#include "CommandTestSupport.h"
#include "support/QtPrinters.h"
#include "terminals/commands/InfoCommands.h"
#include "terminals/commands/NetworkCommands.h"
#include "terminals/commands/UtilityCommands.h"
#include "terminals/protocol/CommandCodes.h"

#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;
using namespace commandtest;

namespace {

// Hex literal to raw bytes for comparing terminal state.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Each test gets a K8PRO with machine number 9 and four message pages, set in the simulator before
// the link is made. TearDown drops the link while sim and ctx still exist.
class UtilityCommands : public ::testing::TestWithParam<ExchangerKind> {
protected:
    void SetUp() override
    {
        sim->withState([](SimState &s) {
            s.machineNo = 9;
            s.model = QStringLiteral("K8PRO");
            s.messagePages = 4;
        });
        machine.MachineNo = 9;
        machine.Model = QStringLiteral("K8PRO");
        link = GetParam().make(sim);
        ctx = std::make_unique<CommandContext>(CommandContext{*link, machine, QStringLiteral("9[Door]"), &report});
    }
    void TearDown() override { link.reset(); }

    std::shared_ptr<SimTerminal> sim = std::make_shared<SimTerminal>();
    std::unique_ptr<IPacketExchanger> link;
    TMachineInfo machine;
    RecordingReport report;
    std::unique_ptr<CommandContext> ctx;
};

TEST_P(UtilityCommands, BellsClearTheFreedSlotsAndStopAtTheFirstRefusal)
{
    const std::vector<BellRow> rows{{QStringLiteral("08:00"), 62}, {QStringLiteral("18:15"), 62}};
    // Two rows with a bound of 4 give four writes: the rows, then zero bells in slots 3 and 4.
    // Each stored bell is hour, minute and value, so 18:15 is 12 0f 3e.
    ASSERT_TRUE(SendBellTimes(*ctx, rows, 4));
    const SimState s = sim->snapshot();
    EXPECT_EQ(s.bells[0], hex("08003e"));
    EXPECT_EQ(s.bells[1], hex("120f3e"));
    EXPECT_EQ(s.bells[2], hex("000000"));
    EXPECT_EQ(s.bells[3], hex("000000"));
    EXPECT_TRUE(s.bells[4].isEmpty()) << "nothing after the first free slot";
    // Result lines are prefixed with the context's label "9[Door]"; this one reads that setting
    // the bell times succeeded.
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("9[Door]设置打铃时间成功")));

    // With this fault the second bell of the next send is refused; the call fails after two more
    // requests and writes no empty bells.
    sim->addFault({cmd::WriteBell, SimFault::ReturnCode, 1, 2, -1});
    EXPECT_FALSE(SendBellTimes(*ctx, rows, 4));
    EXPECT_EQ(sim->requestsOf(cmd::WriteBell).size(), 4u + 2u) << "the refused second bell ends it";
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("9[Door]设置打铃时间失败")));
}

TEST_P(UtilityCommands, StatusNamesDoorAdministratorsAndCards)
{
    ASSERT_TRUE(SendStatusNames(*ctx, {QStringLiteral("In"), QStringLiteral("Out"), QStringLiteral("Lunch"),
                                       QStringLiteral("3"), QStringLiteral("Late")}));
    const QByteArray names = sim->snapshot().statusNames;
    ASSERT_EQ(names.size(), 161);
    EXPECT_EQ(quint8(names[0]), 3);
    EXPECT_EQ(names.mid(21, 10), QByteArray("Lunch").leftJustified(10, '\0'));
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("设置终端状态列表成功")));

    EXPECT_TRUE(OpenDoor(*ctx));
    sim->withState([](SimState &s) { s.users[1].admin = true; });
    EXPECT_TRUE(ClearAdmins(*ctx));
    EXPECT_EQ(sim->snapshot().doorsOpened, 1);
    EXPECT_FALSE(sim->snapshot().users.at(1).admin);
    // The fault makes the next OpenDoor answer refused, so the call returns false.
    sim->addFault({cmd::OpenDoor, SimFault::ReturnCode, 1, 1, -1});
    EXPECT_FALSE(OpenDoor(*ctx));

    ASSERT_TRUE(WriteManagementCards(*ctx, QString(), QStringLiteral("4660")));
    // 4660 is 0x1234; the empty adding card goes as ffffffff, and the flag byte is 01.
    EXPECT_EQ(sim->snapshot().lastCardsRequest, hex("ffffffff" "00001234" "ffffffff" "01"));
    QString add, del;
    ASSERT_TRUE(ReadManagementCards(*ctx, add, del));
    EXPECT_EQ(del, QStringLiteral("4660"));
    // Non-digit card text is refused before any request, leaving the single earlier write.
    EXPECT_FALSE(WriteManagementCards(*ctx, QStringLiteral("card"), QString()));
    EXPECT_EQ(sim->requestsOf(cmd::WriteManagementCards).size(), 1u) << "a bad card text sends nothing";
}

TEST_P(UtilityCommands, MachineNumberChangeIsAnsweredUnderTheOldId)
{
    QString number;
    ASSERT_TRUE(ReadTerminalNumber(*ctx, number));
    EXPECT_EQ(number, QStringLiteral("9"));
    // After the change both the simulator and machine.MachineNo hold 12, so later requests are
    // addressed to the new number.
    ASSERT_TRUE(WriteTerminalNumber(*ctx, 12));
    EXPECT_EQ(sim->machineNo(), 12u);
    EXPECT_EQ(machine.MachineNo, 12);
    ASSERT_TRUE(ReadTerminalNumber(*ctx, number)) << "the next request reaches the new id";
    EXPECT_EQ(number, QStringLiteral("12"));
    // The link may use either read command; the test counts whichever one was sent, and expects
    // two reads.
    const quint8 pairCommand = sim->requestsOf(cmd::ReadMachineNo).empty() ? cmd::ReadMachineNoAlt : cmd::ReadMachineNo;
    EXPECT_EQ(sim->requestsOf(pairCommand).size(), 2u);
}

TEST_P(UtilityCommands, MessagesOverFourPages)
{
    const OutgoingMessage everybody{0, QDate(2024, 3, 1), QDate(2024, 3, 31), QStringLiteral("Fire drill")};
    const OutgoingMessage personal{4660, QDate(2024, 3, 2), QDate(2024, 3, 3), QStringLiteral("See HR")};
    ASSERT_TRUE(WriteMessage(*ctx, everybody));
    ASSERT_TRUE(WriteMessage(*ctx, personal));
    // A copy of message 1 under id 120 lands on the third page, since each page covers 50 ids.
    sim->withState([](SimState &s) { s.messages[120] = s.messages[1]; }); // one on the third page
    // These texts become the Message_Flag of messages for everybody and of personal messages.
    ctx->texts.Msg143 = QStringLiteral("public");
    ctx->texts.Msg144 = QStringLiteral("private");

    std::vector<TMemMessageRow> rows;
    ASSERT_TRUE(ReadMessageList(*ctx, rows));
    // One list request per page, 00 to 03, for the four pages set in SetUp.
    EXPECT_EQ(sim->requestsOf(cmd::ReadMessageList), (std::vector<QByteArray>{hex("00"), hex("01"), hex("02"), hex("03")}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Message_id, 0);
    EXPECT_EQ(rows[0].Message_Flag, QStringLiteral("public"));
    EXPECT_EQ(rows[1].Ucode, QStringLiteral("4660"));
    EXPECT_EQ(rows[1].Message_Flag, QStringLiteral("private"));
    EXPECT_EQ(rows[1].Message_SDate, QStringLiteral("2024-03-02"));
    EXPECT_EQ(rows[2].Message_id, 120);

    QString text;
    ASSERT_TRUE(ReadMessageText(*ctx, 1, text));
    EXPECT_EQ(text, QStringLiteral("See HR"));
    ASSERT_TRUE(DeleteMessage(*ctx, 1));
    // Once message 1 is deleted, reading its text fails.
    EXPECT_FALSE(ReadMessageText(*ctx, 1, text));
    ASSERT_TRUE(DeleteMessage(*ctx, kAllMessages));
    EXPECT_TRUE(sim->snapshot().messages.empty());

    sim->addFault({cmd::ReadMessageList, SimFault::ReturnCode, 1, 2, -1});
    // The fault refuses one page request, and the whole list read then returns false.
    EXPECT_FALSE(ReadMessageList(*ctx, rows)) << "a failed page fails the read";
}

TEST_P(UtilityCommands, StatusSwitchingBySlotAndByWeekday)
{
    StatusSwitchSlot slot;
    slot.days[6] = {9, 0, 18, 0};
    slot.status = 4;
    // Slot 16 round-trips through write and read unchanged.
    ASSERT_TRUE(WriteStatusSwitch(*ctx, 16, slot));
    StatusSwitchSlot back;
    ASSERT_TRUE(ReadStatusSwitch(*ctx, 16, back));
    EXPECT_EQ(back, slot);

    WeekdaySwitch day{};
    // Window 7 with status 7, the highest status that reads back as a value rather than as none.
    day[7] = {{22, 0, 23, 59}, 7};
    ASSERT_TRUE(WriteStatusSwitch2(*ctx, 0, day));
    WeekdaySwitch read{};
    ASSERT_TRUE(ReadStatusSwitch2(*ctx, 0, read));
    EXPECT_EQ(read[7], day[7]);

    // When the terminal answers for another weekday, the read still succeeds but gives every
    // window 00:00 to 00:00 with status 0.
    sim->withState([](SimState &s) { s.answerOtherWeekday = true; });
    ASSERT_TRUE(ReadStatusSwitch2(*ctx, 0, read));
    EXPECT_EQ(read[7], (WeekdaySwitchWindow{SwitchWindow{}, 0}));
}

TEST_P(UtilityCommands, EnrolmentReturnsTheTerminalsCode)
{
    EXPECT_EQ(RemoteEnroll(*ctx, 1, 0, 77), enrol::Enrolled);
    EXPECT_EQ(RemoteEnroll(*ctx, 1, 1, 77), enrol::Enrolled);
    // Both calls for user 77 leave the simulator holding a template under {77, 1}.
    EXPECT_EQ(sim->snapshot().templates.count({77, 1}), 1u);
    // A scripted terminal code of 10 for this user and these arguments comes back as UserEnrolled.
    sim->withState([](SimState &s) { s.enrolScript[{78, 2, 0}] = 10; });
    EXPECT_EQ(RemoteEnroll(*ctx, 2, 0, 78), enrol::UserEnrolled);
    // An answer to the wrong command is reported as NoAnswer.
    sim->addFault({cmd::Enrol, SimFault::WrongCommand});
    EXPECT_EQ(RemoteEnroll(*ctx, 2, 0, 79), enrol::NoAnswer);
}

TEST_P(UtilityCommands, NetworkSettingsRoundTrip)
{
    QByteArray net;
    ASSERT_TRUE(ReadNetInfo(*ctx, net));
    // The read record's first twelve bytes are IP, gateway and mask, in that order.
    EXPECT_EQ(net.left(12), hex("c0a800da" "c0a80001" "ffffff00")) << "IP, gateway, mask in the record's order";
    net.replace(0, 4, hex("0a000005"));
    ASSERT_TRUE(WriteNetInfo(*ctx, net));
    // The terminal stores the written IP followed by the mask, a different order from the read
    // record.
    EXPECT_EQ(sim->snapshot().network.left(8), hex("0a000005" "ffffff00"));

    ASSERT_TRUE(WriteDDNS(*ctx, {QStringLiteral("t.example.com"), QStringLiteral("114.114.114.114")}));
    TDDNS ddns{QStringLiteral("old"), QStringLiteral("old")};
    ASSERT_TRUE(ReadDDNS(*ctx, ddns));
    EXPECT_EQ(ddns.ServerUrl, QStringLiteral("t.example.com"));
    EXPECT_EQ(ddns.DnsAddr, QStringLiteral("114.114.114.114"));
    // A DNS address with three parts is refused before sending, so only one WriteDdns request is
    // recorded.
    EXPECT_FALSE(WriteDDNS(*ctx, {QStringLiteral("x"), QStringLiteral("114.114.114")}));
    EXPECT_EQ(sim->requestsOf(cmd::WriteDdns).size(), 1u) << "a bad DNS address sends nothing";

    ASSERT_TRUE(WriteWifiInfo(*ctx, {QStringLiteral("plant-3"), QStringLiteral("wifi-pass")}));
    WifiSettings wifi;
    ASSERT_TRUE(ReadWifiInfo(*ctx, wifi));
    EXPECT_EQ(wifi.name, QStringLiteral("plant-3"));
    EXPECT_EQ(wifi.password, QStringLiteral("wifi-pass"));
    sim->withState([](SimState &s) { s.wifiSupported = false; });
    // Without Wi-Fi support on the terminal, the read fails.
    EXPECT_FALSE(ReadWifiInfo(*ctx, wifi));

    MobileSettings mobile;
    mobile.apn = QStringLiteral("cmnet");
    mobile.user = QStringLiteral("gprs");
    mobile.password = QStringLiteral("mobile-pass");
    mobile.layout = 2;
    // The layout value passes through the record and is kept by the terminal, then read back along
    // with APN and password.
    ASSERT_TRUE(WriteMobileNet(*ctx, MobileRecordFromSettings(mobile)));
    EXPECT_EQ(sim->snapshot().mobileLayout, 2);
    QByteArray record;
    ASSERT_TRUE(ReadMobileNet(*ctx, record));
    const MobileSettings read = MobileSettingsFromRecord(record);
    EXPECT_EQ(read.layout, 2);
    EXPECT_EQ(read.apn, QStringLiteral("cmnet"));
    EXPECT_EQ(read.password, QStringLiteral("mobile-pass"));

    QString mac;
    ASSERT_TRUE(ReadMachineMac(*ctx, mac));
    // The MAC comes back as lowercase hex pairs joined by dashes.
    EXPECT_EQ(mac, QStringLiteral("00-1a-2b-3c-4d-5e"));
}

// Each instance is named after its link kind.
INSTANTIATE_TEST_SUITE_P(Ways, UtilityCommands, ::testing::ValuesIn(exchangerKinds()), exchangerKindName);

// Enrolment gets one attempt and its own time-out: a silent terminal gives 8 once that passes.
TEST(RemoteEnrollTimeout, SilentTerminalGivesNoAnswerAfterOneAttempt)
{
    SimHost host;
    auto sim = linktest::simTerminal(4);
    // The fault makes the terminal say nothing to one Enrol request, so only the time-out can end
    // the call.
    sim->addFault({cmd::Enrol, SimFault::Silence, 0, 1, -1});
    SimTcpServer *server = host.startTcpServer(sim);
    ASSERT_NE(server, nullptr);
    TMachineInfo machine;
    machine.MachineNo = 4;
    machine.Address = QStringLiteral("127.0.0.1");
    machine.CommPort = server->port();
    SessionOptions options = linktest::fastOptions();
    // Both enrolment time-outs are cut to 200 ms to keep the wait short.
    options.env.timings.enrolTimeoutMs = 200;
    options.env.timings.faceEnrolTimeoutMs = 200;
    TerminalSession session(machine, options);
    ASSERT_TRUE(session.ConnectMachine());
    // The session itself serves as the context's link, with no report.
    CommandContext ctx{session, machine, QStringLiteral("4[Gate]")};

    EXPECT_EQ(RemoteEnroll(ctx, 1, 0, 5), enrol::NoAnswer);
    // Exactly one Enrol request is sent: enrolment is not retried after the time-out.
    EXPECT_EQ(linktest::countOf(*sim, cmd::Enrol), 1);
    session.DisconnectMachine();
}

} // namespace
