// The statistics command offscreen: the operator scripted, a small company in memory.

#include "attendance/engine/StatisticsRun.h"
#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/language/LanguageTexts.h"
#include "EngineTestData.h"
#include "support/QtPrinters.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace attendance;
using namespace enginetest;

namespace {

// Records what the later stages see: the expanded instances and the checked evaluation rows.
class RecordingStages : public EngineStages {
public:
    QMap<QString, QStringList> instances;
    QMap<QString, int> candidates;
    QMap<QString, QStringList> verdicts;

    void InitDayRows(RunContext &, PersonContext &p) override
    {
        instances[p.person.Userid] = instanceLines(p.MemTab);
        candidates[p.person.Userid] = int(p.MemTabTemp.size());
    }
    void AssignFixedPunch(RunContext &, PersonContext &p, const PunchRow &punch) override
    {
        EvalRow r;
        r.Lsh = qint64(p.MemRecord.size()) + 1;
        r.Checktime = punch.Checktime;
        r.gtype = punch.Checktype;
        p.MemRecord.push_back(r);
    }
    void CopyRecordRows(RunContext &, PersonContext &p) override
    {
        for (const EvalRow &r : p.MemRecord)
            verdicts[p.person.Userid] << r.Errorshow;
    }
};

struct Hooks {
    QStringList calls;
    StatRunHooks make()
    {
        StatRunHooks h;
        h.prepareCommands = [this](bool longRange) { calls << (longRange ? "prepare long" : "prepare"); };
        h.reopenStatusQuery = [this] { calls << "status query"; };
        h.statColumnsBuilt = [this](const StatColumns &c) { calls << QStringLiteral("columns %1").arg(c.grid.size()); };
        h.setRibbonEnabled = [this](bool on) { calls << (on ? "ribbon on" : "ribbon off"); };
        h.finishCommands = [this] { calls << "commands"; };
        return h;
    }
};

class StatisticsRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::setCurrentLanguage(QString());
        personnel::BasePar = personnel::TBasePar{};
        for (int n = 0; n < terminals::kStatusCount; ++n)
            terminals::StatusList[std::size_t(n)] = {QString::number(n), QString::number(n), QString::number(n)};
        terminals::StatusList[0].StatusText = QStringLiteral("In");
        terminals::StatusList[1].StatusText = QStringLiteral("Out");

        repo.timeTable = {period(1, "Day", "08:00-17:00", "07:00-09:00", "16:00-18:00"),
                          period(2, "Night", "22:00-06:00", "21:00-23:00", "05:00-07:00")};
        schedule(repo, 1, "Office", 1, 0, {{0, 1}});
        repo.people = {person("10", 1, false, 1, "Ten"), person("2", 2, false, 1, "Two"),
                       person("3", 0, false, 1, "Three"), person("4", 1, false, 1, "Four"),
                       person("5", 1, false, -1, "Gone")};
        repo.people[3].Isatt = false;
        assign(repo, "10", 1, "2024-01-01", "2099-12-31");
        assign(repo, "4", 1, "2024-01-01", "2099-12-31");
        repo.autoClassRows = {{"2", 1}, {"2", 2}};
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

    StatRunRequest month(const char *to = "2024-05-31") const
    {
        StatRunRequest r;
        r.from = QDate(2024, 5, 1);
        r.to = QDate::fromString(QString::fromLatin1(to), Qt::ISODate);
        r.operatorDeptList = QStringLiteral("0,1");
        return r;
    }

    StatisticsRun::Outcome run(const StatRunRequest &request)
    {
        StatisticsRun command(repo, ResultTables::of(dm), hooks.make());
        command.setStages(&stages);
        const auto outcome = command.execute(request);
        failure = command.failure();
        return outcome;
    }

    QStringList memStatIds() const
    {
        QStringList ids;
        for (int r = 0; r < dm.MemStat.rowCount(); ++r)
            ids << dm.MemStat.value(r, QStringLiteral("UidS")).toString();
        return ids;
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedOperatorUi ui;
    core::TDM dm;
    MemoryAttendanceRepository repo;
    RecordingStages stages;
    Hooks hooks;
    QString failure;
};

} // namespace

TEST_F(StatisticsRunTest, StartAfterEndDoesNothingAtAll)
{
    StatRunRequest r = month();
    r.from = QDate(2024, 6, 1);
    EXPECT_EQ(run(r), StatisticsRun::Outcome::NotStarted);
    EXPECT_TRUE(ui.questions().empty());
    EXPECT_TRUE(ui.infos().empty());
    EXPECT_TRUE(hooks.calls.isEmpty());
}

