// The statistics run as logic: a small company in memory, the progress it reports and Stop.

#include "attendance/engine/CalcTables.h"
#include "attendance/engine/StatisticsRun.h"
#include "core/language/LanguageTexts.h"
#include "EngineTestData.h"
#include "support/QtPrinters.h"
#include "support/RecordingProgress.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace attendance;
using namespace enginetest;

namespace {

// Records what the later stages see: the expanded instances and the checked evaluation rows.
class RecordingStages : public EngineStages {
public:
    // Day instances per person id, as instanceLines gives them for MemTab.
    QMap<QString, QStringList> instances;
    // Number of candidate rows in MemTabTemp per person id.
    QMap<QString, int> candidates;
    // Errorshow of each evaluation row per person id, in the order of the rows.
    QMap<QString, QStringList> verdicts;

    void InitDayRows(RunContext &, PersonContext &p) override
    {
        instances[p.person.Userid] = instanceLines(p.MemTab);
        candidates[p.person.Userid] = int(p.MemTabTemp.size());
    }
    // Stands in for assigning punches to periods. Each punch becomes an evaluation row numbered
    // from 1 with its time and type, so the punch check sees every punch.
    void AssignFixedPunch(RunContext &, PersonContext &p, const PunchRow &punch) override
    {
        EvalRow r;
        r.Lsh = qint64(p.MemRecord.size()) + 1;
        r.Checktime = punch.Checktime;
        r.gtype = punch.Checktype;
        p.MemRecord.push_back(r);
    }
    // Runs after the punch check, so Errorshow holds the check's verdict for each row.
    void CopyRecordRows(RunContext &, PersonContext &p) override
    {
        for (const EvalRow &r : p.MemRecord)
            verdicts[p.person.Userid] << r.Errorshow;
    }
};

using testsupport::RecordingProgress;

class StatisticsRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::setCurrentLanguage(QString());
        personnel::BasePar = personnel::TBasePar{};
        // Each status gets its number as all three texts; statuses 0 and 1 are then named In and
        // Out.
        for (int n = 0; n < terminals::kStatusCount; ++n)
            terminals::StatusList[std::size_t(n)] = {QString::number(n), QString::number(n), QString::number(n)};
        terminals::StatusList[0].StatusText = QStringLiteral("In");
        terminals::StatusList[1].StatusText = QStringLiteral("Out");

        // A day period and a night period; the night period crosses midnight.
        repo.timeTable = {period(1, "Day", "08:00-17:00", "07:00-09:00", "16:00-18:00"),
                          period(2, "Night", "22:00-06:00", "21:00-23:00", "05:00-07:00")};
        schedule(repo, 1, "Office", 1, 0, {{0, 1}});
        repo.people = {person("10", 1, false, 1, "Ten"), person("2", 2, false, 1, "Two"),
                       person("3", 0, false, 1, "Three"), person("4", 1, false, 1, "Four"),
                       person("5", 1, false, -1, "Gone")};
        // Four is scheduled but taken out of attendance.
        repo.people[3].Isatt = false;
        assign(repo, "10", 1, "2024-01-01", "2099-12-31");
        assign(repo, "4", 1, "2024-01-01", "2099-12-31");
        // Two has no fixed shift and may take either period, so each of the 31 days yields 2
        // candidates: 62.
        repo.autoClassRows = {{"2", 1}, {"2", 2}};
        // Ten's two morning punches are 40 seconds apart, closer than the 60 seconds the punch
        // check allows.
        repo.punchRows = {punch("10", "2024-05-06 07:58:00", 0), punch("10", "2024-05-06 07:58:40", 0),
                          punch("10", "2024-05-06 17:05:00", 1)};
    }

    static PunchRow punch(const char *userid, const char *time, int type)
    {
        PunchRow p;
        p.Userid = QString::fromLatin1(userid);
        p.Checktime = at(time);
        p.Checktype = type;
        return p;
    }

    // 1 May to the given end date, over departments 0 and 1.
    StatRunRequest month(const char *to = "2024-05-31") const
    {
        StatRunRequest r;
        r.from = QDate(2024, 5, 1);
        r.to = QDate::fromString(QString::fromLatin1(to), Qt::ISODate);
        r.departmentIds = {0, 1};
        return r;
    }

    // Runs a fresh StatisticsRun with the recording stages. calc and repo are kept between calls,
    // so a test can see what one run leaves for the next. What the command reports is stored for
    // the assertions.
    StatisticsRun::Outcome run(const StatRunRequest &request)
    {
        // Progress is reset, so each run's lines and percents are its own; stopAtCheck tells the
        // recorder when to report Stop.
        progress = RecordingProgress{};
        progress.stopAtCheck = stopAtCheck;
        StatisticsRun command(repo, ResultTables::of(calc));
        command.setStages(&stages);
        const auto outcome = command.execute(request, progress);
        failure = command.failure();
        began = command.began();
        columns = command.columns();
        return outcome;
    }

    QStringList memStatIds() const
    {
        QStringList ids;
        for (int r = 0; r < calc.MemStat.rowCount(); ++r)
            ids << calc.MemStat.value(r, QStringLiteral("UidS")).toString();
        return ids;
    }

    testsupport::TempProgramFolder folder;
    attendance::CalcTables calc;
    MemoryAttendanceRepository repo;
    RecordingStages stages;
    RecordingProgress progress;
    int stopAtCheck = 0;
    QString failure;
    bool began = false;
    std::optional<StatColumns> columns;
};

} // namespace

