// Users and templates between the program and the simulated terminal, over every link: reads in the
// layout's batches, writes with the terminal's acceptance mask, refused people, templates, deletion.

#include "CommandTestSupport.h"
#include "support/QtPrinters.h"
#include "terminals/commands/TemplateCommands.h"
#include "terminals/commands/UserCommands.h"
#include "terminals/models/ModelFeatures.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/TemplateLayout.h"

#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;
using namespace commandtest;

namespace {

// Wraps QByteArray::fromHex so that expected request and stored bytes can be written as hex
// literals.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// The name defaults to "P" plus the id, and the password to "0" plus id % 100. For example, id 7
// gives "P7" and "07", and id 13 gives "P13" and "013", so each stays within the length the
// terminal accepts.
TerminalUser person(quint64 id, const QString &name = QString())
{
    TerminalUser u;
    u.userId = id;
    u.name = name.isEmpty() ? QStringLiteral("P%1").arg(id) : name;
    u.password = QStringLiteral("0%1").arg(id % 100);
    return u;
}

// Ids run 1..n in order, so index i holds id i+1; the round-trip test relies on this when it
// compares read users by position against a fresh people(13).
std::vector<TerminalUser> people(int n)
{
    std::vector<TerminalUser> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(person(quint64(i)));
    return out;
}

// Parameterised by ExchangerKind, so every test here runs once over each link that
// exchangerKinds() yields, against the same SimTerminal behaviour.
class UserTransfer : public ::testing::TestWithParam<ExchangerKind> {
protected:
    // A plain code-page terminal (12 users per request) unless a test says otherwise.
    void open(const QString &model = QStringLiteral("LJ82"), const QString &firmware = QStringLiteral("V1.00.00"))
    {
        // The simulator's machine number, model and firmware are set before the link is made, and
        // the same values go into machine, so the program side and the simulated terminal use the
        // same user layout.
        sim->withState([&](SimState &s) {
            s.machineNo = 3;
            s.model = model;
            s.setFirmware(firmware);
        });
        link = GetParam().make(sim);
        machine.MachineNo = 3;
        machine.Model = model;
        machine.FirmwareVer = firmware;
        // Derived from the same model and firmware the simulator was given; this is what selects
        // the user record layout checked in EveryLayoutCarriesNamesThrough.
        machine.ExtraUserBytes = ExtraUserBytesFor(model, firmware);
        // The context is built only after link exists; report collects the progress gauge and
        // result lines that tests check.
        ctx = std::make_unique<CommandContext>(CommandContext{*link, machine, QStringLiteral("3[Gate]"), &report});
    }