TEST_F(StatisticsRunTest, RefusedConfirmationChangesNothing)
{
    ui.setNextAnswer(false);
    EXPECT_EQ(run(month()), StatisticsRun::Outcome::Cancelled);
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].message, QStringLiteral("确定要进行考勤统计分析吗？"));
    EXPECT_TRUE(hooks.calls.isEmpty());
    EXPECT_FALSE(ui.progressShown);
}

TEST_F(StatisticsRunTest, NoPeopleInTheSelectionIsReported)
{
    ui.setNextAnswer(true);
    StatRunRequest r = month();
    r.dept = {DeptSelection::Kind::Node, 7, true, {8, 9}};
    EXPECT_EQ(run(r), StatisticsRun::Outcome::NoPeople);
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, QStringLiteral("选择的部门没有员工，请重新选择！"));
    EXPECT_EQ(ui.infos()[0].icon, 1);
    EXPECT_TRUE(hooks.calls.isEmpty());
}

TEST_F(StatisticsRunTest, AMonthExpandsEverySchedulePersonAndFillsTheResultTables)
{
    ui.setNextAnswer(true);
    ASSERT_EQ(run(month()), StatisticsRun::Outcome::Completed) << failure.toStdString();

    EXPECT_EQ(hooks.calls, (QStringList{"prepare", "status query", "columns 24", "ribbon off", "ribbon on", "commands"}));
    EXPECT_EQ(stages.instances.value("10").size(), 31);
    EXPECT_EQ(stages.instances.value("10").first(), QStringLiteral("2024-05-01 Day 08:00-17:00"));
    EXPECT_EQ(stages.instances.value("10").last(), QStringLiteral("2024-05-31 Day 08:00-17:00"));
    EXPECT_EQ(stages.candidates.value("2"), 62);
    EXPECT_TRUE(stages.instances.value("3").isEmpty());
    EXPECT_FALSE(stages.instances.contains("4")) << "a person outside attendance is skipped";
    // The punch check ran over the assigned punches: the second within 60 seconds is invalid.
    EXPECT_EQ(stages.verdicts.value("10"), (QStringList{"", "无效记录", ""}));

    EXPECT_EQ(memStatIds(), (QStringList{"2", "3", "10"})); // sorted on department and numeric id
    EXPECT_EQ(dm.MemStat.value(0, QStringLiteral("Uname")).toString(), QStringLiteral("Two"));
    EXPECT_EQ(repo.sqlMemStat.size(), 3u);
    EXPECT_EQ(dm.MemDay.rowCount(), 2);     // people with a schedule
    EXPECT_EQ(dm.MemDayHour.rowCount(), 3); // everyone evaluated
    EXPECT_EQ(dm.MemDay.row(0).Ucode, QStringLiteral("2"));

    EXPECT_TRUE(ui.progressEnded);
    EXPECT_EQ(ui.progressSteps, 4);
    EXPECT_EQ(ui.progressPositionValue, 4);
    EXPECT_EQ(ui.progressCaptionText, QStringLiteral("考勤统计分析"));
    ASSERT_EQ(ui.progressLines.size(), 2);
    EXPECT_TRUE(ui.progressLines[0].endsWith(QStringLiteral("正在进行考勤统计分析，请稍等……")));
    EXPECT_TRUE(ui.progressLines[1].endsWith(QStringLiteral("考勤统计分析完成！ ")));
    EXPECT_FALSE(core::OpRunning);
    EXPECT_FALSE(dm.MemStat.controlsDisabled());
    EXPECT_FALSE(dm.MemUClass.controlsDisabled());
}

TEST_F(StatisticsRunTest, ALongRangeFillsNoMonthlyTables)
{
    ui.setNextAnswer(true);
    ASSERT_EQ(run(month("2024-06-01")), StatisticsRun::Outcome::Completed);
    EXPECT_EQ(hooks.calls.first(), QStringLiteral("prepare long"));
    EXPECT_EQ(dm.MemDay.rowCount(), 0);
    EXPECT_EQ(dm.MemDayHour.rowCount(), 0);
    EXPECT_EQ(stages.instances.value("10").size(), 32);
}

TEST_F(StatisticsRunTest, StopEndsTheRunBetweenPeople)
{
    ui.setNextAnswer(true);
    ui.stopAtPump(2); // pressed while the first person was evaluated
    EXPECT_EQ(run(month()), StatisticsRun::Outcome::Stopped);
    EXPECT_EQ(memStatIds(), (QStringList{"2"}));
    EXPECT_TRUE(ui.progressLines.last().endsWith(QStringLiteral("考勤统计分析被终止！ ")));
    EXPECT_EQ(hooks.calls.mid(3), (QStringList{"ribbon off", "ribbon on", "commands"}));
    EXPECT_FALSE(core::OpRunning);
}

