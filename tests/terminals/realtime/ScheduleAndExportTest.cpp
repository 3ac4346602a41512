// The scheduled download's choice of the next time and its clock, and the automatic export's
// lines and file.

#include "../server/ServerTestSupport.h"
#include "platform/Clock.h"
#include "support/QtPrinters.h"
#include "terminals/realtime/DownloadSchedule.h"
#include "terminals/realtime/RecordExport.h"

#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

using namespace terminals;
using testsupport::Backend;

namespace {

// Parses text in the fixed "yyyy-MM-dd HH:mm:ss" pattern, so every time in these tests is written
// the same way and an ill-formed text gives an invalid QDateTime.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// One case for NextDownloadTime: five time-of-day slots where an empty slot takes no part, the
// current moment, and the expected next moment.
struct NextCase {
    std::array<QString, 5> times;
    const char *now;
    const char *expected; // empty: no schedule
};

TEST(DownloadSchedule, NextTimeOfDay)
{
    // Slots need not be sorted or adjacent: {18:00, 08:00, _, 12:00} at 07:59:59 gives 08:00 the
    // same day. After the last slot (19:00) the earliest slot of the next day is chosen (08:00 on
    // the 7th). A slot equal to now counts as passed. Slots that do not parse, such as "25:00" and
    // "x", are ignored, and with no usable slot there is no time.
    const std::vector<NextCase> cases = {
        {{"08:00", "12:00", "18:00", "", ""}, "2024-05-06 13:10:00", "2024-05-06 18:00:00"},
        {{"08:00", "12:00", "18:00", "", ""}, "2024-05-06 19:00:00", "2024-05-07 08:00:00"},
        {{"18:00", "08:00", "", "12:00", ""}, "2024-05-06 07:59:59", "2024-05-06 08:00:00"},
        {{"", "09:30", "", "", ""}, "2024-05-06 08:00:00", "2024-05-06 09:30:00"},
        {{"13:10", "", "", "", ""}, "2024-05-06 13:10:00", "2024-05-07 13:10:00"}, // its minute has come
        {{"", "", "", "", ""}, "2024-05-06 08:00:00", ""},
        {{"25:00", "x", "", "", ""}, "2024-05-06 08:00:00", ""},
    };
    for (const NextCase &c : cases) {
        // A non-empty expected text means a time must come back equal to it; an empty one means
        // `next` must test false.
        const auto next = NextDownloadTime(c.times, at(c.now));
        if (*c.expected)
            EXPECT_EQ(next, at(c.expected)) << c.now;
        else
            EXPECT_FALSE(next) << c.now;
    }
}

// Stands in for the program with ScheduleEnv callbacks that read fixture fields, so a test changes
// the slots or the busy flag and moves the manual clock with set(). The clock starts at 11:59:58,
// two seconds before the first slot.
class ScheduleClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.times = [this] { return times; };
        env.busy = [this] { return busy; };
        // Counts the runs and keeps the completion callback instead of calling it, so the test
        // decides when a download ends by calling done(); returning true reports that the run
        // began.
        env.startRun = [this](std::function<void()> finished) {
            ++runs;
            done = std::move(finished);
            return true;
        };
        // Built last, after every callback in env is set, with the fixture's timer.
        schedule = std::make_unique<ScheduledDownload>(&timer, env);
    }

    platform::ManualClock clock{at("2024-05-06 11:59:58")};
    std::array<QString, 5> times{"12:00", "18:00", "", "", ""};
    bool busy = false;
    int runs = 0;
    std::function<void()> done;
    QTimer timer;
    ScheduleEnv env;
    // Declared after the timer and env, so it is destroyed first and never outlives the timer it
    // was given.
    std::unique_ptr<ScheduledDownload> schedule;
};