    // A fresh simulator per test; EveryLayoutCarriesNamesThrough replaces it before each of its
    // open() calls.
    std::shared_ptr<SimTerminal> sim = std::make_shared<SimTerminal>();
    std::unique_ptr<IPacketExchanger> link;
    TMachineInfo machine;
    RecordingReport report;
    std::unique_ptr<CommandContext> ctx;
};

TEST_P(UserTransfer, ThirteenUsersGoInTwoRequestsAndComeBackTheSame)
{
    open();
    std::vector<UserWriteResult> results;
    ASSERT_TRUE(WriteTerminalUsers(*ctx, people(13), results));
    EXPECT_EQ(results, std::vector<UserWriteResult>(13, UserWriteResult::Accepted));
    const auto writes = sim->requestsOf(cmd::WriteLongUsers);
    ASSERT_EQ(writes.size(), 2u);
    // The first byte of each write request is its user count: 13 users at 12 per request give 12,
    // then 1.
    EXPECT_EQ(quint8(writes[0].at(0)), 12);
    EXPECT_EQ(quint8(writes[1].at(0)), 1);

    std::vector<TerminalUser> read;
    int announced = 0;
    ASSERT_EQ(ReadTerminalUsers(*ctx, read, announced), UserReadOutcome::Read);
    EXPECT_EQ(announced, 13);
    const auto reads = sim->requestsOf(cmd::ReadLongUsers);
    ASSERT_EQ(reads.size(), 2u);
    // The read requests are compared byte for byte; 0x0c in the first is the batch size of 12.
    EXPECT_EQ(reads[0], hex("010c"));
    EXPECT_EQ(reads[1], hex("0001"));
    ASSERT_EQ(read.size(), 13u);
    for (size_t i = 0; i < read.size(); ++i) {
        TerminalUser expected = people(13)[i];
        EXPECT_EQ(read[i].userId, expected.userId);
        EXPECT_EQ(read[i].password, expected.password);
        EXPECT_EQ(read[i].name, expected.name);
    }
    // After the read the gauge has counted all 13 users.
    EXPECT_EQ(report.gauge, 13);
}

TEST_P(UserTransfer, NoUsersMeansNoReadRequest)
{
    open();
    std::vector<TerminalUser> read;
    // Started at -1 so the check below proves the call writes 0 rather than leaving the value
    // alone.
    int announced = -1;
    EXPECT_EQ(ReadTerminalUsers(*ctx, read, announced), UserReadOutcome::NoUsers);
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(sim->requestsOf(cmd::ReadLongUsers).empty());
}

TEST_P(UserTransfer, AcceptanceMaskTellsWhoWasTaken)
{
    open();
    // The mask 0x0005 has bits 0 and 2 set, so only the first and third users of the batch, ids 1
    // and 3, are taken; the other two come back RefusedByTerminal.
    sim->withState([](SimState &s) { s.userWriteAnswer = std::pair<quint8, quint16>{5, 0x0005}; });
    std::vector<UserWriteResult> results;
    ASSERT_TRUE(WriteTerminalUsers(*ctx, people(4), results));
    using R = UserWriteResult;
    EXPECT_EQ(results, (std::vector<R>{R::Accepted, R::RefusedByTerminal, R::Accepted, R::RefusedByTerminal}));
    const SimState s = sim->snapshot();
    EXPECT_EQ(s.users.size(), 2u);
    EXPECT_TRUE(s.users.count(1) && s.users.count(3));
}

TEST_P(UserTransfer, BadPasswordRefusesThatPersonOnly)
{
    open();
    std::vector<TerminalUser> batch = people(3);
    // A seven-character password is refused before sending, so only two users go in the single
    // request and id 2 never reaches the terminal.
    batch[1].password = QStringLiteral("1234567");
    std::vector<UserWriteResult> results;
    ASSERT_TRUE(WriteTerminalUsers(*ctx, batch, results));
    using R = UserWriteResult;
    EXPECT_EQ(results, (std::vector<R>{R::Accepted, R::BadPassword, R::Accepted}));
    const auto writes = sim->requestsOf(cmd::WriteLongUsers);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(quint8(writes[0].at(0)), 2);
    EXPECT_FALSE(sim->snapshot().users.count(2));
}

TEST_P(UserTransfer, RefusedRequestFailsTheWrite)
{
    open();
    // A refused request fails the whole write, and every user in it is marked RequestFailed.
    sim->withState([](SimState &s) { s.userWriteAnswer = std::pair<quint8, quint16>{1, 0}; });
    std::vector<UserWriteResult> results;
    EXPECT_FALSE(WriteTerminalUsers(*ctx, people(2), results));
    EXPECT_EQ(results, std::vector<UserWriteResult>(2, UserWriteResult::RequestFailed));
}

TEST_P(UserTransfer, TemplatesBothWaysAndTheirFlags)
{
    open();
    std::vector<UserWriteResult> results;
    // The user is written first so that the templates have an owner on the terminal.
    ASSERT_TRUE(WriteTerminalUsers(*ctx, people(1), results));
    const QByteArray finger(kFingerTemplateBytes, 'T');
    EXPECT_EQ(WriteTemplate(*ctx, 1, 2, finger), TemplateWrite::Sent);
    // A 300-byte template is reported TooShort and sends nothing, which is why only one
    // WriteTemplate request is recorded.
    EXPECT_EQ(WriteTemplate(*ctx, 1, 3, QByteArray(300, 'x')), TemplateWrite::TooShort);
    EXPECT_EQ(sim->requestsOf(cmd::WriteTemplate).size(), 1u);
    ASSERT_EQ(sim->requestsOf(cmd::WriteTemplate)[0].size(), 344);

    std::vector<TerminalUser> read;
    int announced = 0;
    ASSERT_EQ(ReadTerminalUsers(*ctx, read, announced), UserReadOutcome::Read);
    ASSERT_EQ(read.size(), 1u);
    // With only template 2 written, the user's flags read back as 0x0002.
    EXPECT_EQ(read[0].templateFlags, 0x0002);

    QByteArray back;
    EXPECT_EQ(ReadTemplate(*ctx, 1, 2, back), 1);
    EXPECT_EQ(back, finger);
    // Slot 1 was never written, so the read returns kNoTemplate instead of a count.
    EXPECT_EQ(ReadTemplate(*ctx, 1, 1, back), kNoTemplate);
}

TEST_P(UserTransfer, DeleteRemovesUserAndTemplates)
{
    open();
    std::vector<UserWriteResult> results;
    ASSERT_TRUE(WriteTerminalUsers(*ctx, people(2), results));
    ASSERT_EQ(WriteTemplate(*ctx, 1, 1, QByteArray(kFingerTemplateBytes, 'a')), TemplateWrite::Sent);
    // Preset to 0xEE so that the check proves the terminal's code was written into it.
    quint8 rc = 0xEE;
    ASSERT_TRUE(DeleteMachineUser(*ctx, 1, rc));
    EXPECT_EQ(rc, 0);
    // The user id travels as five big-endian bytes, 0000000001 for id 1, followed by ff.
    EXPECT_EQ(sim->requestsOf(cmd::DeleteUser).back(), hex("0000000001ff"));
    const SimState s = sim->snapshot();
    EXPECT_FALSE(s.users.count(1));
    EXPECT_TRUE(s.templates.empty());
    // An absent user is answered with another code; the answer still counts, its code is kept.
    ASSERT_TRUE(DeleteMachineUser(*ctx, 1, rc));
    EXPECT_EQ(rc, 1);
}

TEST_P(UserTransfer, EveryLayoutCarriesNamesThrough)
{
    struct Case { const char *model; const char *firmware; quint8 write; };
    // K8 on its firmware is written with WriteUsers, and the other two with WriteLongUsers; each
    // case checks that its own command carried the single user.
    const Case cases[] = {{"XR6285", "R5.39.80", cmd::WriteLongUsers}, {"K8", "V1.00.00", cmd::WriteUsers},
                          {"LJ82", "V2.00.00", cmd::WriteLongUsers}};
    for (const Case &c : cases) {
        sim = std::make_shared<SimTerminal>();
        open(QString::fromLatin1(c.model), QString::fromLatin1(c.firmware));
        std::vector<UserWriteResult> results;
        ASSERT_TRUE(WriteTerminalUsers(*ctx, {person(7, QStringLiteral("张三丰"))}, results)) << c.model;
        EXPECT_EQ(sim->requestsOf(c.write).size(), 1u) << c.model;
        std::vector<TerminalUser> read;
        int announced = 0;
        ASSERT_EQ(ReadTerminalUsers(*ctx, read, announced), UserReadOutcome::Read) << c.model;
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].name, QStringLiteral("张三丰")) << c.model;
        // The link is dropped before the next case replaces sim and opens a new one.
        link.reset();
    }
}