// The earlier row must survive both refusals.
TEST_F(StatisticsRunTest, StartAfterEndOrNobodySelectedLeavesTheTablesAlone)
{
    calc.MemStat.append({QStringLiteral("an earlier run")});
    StatRunRequest backwards = month();
    backwards.from = QDate(2024, 6, 1);
    StatRunRequest nobody = month();
    nobody.departmentIds = {7, 8, 9};
    const struct {
        const char *what;
        StatRunRequest request;
        StatisticsRun::Outcome outcome;
    } cases[] = {{"start after end", backwards, StatisticsRun::Outcome::NotStarted},
                 {"no people in the departments", nobody, StatisticsRun::Outcome::NoPeople}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.request), c.outcome);
        // Neither case begins, builds columns, reports progress or writes the database table.
        EXPECT_FALSE(began);
        EXPECT_FALSE(columns);
        EXPECT_TRUE(progress.lines.isEmpty());
        EXPECT_TRUE(progress.text.isEmpty());
        EXPECT_EQ(calc.MemStat.rowCount(), 1);
        EXPECT_TRUE(repo.sqlMemStat.empty());
    }
}

TEST_F(StatisticsRunTest, AMonthExpandsEverySchedulePersonAndFillsTheResultTables)
{
    ASSERT_EQ(run(month()), StatisticsRun::Outcome::Completed) << failure.toStdString();

    EXPECT_TRUE(began);
    ASSERT_TRUE(columns);
    // The run built 24 grid columns for this setup.
    EXPECT_EQ(columns->grid.size(), 24u);
    // Every day of May gets an instance of the Day period, 31 in all.
    EXPECT_EQ(stages.instances.value("10").size(), 31);
    EXPECT_EQ(stages.instances.value("10").first(), QStringLiteral("2024-05-01 Day 08:00-17:00"));
    EXPECT_EQ(stages.instances.value("10").last(), QStringLiteral("2024-05-31 Day 08:00-17:00"));
    EXPECT_EQ(stages.candidates.value("2"), 62);
    // Three is evaluated but has no schedule, so no instances.
    EXPECT_TRUE(stages.instances.value("3").isEmpty());
    EXPECT_FALSE(stages.instances.contains("4")) << "a person outside attendance is skipped";
    // The punch check ran over the assigned punches: the second within 60 seconds is invalid.
    EXPECT_EQ(stages.verdicts.value("10"), (QStringList{"", "无效记录", ""}));

    EXPECT_EQ(memStatIds(), (QStringList{"2", "3", "10"})); // sorted on department and numeric id
    EXPECT_EQ(calc.MemStat.value(0, QStringLiteral("Uname")).toString(), QStringLiteral("Two"));
    EXPECT_EQ(repo.sqlMemStat.size(), 3u);
    EXPECT_EQ(calc.MemDay.rowCount(), 2);     // people with a schedule
    EXPECT_EQ(calc.MemDayHour.rowCount(), 3); // everyone evaluated
    EXPECT_EQ(calc.MemDay.row(0).Ucode, QStringLiteral("2"));

    // A step per person, the gauge in percent of the people, a line at the start and the end.
    EXPECT_EQ(progress.percents, (QList<int>{25, 50, 75, 100}));
    ASSERT_EQ(progress.lines.size(), 2);
    // The first line ends with the start text and the last with the completion text, which is also
    // what remains in the status text.
    EXPECT_TRUE(progress.lines[0].endsWith(QStringLiteral("正在进行考勤统计分析，请稍等……")));
    EXPECT_TRUE(progress.lines[1].endsWith(QStringLiteral("考勤统计分析完成！ ")));
    EXPECT_EQ(progress.text, QStringLiteral("考勤统计分析完成！ "));
}

