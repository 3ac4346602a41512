// The simulated terminal's answers, without a transport.

#include "support/simterminal/SimTerminal.h"
#include "terminals/protocol/CommandCodes.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;

namespace {

// Drives one SimTerminal directly by handing it parsed request frames, with no socket in between.
// The fixture's ask builds a request and passes it with a session to handle, keeps the whole
// answer in last, and parses the final piece as the reply. Terminal state is set through withState
// and read back through snapshot, while login lives in the SimSession, so replacing the session
// starts a fresh login. The tests cover login, record reads and their new-record marks, queries by
// user and time, the clock and parameter pages, injected faults that reshape or withhold an
// answer, and commands a test registers itself.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Verify mode is fixed at 1, so punches built twice from the same user and seconds compare equal
// to the records the terminal decodes.
AttendanceRecord punchOf(quint64 uid, quint32 seconds)
{
    AttendanceRecord r;
    r.userId = uid;
    r.seconds = seconds;
    r.verifyMode = 1;
    return r;
}

class SimCore : public ::testing::Test {
protected:
    // Sends one request; the reply frame, or nothing when the terminal stays silent.
    std::optional<Frame> ask(quint8 command, const QByteArray &data = {}, quint32 id = 7)
    {
        // An answer can come in several pieces (chunks, a push, a duplicate), so the whole list
        // stays in last for the fault checks and only its final piece is parsed as the reply.
        last = terminal.handle(*ParseFrame(BuildRequest(id, command, data), FrameLayout::Request), session);
        if (last.empty())
            return std::nullopt;
        return ParseFrame(last.back().bytes, FrameLayout::Reply);
    }

    // Machine number 7 matches ask's default id, so requests reach this terminal; a request for
    // another id goes unanswered, as GreetingProbeAndForeignIds shows.
    SimCore() { terminal.withState([](SimState &s) { s.machineNo = 7; }); }

    SimTerminal terminal;
    SimSession session;
    SimAnswer last;
};

TEST_F(SimCore, HandshakeAndLogin)
{
    auto counts = ask(cmd::ReadCounts);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->command, 0xBC);
    EXPECT_EQ(counts->returnCode, 0);
    EXPECT_EQ(counts->data.size(), 18);

    // A fifteen-character password makes the terminal demand a login, and the session is reset so
    // nothing from the first exchange counts toward the new login.
    terminal.withState([](SimState &s) { s.commPassword = QStringLiteral("123456789012345"); });
    session = {};
    struct Step { quint8 command; QByteArray data; quint8 rc; };
    // Before the right login, ReadCounts, ReadModel and a wrong password all get return code 1;
    // the last login sends only the first twelve of the fifteen password characters and still
    // succeeds, so only twelve bytes are compared.
    const Step steps[] = {
        {cmd::ReadCounts, {}, 1},                                   // asks for the login
        {cmd::ReadModel, {}, 1},                                    // strict: nothing before it
        {cmd::Login, QByteArray("admin").leftJustified(12, '\0') + QByteArray("wrong").leftJustified(12, '\0'), 1},
        {cmd::Login, QByteArray("admin").leftJustified(12, '\0') + QByteArray("123456789012"), 0}, // 12 bytes count
        {cmd::ReadCounts, {}, 0},
        {cmd::ReadModel, {}, 0},
    };
    for (const Step &s : steps) {
        auto reply = ask(s.command, s.data);
        ASSERT_TRUE(reply) << int(s.command);
        EXPECT_EQ(reply->returnCode, s.rc) << int(s.command);
    }
    EXPECT_TRUE(session.loggedIn);
    EXPECT_TRUE(ask(cmd::ReadCounts)->data.size() == 18);
}

TEST_F(SimCore, GreetingProbeAndForeignIds)
{
    // The probe is sent to id 0, yet the 17-byte reply carries id 7, the terminal's own number.
    auto probe = ask(cmd::Greeting, {}, 0);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->raw.size(), 17);
    EXPECT_EQ(probe->command, 0xB8);
    EXPECT_EQ(probe->id, 7u);
    EXPECT_FALSE(ask(cmd::ReadCounts, {}, 8)) << "another terminal's request";
    EXPECT_FALSE(ask(0x01)) << "an unknown command gets no answer";
    // With setRefuseUnknown, the same unknown command gets return code 1 instead of silence.
    terminal.setRefuseUnknown(true);
    EXPECT_EQ(ask(0x01)->returnCode, 1);
}

