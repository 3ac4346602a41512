// Batch code 10: door time zones, access groups and the people with a right, sent to the
// simulated terminal from SQLite and PostgreSQL.

#include "../CommandTestSupport.h"
#include "support/SchemaDatabase.h"
#include "terminals/access/AccessTransfer.h"
#include "terminals/drivers/BatchCodes.h"
#include "terminals/drivers/BatchOperations.h"
#include "terminals/protocol/CommandCodes.h"

#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;
using namespace commandtest;
using testsupport::Backend;

namespace {

// Builds a zone named after its id whose times are all 00:00, except Monday's begin and end in
// slots 0 and 1.
AccessZone zone(int id, const QString &mondayBegin = QStringLiteral("00:00"), const QString &mondayEnd = QStringLiteral("00:00"))
{
    AccessZone z;
    z.id = id;
    z.name = QStringLiteral("Zone %1").arg(id);
    z.times.fill(QStringLiteral("00:00"));
    z.times[0] = mondayBegin;
    z.times[1] = mondayEnd;
    return z;
}

class AccessTransfer : public SimTerminalDbTest {
public:
    // Stored as given, bypassing the page's check of the times.
    void storeZoneRaw(int id, const QString &mondayBegin)
    {
        // Only Monday's begin varies. Every other time is a valid 00:00, so the given value is the
        // only bad one.
        exec(QStringLiteral("INSERT INTO AccessTime (AccessTimeid, AccessTimeName, MonBeginTime, MonEndTime, TueBeginTime, "
                            "TueEndTime, WedBeginTime, WedEndTime, ThuBeginTime, ThuEndTime, FriBeginTime, FriEndTime, "
                            "SatBeginTime, SatEndTime, SunBeginTime, SunEndTime) VALUES (?, 'raw', ?, '00:00', '00:00', "
                            "'00:00', '00:00', '00:00', '00:00', '00:00', '00:00', '00:00', '00:00', '00:00', '00:00', '00:00')"),
             {id, mondayBegin});
    }
    // Writes straight to the table, so ids 0, 1 and 17, which SaveAccessGroup never writes, can
    // still be stored here.
    void storeGroup(int id, std::array<int, 4> zones)
    {
        exec(QStringLiteral("INSERT INTO AccessGroup (AccessGroupid, AccessGroupName, AccessTimeid1, AccessTimeid2, "
                            "AccessTimeid3, AccessTimeid4) VALUES (?, 'g', ?, ?, ?, ?)"),
             {id, zones[0], zones[1], zones[2], zones[3]});
    }
    // Runs the access-rights transfer on the fixture's context and database with built-in texts.
    // The tests check the outcome and the report lines it records.
    OperationOutcome run()
    {
        return UpdateAccessRights(*ctx, database->db(), texts, TransferTexts::builtIn());
    }