TEST_F(StatisticsRunTest, ALongRangeFillsNoMonthlyTables)
{
    // 1 May to 1 June is longer than a month, so the run still completes and expands 32 days but
    // fills neither MemDay nor MemDayHour.
    ASSERT_EQ(run(month("2024-06-01")), StatisticsRun::Outcome::Completed);
    EXPECT_EQ(calc.MemDay.rowCount(), 0);
    EXPECT_EQ(calc.MemDayHour.rowCount(), 0);
    EXPECT_EQ(stages.instances.value("10").size(), 32);
}

TEST_F(StatisticsRunTest, StopEndsTheRunBetweenPeople)
{
    stopAtCheck = 2; // pressed while the first person was evaluated
    EXPECT_EQ(run(month()), StatisticsRun::Outcome::Stopped);
    // Only Two, the first in sort order, was finished and written before Stop took effect.
    EXPECT_EQ(memStatIds(), (QStringList{"2"}));
    EXPECT_EQ(repo.sqlMemStat.size(), 1u);
    EXPECT_TRUE(progress.lines.last().endsWith(QStringLiteral("考勤统计分析被终止！ ")));
    EXPECT_EQ(progress.percents, (QList<int>{25}));
}

TEST_F(StatisticsRunTest, APersonIdOrTheDepartmentsChooseThePeople)
{
    StatRunRequest one = month();
    // A person id limits the run to that person, whatever the departments hold.
    one.personId = QStringLiteral("10");
    ASSERT_EQ(run(one), StatisticsRun::Outcome::Completed);
    EXPECT_EQ(memStatIds(), (QStringList{"10"}));

    StatRunRequest gone = month();
    // Department -1 selects Gone.
    gone.departmentIds = {-1};
    ASSERT_EQ(run(gone), StatisticsRun::Outcome::Completed);
    EXPECT_EQ(memStatIds(), (QStringList{"5"}));

    StatRunRequest unknown = month();
    unknown.personId = QString();
    // An empty person id selects nobody rather than everyone.
    EXPECT_EQ(run(unknown), StatisticsRun::Outcome::NoPeople);
}

// Index 0 means everyone and -1 means no choice. Any other index gives the text up to the first
// run of spaces, with leading spaces dropped.
TEST(StatisticsRunPerson, ThePersonComboChoosesOneOrEveryone)
{
    EXPECT_EQ(chosenPersonId(0, QStringLiteral("All")), std::nullopt);
    EXPECT_EQ(chosenPersonId(-1, QString()), std::nullopt);
    EXPECT_EQ(chosenPersonId(2, QStringLiteral("10    Ten")), QStringLiteral("10"));
    EXPECT_EQ(chosenPersonId(1, QStringLiteral(" 007    Bond  James")), QStringLiteral("007"));
    EXPECT_EQ(chosenPersonId(1, QStringLiteral("42")), QStringLiteral("42"));
}