TEST(EnrolmentBuffers, FingerTemplateSplitsOverTwoPresses)
{
    QByteArray t(kFingerTemplateBytes, '\0');
    // Each byte holds its own position (mod 256), so a byte put in the wrong press or offset shows
    // up in the comparisons.
    for (int i = 0; i < t.size(); ++i)
        t[i] = char(i & 0xFF);
    EnrolmentBuffers buffers;
    ASSERT_TRUE(buffers.put(2, t));
    // A press buffer is kPressBytes long, and the first 169 template bytes go in press 0 and the
    // rest in press 1.
    EXPECT_EQ(buffers.finger2[0].size(), EnrolmentBuffers::kPressBytes);
    EXPECT_EQ(buffers.finger2[0].left(169), t.left(169));
    EXPECT_EQ(buffers.finger2[1].left(169), t.mid(169));
    EXPECT_TRUE(buffers.finger1[0].isEmpty());
    // Slot 11 takes a face template of kFaceTemplateBytes, while slot 3 refuses the finger
    // template.
    EXPECT_TRUE(buffers.put(11, QByteArray(kFaceTemplateBytes, 'f')));
    EXPECT_FALSE(buffers.put(3, t));
}

// An empty prefix; each instance is named by exchangerKindName.
INSTANTIATE_TEST_SUITE_P(, UserTransfer, ::testing::ValuesIn(exchangerKinds()), exchangerKindName);

} // namespace