    // Kept as a member so the tests compare the report's lines with the same texts the run used.
    AccessTexts texts = AccessTexts::builtIn();
};

// Forty zones are stored, but ids above 32 never reach the terminal. Among the groups, 0 and 1 are
// skipped, 2 and 16 are sent, and 17 stops the group step, so 18 is never tried.
TEST_P(AccessTransfer, SendsZonesUpTo32AndGroups2To16ThenThePeople)
{
    for (int id = 1; id <= 40; ++id)
        ASSERT_TRUE(SaveAccessZone(database->db(), zone(id)));
    // Saving zone 5 again edits its row. Monday 08:30 to 17:45 then shows up as the zone's first
    // four bytes, hour and minute one byte each: 08 1e, then 11 2d.
    ASSERT_TRUE(SaveAccessZone(database->db(), zone(5, QStringLiteral("08:30"), QStringLiteral("17:45"))));
    // Each group's zones 5, 6, 0 and 32 are sent as one byte per zone: 05 06 00 20.
    for (int id : {0, 1, 2, 16, 17, 18})
        storeGroup(id, {5, 6, 0, 32});

    ASSERT_EQ(run(), OperationOutcome::Done);
    const SimState s = sim->snapshot();
    ASSERT_EQ(s.accessZones.size(), 32u);
    EXPECT_EQ(s.accessZones.rbegin()->first, 32);
    EXPECT_EQ(s.accessZones.at(5).left(4), QByteArray::fromHex("081e112d"));
    EXPECT_EQ(sim->requestsOf(cmd::WriteAccessZone).size(), 32u); // row 33 ends the step
    EXPECT_EQ(s.accessGroups, (std::map<int, QByteArray>{{2, QByteArray::fromHex("05060020")},
                                                          {16, QByteArray::fromHex("05060020")}}));
    EXPECT_EQ(sim->requestsOf(cmd::WriteAccessGroup).size(), 2u); // 0 and 1 skipped, 17 ends the step
    // Nobody holds a right on the terminal: the people step says so and the transfer still ends well.
    ASSERT_GE(report.lines.size(), 2);
    EXPECT_TRUE(report.lines[report.lines.size() - 2].endsWith(TransferTexts::builtIn().Msg101));
    EXPECT_TRUE(report.lines.last().endsWith(texts.done));
}

TEST_P(AccessTransfer, PeopleWithARightGoWithTheirGroup)
{
    // Ann is in group 4 and has a UserPower row for this client, so the people step sends her to
    // the terminal as user 7.
    exec(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid, Groupid) VALUES ('7', 'Ann', 1, 4)"));
    exec(QStringLiteral("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES ('7', ?, 0)"), {kClient});
    ASSERT_EQ(run(), OperationOutcome::Done);
    EXPECT_EQ(sim->snapshot().users.count(7), 1u);
    EXPECT_TRUE(report.hasLineEndingWith(texts.done));
}

TEST_P(AccessTransfer, RefusalsAndBadTimesEndTheTransfer)
{
    // Each case names its setup, the end of the report line it must leave, and how many zone and
    // group writes reach the terminal before the transfer stops.
    struct Case {
        const char *name;
        std::function<void(AccessTransfer &)> prepare;
        QString lineEnd;
        size_t zoneRequests;
        size_t groupRequests;
    };
    const std::vector<Case> cases = {
        {"refused zone", [](AccessTransfer &t) {
             // Two zones are stored so that the refusal lands on the second write. The count of 2
             // zone writes and 0 group writes shows that nothing is sent after it.
             ASSERT_TRUE(SaveAccessZone(t.database->db(), zone(1)));
             ASSERT_TRUE(SaveAccessZone(t.database->db(), zone(2)));
             t.sim->addFault({cmd::WriteAccessZone, SimFault::ReturnCode, 1, 2, 1});
         }, texts.Msg9, 2, 0},
        {"refused group", [](AccessTransfer &t) {
             // Group 3 is the first group sent, and the failure line ends with Msg11 followed by
             // its id.
             t.storeGroup(3, {0, 0, 0, 0});
             t.storeGroup(4, {0, 0, 0, 0});
             t.sim->addFault({cmd::WriteAccessGroup, SimFault::ReturnCode, 1, 1, 1});
         }, texts.Msg11 + QStringLiteral(" 3"), 0, 1},
        {"time that is no HH:MM", [](AccessTransfer &t) {
             ASSERT_TRUE(SaveAccessZone(t.database->db(), zone(1)));
             // "8:30" has no leading zero. Zone 1 is sent, then the check stops at zone 2 before
             // any write for it, and the line names that zone and the time.
             t.storeZoneRaw(2, QStringLiteral("8:30"));
             t.storeGroup(3, {0, 0, 0, 0});
         }, QStringLiteral("门禁时段 2 的时间“8:30”无效，请在门禁管理中修改"), 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new report and simulator and runs SetUp again, so its request counts
        // start from zero.
        report = RecordingReport();
        sim = std::make_shared<SimTerminal>();
        SetUp();
        c.prepare(*this);
        EXPECT_EQ(run(), OperationOutcome::Failed);
        EXPECT_TRUE(report.hasLineEndingWith(c.lineEnd)) << report.lines.join(QLatin1Char('\n')).toStdString();
        // A failed transfer must never report done.
        EXPECT_FALSE(report.hasLineEndingWith(texts.done));
        EXPECT_EQ(sim->requestsOf(cmd::WriteAccessZone).size(), c.zoneRequests);
        EXPECT_EQ(sim->requestsOf(cmd::WriteAccessGroup).size(), c.groupRequests);
    }
}

TEST_P(AccessTransfer, StopEndsItBeforeTheNextRow)
{
    for (int id = 1; id <= 3; ++id)
        ASSERT_TRUE(SaveAccessZone(database->db(), zone(id)));
    // Asks the report to stop after one batch. Only the first zone reaches the terminal, the run
    // fails, and no line is written.
    report.stopAfterBatches = 1;
    EXPECT_EQ(run(), OperationOutcome::Failed);
    EXPECT_EQ(sim->snapshot().accessZones.size(), 1u);
    EXPECT_TRUE(report.lines.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(, AccessTransfer, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

TEST(AccessRightsModels, DoorModelsOnly)
{
    const BatchOperation op = BatchOperationFor(batch::UpdateAccessRights, {});
    // The operation must have both a runner and a model check for the cases below to mean
    // anything.
    ASSERT_TRUE(op.run && op.modelAllows);
    const std::pair<const char *, bool> cases[] = {
        {"LJ82", true},     // access commands, narrow user records
        {"R917", false},    // wide user records, not a door model
        {"JX295", true},    // wide user records, door model
        {"Y3A", true},      // wide user records, begins with Y3
        {"Y6", false},
        {"UVO", false},     // no access commands
    };
    for (const auto &[model, allowed] : cases) {
        TMachineInfo m;
        m.Model = QString::fromLatin1(model);
        EXPECT_EQ(op.modelAllows(m), allowed) << model;
    }
}

TEST(AccessRightsModels, FaceTerminalIsNotSupported)
{
    auto sim = std::make_shared<SimTerminal>();
    SimDirectExchanger link(sim);
    TMachineInfo machine;
    machine.DeviceType = core::DeviceType::Face;
    CommandContext ctx{link, machine, QStringLiteral("9[Face]")};
    // A face terminal is turned away before any exchange, so the simulator's log stays empty and
    // an unopened QSqlDatabase is enough.
    EXPECT_EQ(BatchOperationFor(batch::UpdateAccessRights, {}).run(ctx, QSqlDatabase()), OperationOutcome::NotSupported);
    EXPECT_TRUE(sim->log().empty());
}

} // namespace