TEST(StatisticsRunDepartments, SelectionGivesTheDepartmentList)
{
    using K = DeptSelection::Kind;
    // A checked node gives itself and the ids listed with it.
    EXPECT_EQ(departmentIds({K::Node, 7, true, {8, 9}}, QStringLiteral("0,1")), (QList<int>{7, 8, 9}));
    // An unchecked node gives 0 followed by the listed ids, without the node itself.
    EXPECT_EQ(departmentIds({K::Node, 7, false, {9}}, QStringLiteral("0,1")), (QList<int>{0, 9}));
    // The other root stands for department -1.
    EXPECT_EQ(departmentIds({K::OtherRoot, 0, false, {}}, QStringLiteral("0,1")), (QList<int>{-1}));
    // The first root, like no selection, takes the operator's own list.
    EXPECT_EQ(departmentIds({K::FirstRoot, 1, true, {}}, QStringLiteral("0,1,3")), (QList<int>{0, 1, 3}));
    // Entries that are not plain integers are dropped, so only 0 remains from this list.
    EXPECT_EQ(departmentIds({K::None, 0, false, {}}, QStringLiteral("0,x,2) or (1=1")), (QList<int>{0}));
}

TEST_F(StatisticsRunTest, BadReferenceDataEndsTheRunWithAFailureAndKeepsWhatWasDone)
{
    struct Case {
        const char *what;
        std::function<void(MemoryAttendanceRepository &)> spoil;
        const char *messagePart;
        QStringList expectedIds; // people whose rows were written before the failure
        bool tablesFilled;       // the run got as far as this run's tables
    } cases[] = {
        {"a schedule with a cycle of 0",
         [](MemoryAttendanceRepository &r) {
             // A cycle of 0 assigned to Ten from 10 May. The run fails at Ten after Two and Three
             // were written, since Ten sorts last.
             r.schedules.push_back({2, QStringLiteral("Broken"), 0, 0});
             r.schtimes.push_back({2, 0, 1});
             assign(r, "10", 2, "2024-05-10", "2099-12-31");
         },
         "Broken", {"2", "3"}, true},
        {"two periods with one name",
         [](MemoryAttendanceRepository &r) {
             // Differs from Day only in letter case yet counts as the same name. The run fails
             // before any of its tables are made.
             r.timeTable.push_back(period(3, "day", "09:00-18:00", "08:00-10:00", "17:00-19:00"));
         },
         "day", {}, false},
        {"a database failure in the middle of the run",
         [](MemoryAttendanceRepository &r) {
             // Fails the punch query once one total has been written, that is, on the second
             // person.
             r.beforeQuery = [&r](const char *query) {
                 if (QByteArray(query) == "punches" && r.sqlMemStat.size() == 1)
                     throw EngineError(dbFailureText(QStringLiteral("connection lost")));
             };
         },
         "connection lost", {"2"}, true},
        {"a database failure selecting the people",
         [](MemoryAttendanceRepository &r) {
             // Fails while the people are being chosen, before the run begins.
             r.beforeQuery = [](const char *query) {
                 if (QByteArray(query) == "peopleOfDepartments")
                     throw EngineError(dbFailureText(QStringLiteral("no server")));
             };
         },
         "no server", {}, false},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils a copy of the fixture's data; the original is put back after the case.
        MemoryAttendanceRepository saved = repo;
        c.spoil(repo);
        // Emptied so that expectedIds lists only the rows this failing run wrote.
        calc.MemStat.clear();
        EXPECT_EQ(run(month()), StatisticsRun::Outcome::Failed);
        EXPECT_TRUE(failure.contains(QString::fromLatin1(c.messagePart))) << failure.toStdString();
        EXPECT_EQ(bool(columns), c.tablesFilled);
        if (c.tablesFilled) {
            ASSERT_FALSE(progress.lines.isEmpty());
            EXPECT_TRUE(progress.lines.last().contains(QString::fromLatin1(c.messagePart)));
            EXPECT_EQ(memStatIds(), c.expectedIds);
            EXPECT_EQ(int(repo.sqlMemStat.size()), c.expectedIds.size()) << "the totals done are written";
        } else {
            EXPECT_TRUE(progress.lines.isEmpty()) << "no progress before the run began";
        }
        // The third case's hook refers to repo itself, so the hook is cleared before the saved
        // data is assigned back.
        repo.beforeQuery = nullptr;
        repo = saved;
    }
}