TEST_F(SimCore, RecordDownloadModesAndMarks)
{
    // Four old punches are added unmarked and 26 new ones marked, so the new ones fill one batch
    // of 25 with one left over.
    std::vector<AttendanceRecord> old, fresh;
    for (int i = 0; i < 4; ++i)
        old.push_back(punchOf(100 + i, 1000 + i));
    for (int i = 0; i < 26; ++i)
        fresh.push_back(punchOf(1 + i, 5000 + i));
    terminal.addRecords(old, false);
    terminal.addRecords(fresh, true);

    auto counts = ask(cmd::ReadCounts);
    // Bytes 12 to 17 of the counts reply hold 0x1e and 0x1a: 30 records in all, 26 of them new.
    EXPECT_EQ(counts->data.mid(12, 6), hex("00001e 00001a"));

    // The trailing 0x19 is 25, the list size asserted below; a read of new records starts at
    // fresh[0] and passes over the old ones.
    auto first = ask(cmd::ReadRecords, hex("0219"));
    auto list = DecodeRecordList(first->data);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 25u);
    EXPECT_EQ(list->front(), fresh[0]);
    EXPECT_EQ(ask(cmd::ReadRecords, hex("1019"))->data, first->data) << "a repeat sends the same batch";
    // The cursor has moved past the first 25, so this read starts at fresh[25], the 26th new
    // punch.
    auto second = ask(cmd::ReadRecords, hex("0001"));
    EXPECT_EQ(DecodeRecordList(second->data)->front(), fresh[25]);
    EXPECT_EQ(ask(cmd::ReadRecords, hex("0019"))->data, hex("00")) << "nothing left";
    EXPECT_EQ(terminal.snapshot().newRecordCount(), 26) << "reading keeps the marks";

    // Reading all records starts at the oldest, old[0], whatever its mark.
    auto all = ask(cmd::ReadRecords, hex("0119"));
    EXPECT_EQ(DecodeRecordList(all->data)->front(), old[0]);

    // A clear with 0x0a unmarks ten new records, leaving 26 - 10 = 16. The first ten new punches
    // sit at indexes 4 to 13 after the four old ones, so index 13 is cleared and index 14 is still
    // new.
    EXPECT_EQ(ask(cmd::ClearRecords, hex("0200000a"))->returnCode, 0);
    EXPECT_EQ(terminal.snapshot().newRecordCount(), 16);
    EXPECT_TRUE(terminal.snapshot().records[4 + 9].isNew == false);
    EXPECT_TRUE(terminal.snapshot().records[4 + 10].isNew);
    // The next clear unmarks the rest, and the one after it removes every record.
    ask(cmd::ClearRecords, hex("01000000"));
    EXPECT_EQ(terminal.snapshot().newRecordCount(), 0);
    ask(cmd::ClearRecords, hex("00000000"));
    EXPECT_TRUE(terminal.snapshot().records.empty());

    // Each of these requests is refused with return code 1 rather than silence.
    for (const char *bad : {"0000", "021a", "0500", "02"})
        EXPECT_EQ(ask(cmd::ReadRecords, hex(bad))->returnCode, 1) << bad;
}

TEST_F(SimCore, RecordQueryByUserAndTime)
{
    // User 5 punched at 100, 300 and 400, and user 6 at 200. The cases give 4 for all users, 3 for
    // user 5, 2 for user 5 from 300 (300 and 400), 1 for the range [100, 300) (only 100), and 0
    // for user 7.
    terminal.addRecords({punchOf(5, 100), punchOf(6, 200), punchOf(5, 300), punchOf(5, 400)});
    struct Case { const char *query; int count; };
    const Case cases[] = {
        {"ffffffffff ffffffff ffffffff", 4},
        {"0000000005 ffffffff ffffffff", 3},
        {"0000000005 0000012c ffffffff", 2}, // from 300
        {"0000000005 00000064 0000012c", 1}, // [100, 300)
        {"0000000007 ffffffff ffffffff", 0},
    };
    for (const Case &c : cases) {
        auto reply = ask(cmd::QueryRecordCount, hex(c.query));
        ASSERT_TRUE(reply);
        // The count comes back in three bytes, with the small counts here in the last byte.
        EXPECT_EQ(reply->data, QByteArray(2, '\0') + char(c.count)) << c.query;
    }
    // The reply holds two of user 5's three punches and starts at 300, so this query passes over
    // the first match at 100.
    auto batch = ask(cmd::QueryRecords, hex("0000000005 ffffffff ffffffff 000001 19"));
    auto list = DecodeRecordList(batch->data);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].seconds, 300u);
}