TEST_F(StatisticsRunTest, PersonComboAndDepartmentTreeChooseThePeople)
{
    ui.setNextAnswer(true);
    StatRunRequest one = month();
    one.personIndex = 2;
    one.personItem = QStringLiteral("10    Ten");
    ASSERT_EQ(run(one), StatisticsRun::Outcome::Completed);
    EXPECT_EQ(memStatIds(), (QStringList{"10"}));

    ui.setNextAnswer(true);
    StatRunRequest gone = month();
    gone.dept.kind = DeptSelection::Kind::OtherRoot;
    ASSERT_EQ(run(gone), StatisticsRun::Outcome::Completed);
    EXPECT_EQ(memStatIds(), (QStringList{"5"}));
}

TEST(StatisticsRunDepartments, SelectionGivesTheDepartmentList)
{
    using K = DeptSelection::Kind;
    EXPECT_EQ(departmentIds({K::Node, 7, true, {8, 9}}, QStringLiteral("0,1")), (QList<int>{7, 8, 9}));
    EXPECT_EQ(departmentIds({K::Node, 7, false, {9}}, QStringLiteral("0,1")), (QList<int>{0, 9}));
    EXPECT_EQ(departmentIds({K::OtherRoot, 0, false, {}}, QStringLiteral("0,1")), (QList<int>{-1}));
    EXPECT_EQ(departmentIds({K::FirstRoot, 1, true, {}}, QStringLiteral("0,1,3")), (QList<int>{0, 1, 3}));
    EXPECT_EQ(departmentIds({K::None, 0, false, {}}, QStringLiteral("0,x,2) or (1=1")), (QList<int>{0}));
}

TEST_F(StatisticsRunTest, BadReferenceDataEndsTheRunWithAMessageAndAUsableWindow)
{
    struct Case {
        const char *what;
        std::function<void(MemoryAttendanceRepository &)> spoil;
        const char *messagePart;
        QStringList expectedIds; // people whose rows were written before the failure
        bool progressShown;
    } cases[] = {
        {"a schedule with a cycle of 0",
         [](MemoryAttendanceRepository &r) {
             r.schedules.push_back({2, QStringLiteral("Broken"), 0, 0});
             r.schtimes.push_back({2, 0, 1});
             assign(r, "10", 2, "2024-05-10", "2099-12-31");
         },
         "Broken", {"2", "3"}, true},
        {"two periods with one name",
         [](MemoryAttendanceRepository &r) {
             r.timeTable.push_back(period(3, "day", "09:00-18:00", "08:00-10:00", "17:00-19:00"));
         },
         "day", {}, false},
        {"a database failure in the middle of the run",
         [](MemoryAttendanceRepository &r) {
             r.beforeQuery = [&r](const char *query) {
                 if (QByteArray(query) == "punches" && r.sqlMemStat.size() == 1)
                     throw EngineError(dbFailureText(QStringLiteral("connection lost")));
             };
         },
         "connection lost", {"2"}, true},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        MemoryAttendanceRepository saved = repo;
        c.spoil(repo);
        hooks.calls.clear();
        ui.setNextAnswer(true);
        const std::size_t infosBefore = ui.infos().size();
        EXPECT_EQ(run(month()), StatisticsRun::Outcome::Failed);
        ASSERT_EQ(ui.infos().size(), infosBefore + 1);
        EXPECT_TRUE(ui.infos().back().message.contains(QString::fromLatin1(c.messagePart)))
            << ui.infos().back().message.toStdString();
        EXPECT_EQ(ui.infos().back().icon, 2);
        EXPECT_EQ(hooks.calls.last(), QStringLiteral("ribbon on"));
        EXPECT_FALSE(hooks.calls.contains(QStringLiteral("commands"))) << "results of a failed run are not offered";
        EXPECT_FALSE(core::OpRunning);
        EXPECT_FALSE(dm.MemStat.controlsDisabled());
        EXPECT_FALSE(dm.MemRecord2.controlsDisabled());
        if (c.progressShown) {
            EXPECT_TRUE(ui.progressEnded);
            EXPECT_TRUE(ui.progressLines.last().contains(QString::fromLatin1(c.messagePart)));
            EXPECT_EQ(memStatIds(), c.expectedIds);
        }
        ui.progressShown = false;
        repo.beforeQuery = nullptr;
        repo = saved;
    }
}
