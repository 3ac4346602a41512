// The terminal-wide commands: the clock in the terminal's own time zone, initialisation, deleting
// every record and the status poll, against the simulated terminal.

#include "CommandTestSupport.h"
#include "core/timezone/TimeZones.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "terminals/commands/ClockCommands.h"
#include "terminals/protocol/CommandCodes.h"

#include <QSqlQuery>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;
using namespace commandtest;

namespace {

class TerminalWide : public ::testing::Test {
protected:
    // The simulator's and the machine's numbers must match, because the simulated terminal ignores
    // frames for another id.
    TerminalWide()
    {
        sim->withState([](SimState &s) { s.machineNo = 5; });
        machine.MachineNo = 5;
    }
    std::shared_ptr<SimTerminal> sim = std::make_shared<SimTerminal>();
    SimDirectExchanger link{sim};
    TMachineInfo machine;
    RecordingReport report;
    // The label 5[Hall] is what the commands' report lines are checked to end with.
    CommandContext ctx{link, machine, QStringLiteral("5[Hall]"), &report};
};

TEST(ClockData, SixBytes)
{
    // The six bytes are year minus 2000, month, day, hour, minute and second. 2024 gives 0x18,
    // 2000 gives 0x00, and 2255 gives the top value 0xff.
    EXPECT_EQ(ClockData(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))), QByteArray::fromHex("180506070809"));
    EXPECT_EQ(ClockData(QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59))), QByteArray::fromHex("000c1f173b3b"));
    EXPECT_EQ(ClockData(QDateTime(QDate(2255, 1, 1), QTime(0, 0))), QByteArray::fromHex("ff0101000000"));
}

TEST(TerminalClockTime, TheTerminalsZoneWhenZonesAreOnAndKnown)
{
    const core::TTimeZones zones(QByteArray("Europe/Berlin"));
    const QTimeZone berlin("Europe/Berlin");
    const QString pacific = QStringLiteral("(UTC-08:00) Pacific Time (US & Canada)");
    struct Case {
        QDateTime pcNow;
        int timezoneOn;
        QString zone;
        QDateTime expected; // wall clock
    };
    const QDateTime winter(QDate(2024, 1, 15), QTime(12, 0), berlin);  // 11:00 UTC
    const QDateTime summer(QDate(2024, 7, 15), QTime(12, 0), berlin);  // 10:00 UTC
    // Berlin noon is 11:00 UTC in January, so Pacific standard time (UTC-8) gives 03:00. In July
    // it is 10:00 UTC, and daylight time (UTC-7) again gives 03:00, while Kathmandu adds 5:45 to
    // reach 15:45. Zones off (0 or -1), an unknown zone name or an empty one leave the PC's wall
    // clock of 12:00.
    const Case cases[] = {
        {winter, 1, pacific, QDateTime(QDate(2024, 1, 15), QTime(3, 0))},  // PST, UTC-8
        {summer, 1, pacific, QDateTime(QDate(2024, 7, 15), QTime(3, 0))},  // PDT, UTC-7
        {summer, 1, QStringLiteral("(UTC+05:45) Kathmandu"), QDateTime(QDate(2024, 7, 15), QTime(15, 45))},
        {summer, 0, pacific, QDateTime(QDate(2024, 7, 15), QTime(12, 0))},  // zones off: the PC's time
        {summer, -1, pacific, QDateTime(QDate(2024, 7, 15), QTime(12, 0))},
        {summer, 1, QStringLiteral("(UTC+08:00) Atlantis"), QDateTime(QDate(2024, 7, 15), QTime(12, 0))},
        {summer, 1, QString(), QDateTime(QDate(2024, 7, 15), QTime(12, 0))},
    };
    for (const Case &c : cases) {
        const QDateTime t = TerminalClockTime(c.pcNow, c.timezoneOn, c.zone, zones);
        EXPECT_EQ(t.date(), c.expected.date()) << c.zone.toStdString() << " " << c.timezoneOn;
        EXPECT_EQ(t.time(), c.expected.time()) << c.zone.toStdString() << " " << c.timezoneOn;
    }
}