TEST_F(SimCore, ClockInitialisationStatusAndPages)
{
    // The fixed clock keeps now() predictable, and user 1 gives the counts reply a user to report.
    terminal.withState([](SimState &s) {
        s.fixedClock = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
        s.status = 2;
        s.model = QStringLiteral("K8");
        s.users[1] = SimUser{1, "1234", 99u, {}, false};
    });
    // The six clock bytes 0x18 05 06 07 08 09 become 2024-05-06 07:08:09, and the raw bytes are
    // kept exactly as sent.
    EXPECT_EQ(ask(cmd::SetClock, hex("180506070809"))->returnCode, 0);
    EXPECT_EQ(terminal.snapshot().now(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    EXPECT_EQ(terminal.snapshot().lastClockBytes, hex("180506070809"));
    EXPECT_EQ(ask(cmd::SetClock, hex("180d01000000"))->returnCode, 1) << "month 13";

    EXPECT_EQ(ask(cmd::StatusPoll)->data, hex("02"));
    EXPECT_EQ(ask(cmd::ReadCounts)->data.left(12), hex("000001 000000 000001 000001"));
    EXPECT_EQ(ask(cmd::ReadModel)->data, QByteArray("K8").leftJustified(16, '\0'));
    EXPECT_EQ(ask(cmd::ReadParamPage1)->data.left(8), QByteArray("V1.00.00"));
    EXPECT_EQ(ask(cmd::ReadParamPage2)->data.size(), 13);
    EXPECT_EQ(ask(cmd::ReadParamPage3)->data.size(), 15);
    EXPECT_EQ(ask(cmd::ReadExtendedPage)->data.size(), 320);
    EXPECT_EQ(ask(cmd::ReadManagementCards)->data, hex("ffffffffffffffff"));
    // Ten bytes are written, yet page1 from offset 8, after the eight-character version text,
    // equals only the first eight of them.
    EXPECT_EQ(ask(cmd::WriteParamPage1, hex("1123450a03ff01ffffff"))->returnCode, 0);
    EXPECT_EQ(terminal.snapshot().page1.mid(8), hex("1123450a03ff01ff"));

    EXPECT_EQ(ask(cmd::Initialise)->returnCode, 0);
    EXPECT_TRUE(terminal.snapshot().users.empty());
    EXPECT_EQ(terminal.snapshot().initialisations, 1);
}

TEST_F(SimCore, FaultsShapeTheAnswer)
{
    struct Case { SimFault fault; int value; std::function<void(const SimAnswer &)> check; };
    // The reply ReadModel gives when no fault is set: id 7 and the model padded to sixteen bytes.
    const QByteArray good = BuildReply(7, 0xC8, 0, QByteArray("K8").leftJustified(16, '\0'));
    const Case cases[] = {
        {SimFault::Silence, 0, [](const SimAnswer &a) { EXPECT_TRUE(a.empty()); }},
        {SimFault::BadChecksum, 0, [&](const SimAnswer &a) {
             ASSERT_EQ(a.size(), 1u);
             EXPECT_FALSE(ParseFrame(a[0].bytes, FrameLayout::Reply));
             // Everything before good's last byte is unchanged, yet the frame no longer parses.
             EXPECT_EQ(a[0].bytes.left(good.size() - 1), good.left(good.size() - 1));
         }},
        {SimFault::WrongId, 9, [](const SimAnswer &a) { EXPECT_EQ(ParseFrame(a[0].bytes, FrameLayout::Reply)->id, 9u); }},
        {SimFault::WrongCommand, 0, [](const SimAnswer &a) { EXPECT_EQ(ParseFrame(a[0].bytes, FrameLayout::Reply)->command, 0xC9); }},
        {SimFault::ReturnCode, 4, [](const SimAnswer &a) { EXPECT_EQ(ParseFrame(a[0].bytes, FrameLayout::Reply)->returnCode, 4); }},
        {SimFault::CutReply, 0, [&](const SimAnswer &a) { EXPECT_EQ(a[0].bytes, good.left(good.size() / 2)); }},
        {SimFault::DropConnection, 0, [](const SimAnswer &a) {
             ASSERT_EQ(a.size(), 1u);
             EXPECT_TRUE(a[0].bytes.isEmpty());
             EXPECT_TRUE(a[0].closeAfter);
         }},
        {SimFault::Delay, 250, [&](const SimAnswer &a) { EXPECT_EQ(a[0].delayMs, 250); EXPECT_EQ(a[0].bytes, good); }},
        {SimFault::Chunked, 3, [&](const SimAnswer &a) {
             ASSERT_EQ(a.size(), 3u);
             EXPECT_EQ(a[0].bytes + a[1].bytes + a[2].bytes, good);
         }},
        {SimFault::GarbageBefore, 0, [&](const SimAnswer &a) { EXPECT_TRUE(a[0].bytes.endsWith(good)); }},
        {SimFault::PushBefore, 0, [&](const SimAnswer &a) {
             ASSERT_EQ(a.size(), 2u);
             // Offset 5 holds the command code in these frames, so the first piece is a pushed
             // record sent ahead of the reply.
             EXPECT_EQ(quint8(a[0].bytes[5]), cmd::PushedRecord);
             EXPECT_EQ(a[1].bytes, good);
         }},
        {SimFault::StatusBefore, 0, [&](const SimAnswer &a) { EXPECT_EQ(quint8(a[0].bytes[5]), cmd::StatusReport); }},
        {SimFault::Duplicate, 0, [&](const SimAnswer &a) { ASSERT_EQ(a.size(), 2u); EXPECT_EQ(a[1].bytes, good); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.fault));
        terminal.addFault({cmd::ReadModel, c.fault, c.value});
        // A ReadCounts request comes first to prove the fault waits for ReadModel and is not used
        // up by another command.
        EXPECT_FALSE(ask(cmd::ReadCounts) == std::nullopt) << "other commands are not touched";
        ask(cmd::ReadModel);
        c.check(last);
        // A second ReadModel gets the plain reply, which shows that a fault without occurrence
        // fields applies to one request only.
        ask(cmd::ReadModel);
        ASSERT_EQ(last.size(), 1u) << "the fault was for one request";
        EXPECT_EQ(last[0].bytes, good);
    }
}

TEST_F(SimCore, FaultOccurrencesAndNewCommands)
{
    // The second and third requests of the command, then no more.
    terminal.addFault({cmd::ReadModel, SimFault::Silence, 0, 2, 2});
    // The first request comes before the window and the fourth after it, so only the middle two
    // are silent.
    EXPECT_TRUE(ask(cmd::ReadModel));
    EXPECT_FALSE(ask(cmd::ReadModel));
    EXPECT_FALSE(ask(cmd::ReadModel));
    EXPECT_TRUE(ask(cmd::ReadModel));
    // Any command, every time, until cleared.
    terminal.addFault({std::nullopt, SimFault::ReturnCode, 6, 1, -1});
    EXPECT_EQ(ask(cmd::ReadCounts)->returnCode, 6);
    EXPECT_EQ(ask(cmd::StatusPoll)->returnCode, 6);
    // clearFaults removes even the unlimited fault, so return code 0 comes back.
    terminal.clearFaults();
    EXPECT_EQ(ask(cmd::StatusPoll)->returnCode, 0);

    // A test teaches the terminal a command it lacks.
    terminal.registerCommand(cmd::OpenDoor, [](SimRequest &r) {
        // The handler changes the terminal's state through the request and returns a plain
        // success, which the terminal sends as a reply frame; the request is also recorded for
        // requestsOf.
        r.state.status |= 0x80;
        return SimReply::ok();
    });
    EXPECT_EQ(ask(cmd::OpenDoor)->command, 0xDE);
    EXPECT_EQ(terminal.snapshot().status & 0x80, 0x80);
    EXPECT_EQ(terminal.requestsOf(cmd::OpenDoor).size(), 1u);
}

} // namespace