TEST_F(ScheduleClock, RunsOnceEvenWhenItsSecondWasMissed)
{
    schedule->ScheduleNextDownload();
    EXPECT_TRUE(timer.isActive());
    // The chosen slot is also written, as "HH:mm" text, into the shared setting.
    EXPECT_EQ(core::BaseSet.NextDownloadTime, "12:00");
    // At 11:59:58 the slot has not come, so this tick starts nothing.
    schedule->Timer3Timer();
    EXPECT_EQ(runs, 0);

    clock.set(at("2024-05-06 12:03:17")); // the program was busy at 12:00:00
    // At 12:03:17 the 12:00 slot has passed unseen; the first tick starts one run, and the second,
    // made while that run is still open, starts none.
    schedule->Timer3Timer();
    schedule->Timer3Timer();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(timer.isActive());

    clock.set(at("2024-05-06 12:20:00"));
    // Finishing the run re-arms the timer for the following slot, 18:00, and a tick at 12:20 does
    // not run the 12:00 slot a second time.
    done();
    EXPECT_EQ(schedule->next(), at("2024-05-06 18:00:00"));
    EXPECT_TRUE(timer.isActive());
    schedule->Timer3Timer();
    EXPECT_EQ(runs, 1);
}

TEST_F(ScheduleClock, ATimeThatComesWhileBusyIsSkipped)
{
    schedule->ScheduleNextDownload();
    busy = true;
    clock.set(at("2024-05-06 12:00:00"));
    // A slot reached while busy starts no run and is not kept waiting: the schedule moves straight
    // on to 18:00.
    schedule->Timer3Timer();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(schedule->next(), at("2024-05-06 18:00:00"));

    busy = false;
    clock.set(at("2024-05-06 18:00:01"));
    schedule->Timer3Timer();
    EXPECT_EQ(runs, 1);
}