TEST(TerminalZoneName, FromTheTerminalsRowByMachineNumber)
{
    testsupport::SchemaDatabase database(testsupport::Backend::Sqlite);
    ASSERT_TRUE(database.ok()) << database.error().toStdString();
    QSqlQuery q(database.db());
    // Clientid holds the machine number as text. A NULL timezone and a missing row both give an
    // empty name.
    ASSERT_TRUE(q.exec(QStringLiteral("insert into FingerClient (ClientNumber, Clientid, ClientName, timezone) values "
                                      "(1, '5', 'Hall', '(UTC+05:45) Kathmandu'), (2, '6', 'Door', NULL)")));
    EXPECT_EQ(TerminalZoneName(database.db(), 5), QStringLiteral("(UTC+05:45) Kathmandu"));
    EXPECT_EQ(TerminalZoneName(database.db(), 6), QString());
    EXPECT_EQ(TerminalZoneName(database.db(), 7), QString());
}

TEST_F(TerminalWide, SetMachineTimeSendsTheGivenTime)
{
    ASSERT_TRUE(SetMachineTime(ctx, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))));
    // The simulator keeps the last clock data it received, so the bytes actually sent can be
    // checked.
    EXPECT_EQ(sim->snapshot().lastClockBytes, QByteArray::fromHex("180506070809"));
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("5[Hall]同步时间成功")));

    // A return code of 1 makes the command fail, and the failure line is reported.
    sim->addFault({cmd::SetClock, SimFault::ReturnCode, 1});
    EXPECT_FALSE(SetMachineTime(ctx, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))));
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("5[Hall]同步时间失败")));
}

TEST_F(TerminalWide, InitialiseEmptiesTheTerminal)
{
    sim->withState([](SimState &s) {
        s.users[1].id = 1;
        s.records.push_back({});
    });
    ASSERT_TRUE(InitMachine(ctx));
    const SimState s = sim->snapshot();
    EXPECT_EQ(s.initialisations, 1);
    EXPECT_TRUE(s.users.empty());
    EXPECT_TRUE(s.records.empty());
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("初始化成功")));

    // With no reply at all the command fails too.
    sim->addFault({cmd::Initialise, SimFault::Silence});
    EXPECT_FALSE(InitMachine(ctx));
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("初始化失败")));
}

TEST_F(TerminalWide, ClearRecordsDeletesThemAndIsQuietInRealTimeMode)
{
    sim->withState([](SimState &s) { s.records.resize(3); });
    ASSERT_TRUE(ClearMachineRecords(ctx));
    // The clear request carries four zero bytes as its data.
    EXPECT_EQ(sim->requestsOf(cmd::ClearRecords), std::vector<QByteArray>{QByteArray(4, '\0')});
    EXPECT_TRUE(sim->snapshot().records.empty());
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("清除考勤记录成功")));

    report.lines.clear();
    ctx.realTimeMode = true;
    // In real-time mode neither the failure nor the success adds a report line. The fault covers
    // only the first call, so the second succeeds.
    sim->addFault({cmd::ClearRecords, SimFault::ReturnCode, 1});
    EXPECT_FALSE(ClearMachineRecords(ctx));
    ASSERT_TRUE(ClearMachineRecords(ctx));
    EXPECT_TRUE(report.lines.isEmpty());
}

TEST_F(TerminalWide, StatusPoll)
{
    // Status values 0 and 1 read as Reached; 2 and 3 read as ReachedWithFlag.
    const std::pair<quint8, MachineStatus> cases[] = {
        {0x00, MachineStatus::Reached}, {0x01, MachineStatus::Reached},
        {0x02, MachineStatus::ReachedWithFlag}, {0x03, MachineStatus::ReachedWithFlag}};
    for (const auto &[status, expected] : cases) {
        sim->withState([status = status](SimState &s) { s.status = status; });
        EXPECT_EQ(ReadMachineStatus(ctx), expected) << int(status);
    }
    // An unanswered poll reads as Failed.
    sim->addFault({cmd::StatusPoll, SimFault::Silence});
    EXPECT_EQ(ReadMachineStatus(ctx), MachineStatus::Failed);
}

TEST_F(TerminalWide, NotSupportedLine)
{
    ReportNotSupported(ctx);
    // The call adds exactly one line, ending with the label and the not-supported text.
    ASSERT_EQ(report.lines.size(), 1);
    EXPECT_TRUE(report.lines[0].endsWith(QStringLiteral("5[Hall]该机型无此功能")));
}

} // namespace