TEST(RecordExport, Lines)
{
    struct Case {
        ExportRow row;
        ExportSettings settings;
        const char *expected;
    };
    auto settings = [](auto change) {
        ExportSettings s;
        // In this pattern "mm" is the month and "nn" the minutes, as the cases show: 08:00:09 on
        // 2024-05-06 prints as "2024-05-06 08:00:09".
        s.FormatTime = QStringLiteral("yyyy-mm-dd hh:nn:ss");
        change(s);
        return s;
    };
    const ExportRow row{QStringLiteral("123"), QStringLiteral("2024-05-06 08:00:09"), QStringLiteral("7"), QStringLiteral("I")};
    // Default separator is a comma; SpaceCharIndex 6 gives a tab, 7 a space, 0 nothing. LenNumber
    // 8 pads "123" to "00000123". LenSensorID 3 pads "7" to "007" and cuts "4567" to its last
    // three, "567". LenStatus 2 pads "I" to "0I". By default the status comes before the sensor;
    // ExportOrder 1 puts the sensor first.
    const std::vector<Case> cases = {
        {row, settings([](ExportSettings &) {}), "123,2024-05-06 08:00:09"},
        {row, settings([](ExportSettings &s) { s.LenNumber = 8; }), "00000123,2024-05-06 08:00:09"},
        {row, settings([](ExportSettings &s) { s.EnableSensorID = true; s.LenSensorID = 3; }), "123,2024-05-06 08:00:09,007"},
        {{"123", "2024-05-06 08:00:09", "4567", "I"}, settings([](ExportSettings &s) { s.EnableSensorID = true; s.LenSensorID = 3; }),
         "123,2024-05-06 08:00:09,567"},
        {row, settings([](ExportSettings &s) { s.SpaceCharIndex = 6; }), "123\t2024-05-06 08:00:09"},
        {row, settings([](ExportSettings &s) { s.SpaceCharIndex = 0; s.EnableStatus = true; }), "1232024-05-06 08:00:09I"},
        {row, settings([](ExportSettings &s) { s.FormatTime = QStringLiteral("yyyy/mm/dd hh:nn"); }), "123,2024/05/06 08:00"},
        {row, settings([](ExportSettings &s) { s.EnableStatus = true; s.LenStatus = 2; s.EnableSensorID = true; }),
         "123,2024-05-06 08:00:09,0I,7"},
        {row, settings([](ExportSettings &s) { s.EnableStatus = true; s.EnableSensorID = true; s.ExportOrder = 1; s.SpaceCharIndex = 7; }),
         "123 2024-05-06 08:00:09 7 I"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExportLine(c.row, c.settings), QString::fromUtf8(c.expected));
    // Padding to 10 keeps the rightmost ten characters: "123456789012" becomes "3456789012".
    EXPECT_EQ(ExportPadded(QStringLiteral("123456789012"), 10), "3456789012");
}

class ExportFile : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // Skips the test when this backend is not available.
        PALVENORA_REQUIRE_BACKEND(GetParam());
        database = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(database->ok()) << database->error().toStdString();
        settings.EnableExport = true;
        settings.ExportPath = database->folder().file(QStringLiteral("export/"));
        settings.FormatTime = QStringLiteral("yyyy-mm-dd hh:nn:ss");
        settings.EnableStatus = true;
        // The export folder sits inside the test database's folder and must exist before anything
        // is written there.
        QDir().mkpath(settings.ExportPath);
    }
    // Inserts a punch straight into the table with sensor 1 and the given check type; a failed
    // insert stops only this helper, not the test.
    void punch(const QString &uid, const QString &time, int type)
    {
        QSqlQuery q(database->db());
        q.prepare(QStringLiteral("insert into Checkinout(Userid, Checktime, Checktype, Sensorid) values(:u, :t, :c, 1)"));
        q.bindValue(QStringLiteral(":u"), uid);
        q.bindValue(QStringLiteral(":t"), time);
        q.bindValue(QStringLiteral(":c"), type);
        ASSERT_TRUE(q.exec());
    }
    QByteArray file() const
    {
        // A missing file and an empty one both read as an empty array.
        QFile f(ExportFilePath(settings, QDate(2024, 5, 6)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<testsupport::SchemaDatabase> database;
    ExportSettings settings;
};

TEST_P(ExportFile, AppendsUnexportedPunchesOnceInTimeOrder)
{
    const QDate day(2024, 5, 6);
    // With no punches the export succeeds and creates no file.
    EXPECT_TRUE(ExportNewRecords(database->db(), settings, day).ok);
    EXPECT_FALSE(QFile::exists(ExportFilePath(settings, day))) << "no punches, no file";

    QSqlQuery status(database->db());
    status.exec(QStringLiteral("delete from Status"));
    // Leaves only status 0 with the character 'I', so the punch of type 5 is written with an empty
    // last field.
    status.exec(QStringLiteral("insert into Status(Statusid, StatusChar, StatusText) values(0, 'I', 'In')"));
    punch(QStringLiteral("2"), QStringLiteral("2024-05-06 09:00:00"), 0);
    punch(QStringLiteral("1"), QStringLiteral("2024-05-06 08:00:00"), 5);
    ExportResult r = ExportNewRecords(database->db(), settings, day);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.written, 2);
    // Rows come out in time order, not insertion order: user 1's 08:00 punch, inserted second,
    // comes first. Each line ends in CRLF.
    EXPECT_EQ(file(), QByteArray("1,2024-05-06 08:00:00,\r\n2,2024-05-06 09:00:00,I\r\n"));

    punch(QStringLiteral("3"), QStringLiteral("2024-05-06 10:00:00"), 0);
    // Only the new punch is appended to the same day's file, and all three rows end up marked as
    // exported.
    r = ExportNewRecords(database->db(), settings, day);
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(file(), QByteArray("1,2024-05-06 08:00:00,\r\n2,2024-05-06 09:00:00,I\r\n3,2024-05-06 10:00:00,I\r\n"));
    EXPECT_EQ(servertest::countRows(database->db(), QStringLiteral(" where Exported = 1")), 3);
}

TEST_P(ExportFile, AFileThatCannotBeWrittenMarksNothing)
{
    // A folder that was never created, so the file cannot be opened.
    settings.ExportPath = database->folder().file(QStringLiteral("missing/folder/"));
    punch(QStringLiteral("1"), QStringLiteral("2024-05-06 08:00:00"), 0);
    const ExportResult r = ExportNewRecords(database->db(), settings, QDate(2024, 5, 6));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    // On failure the error is filled in and the punch stays unexported for a later try.
    EXPECT_EQ(servertest::countRows(database->db(), QStringLiteral(" where Exported = 0")), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, ExportFile, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace
