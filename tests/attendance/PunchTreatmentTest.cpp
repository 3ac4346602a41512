// Carrying out the planned treatment of evaluated punches on the record table, on SQLite and
// PostgreSQL: which stored punch a memory row finds, the edit log row, and one transaction per punch.

#include "attendance/results/PunchTreatment.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace attendance;
using testsupport::Backend;

namespace {

// Each test runs once per backend against a fresh schema.
class PunchTreatmentTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // Skips the backend when it is not available.
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        // Defines the memory table before any row is appended to it.
        attendance::defineMemRecord2(table);
        // Every status is named by its number, with 0 and 1 renamed; plans are written as these
        // names.
        for (int k = 0; k < 16; ++k)
            texts.statusNames[std::size_t(k)] = QString::number(k);
        texts.statusNames[0] = QStringLiteral("In");
        texts.statusNames[1] = QStringLiteral("Out");
        texts.deletion = QStringLiteral("Delete");
        texts.normal = QStringLiteral("Normal");
        texts.manual = QStringLiteral("Manual");
        texts.whys = QStringLiteral("Review");
        texts.operatorName = QStringLiteral("admin");
    }
    // Inserts a punch and returns its Logid, taken as the newest Logid in the table.
    qint64 punch(const char *userid, const char *time, int type)
    {
        QSqlQuery q(s->db());
        q.prepare(QStringLiteral("Insert into Checkinout (Userid, Checktime, Checktype, Sensorid) values (?, ?, ?, 1)"));
        q.addBindValue(QString::fromLatin1(userid));
        q.addBindValue(QString::fromLatin1(time));
        q.addBindValue(type);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        // max(Logid) is taken to be the row just inserted; the tests insert one at a time.
        q.exec(QStringLiteral("Select max(Logid) from Checkinout"));
        q.next();
        return q.value(0).toLongLong();
    }
    // A memory row of the person's punch at `time` with a plan, and its Lsh.
    qint64 row(const char *userid, const char *time, const QString &plan, const QString &logid = QString())
    {
        attendance::TMemRecordRow r;
        r.Userid = QString::fromLatin1(userid);
        r.Uid = r.Userid.toDouble();
        r.Checktime = QString::fromLatin1(time);
        r.Utype = 0;
        r.Utypename = QStringLiteral("In");
        r.Sensorid = 1;
        r.ULogid = logid;
        r.Disposeplan = plan;
        r.Errorshow = texts.manual;
        // The table assigns the Lsh on append, so it is read back from the stored row.
        const int at = table.append(r);
        return table.row(at).Lsh;
    }
    // "Checktype Checked" of each punch of the person, by time.
    QStringList stored(const char *userid)
    {
        QSqlQuery q(s->db());
        q.prepare(QStringLiteral("Select Checktime, Checktype, Checked from Checkinout where Userid = ? order by Checktime"));
        q.addBindValue(QString::fromLatin1(userid));
        EXPECT_TRUE(q.exec());
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString().mid(11) + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ')
                        + q.value(2).toString();
        return rows;
    }
    // "Userid Checktime Checktype OPFlag OPname Whys" of each log row.
    QStringList logRows()
    {
        QSqlQuery q(s->db());
        EXPECT_TRUE(q.exec(QStringLiteral("Select Userid, Checktime, Checktype, OPFlag, OPname, Whys from CheckLog order by Logid")));
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < 6; ++c)
                cells << q.value(c).toString();
            rows << cells.join(QLatin1Char(' '));
        }
        return rows;
    }

    std::unique_ptr<testsupport::SchemaDatabase> s;
    attendance::TMemRecord table{QStringLiteral("MemRecord2")};
    TreatmentTexts texts;
};

} // namespace

TEST_P(PunchTreatmentTest, APunchOneSecondAwayIsFoundButTheExactSecondWins)
{
    punch("00123", "2024-03-04 08:00:00", 0);
    const qint64 near = row("00123", "2024-03-04 08:00:01", QStringLiteral("Out"));
    // The stored 08:00:00 punch is found one second away and changed to type 1 and Checked 1.
    const auto first = executeDisposePlans(s->db(), table, {near}, texts);
    EXPECT_EQ(first.done, 1);
    EXPECT_EQ(stored("00123"), QStringList{QStringLiteral("08:00:00 1 1")});

    // Punches at both seconds: the one at the row's own second is changed.
    punch("00123", "2024-03-04 08:00:01", 0);
    const qint64 exact = row("00123", "2024-03-04 08:00:01", QStringLiteral("Delete"));
    EXPECT_EQ(executeDisposePlans(s->db(), table, {exact}, texts).done, 1);
    EXPECT_EQ(stored("00123"), QStringList{QStringLiteral("08:00:00 1 1")});
    // Both log rows carry the memory row's own time and original type, and the operator name in
    // upper case.
    EXPECT_EQ(logRows(), (QStringList{QStringLiteral("00123 2024-03-04 08:00:01 0 2 ADMIN Review"),
                                      QStringLiteral("00123 2024-03-04 08:00:01 0 3 ADMIN Review")}));
}

TEST_P(PunchTreatmentTest, TheLogIdFindsThePunchOfTheExactUserOnly)
{
    const qint64 other = punch("123", "2024-03-04 08:00:00", 0);
    punch("00123", "2024-03-04 08:00:00", 0);
    // The row's log id is another person's punch: the exact user's punch at that second is taken.
    const qint64 lsh = row("00123", "2024-03-04 08:00:00", QStringLiteral("Out"), QString::number(other));
    EXPECT_EQ(executeDisposePlans(s->db(), table, {lsh}, texts).done, 1);
    EXPECT_EQ(stored("123"), QStringList{QStringLiteral("08:00:00 0 0")});
    EXPECT_EQ(stored("00123"), QStringList{QStringLiteral("08:00:00 1 1")});
    // The memory row follows: its new status, no plan, the normal text.
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.row(0).Utypename, QStringLiteral("Out"));
    EXPECT_TRUE(table.row(0).Disposeplan.isEmpty());
    EXPECT_EQ(table.row(0).Errorshow, QStringLiteral("Normal"));
}

TEST_P(PunchTreatmentTest, PunchesNotFoundAreCountedAndKeepTheirPlan)
{
    punch("7", "2024-03-04 08:00:00", 0);
    // Three seconds away is too far: counted as not found, and its plan stays.
    const qint64 far = row("7", "2024-03-04 08:00:03", QStringLiteral("Delete"));
    // Rows without a plan are passed over and do not count as not found.
    const qint64 none = row("7", "2024-03-04 09:00:00", QString()); // no plan: passed over
    const auto outcome = executeDisposePlans(s->db(), table, {far, none}, texts);
    EXPECT_EQ(outcome.done, 0);
    EXPECT_EQ(outcome.notFound, 1);
    EXPECT_EQ(table.row(0).Disposeplan, QStringLiteral("Delete"));
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_P(PunchTreatmentTest, AFailingChangeLeavesNoLogRow)
{
    punch("7", "2024-03-04 08:00:00", 0);
    const qint64 lsh = row("7", "2024-03-04 08:00:00", QStringLiteral("Out"));
    QSqlQuery q(s->db());
    // The change cannot be made: the record table refuses every update.
    const QString trigger =
        s->backend() == Backend::Sqlite
            ? QStringLiteral("Create trigger refuse before update on Checkinout begin select raise(abort, 'refused'); end")
            : QStringLiteral("Create function refuse() returns trigger language plpgsql as $$ begin raise exception "
                             "'refused'; end $$; Create trigger refuse before update on Checkinout for each row execute "
                             "function refuse()");
    ASSERT_TRUE(q.exec(trigger)) << q.lastError().text().toStdString();
    // The refused update must take its log row with it, as both belong to one punch's transaction.
    const auto outcome = executeDisposePlans(s->db(), table, {lsh}, texts);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_TRUE(logRows().isEmpty());
    EXPECT_EQ(stored("7"), QStringList{QStringLiteral("08:00:00 0 0")});
    EXPECT_EQ(table.row(0).Disposeplan, QStringLiteral("Out")); // the plan stays for another try
}

TEST(PunchPlans, PlansAreWrittenAndReadByName)
{
    attendance::TMemRecord table{QStringLiteral("MemRecord2")};
    attendance::defineMemRecord2(table);
    TreatmentTexts texts;
    for (int k = 0; k < 16; ++k)
        texts.statusNames[std::size_t(k)] = QString::number(k);
    texts.statusNames[2] = QStringLiteral("Break");
    texts.statusNames[5] = QStringLiteral("Break");
    texts.statusNames[6] = QStringLiteral("Delete");
    texts.deletion = QStringLiteral("Delete");
    texts.normal = QStringLiteral("Normal");
    texts.manual = QStringLiteral("Manual");
    // An empty row is enough; the table assigns its Lsh.
    table.append({});
    const qint64 lsh = table.row(0).Lsh;

    setDisposePlan(table, {lsh}, 5, texts);
    EXPECT_EQ(table.row(0).Disposeplan, QStringLiteral("Break"));
    EXPECT_EQ(table.row(0).Errorshow, QStringLiteral("Manual"));
    // Plans are stored as names, and reading one back takes the lowest status with that name: 5 is
    // "Break" like 2, so it reads as 2.
    EXPECT_EQ(planCode(table.row(0).Disposeplan, texts), 2); // the lower status of the same name
    setDisposePlan(table, {lsh}, kPlanDelete, texts);
    // The deletion text is matched before status 6 of the same name.
    EXPECT_EQ(planCode(table.row(0).Disposeplan, texts), kPlanDelete); // before a status of that name
    setDisposePlan(table, {lsh}, kPlanNone, texts);
    EXPECT_TRUE(table.row(0).Disposeplan.isEmpty());
    // Clearing a plan also puts the normal text back into Errorshow.
    EXPECT_EQ(table.row(0).Errorshow, QStringLiteral("Normal"));
    EXPECT_EQ(planCode(QString(), texts), std::nullopt);
}

// Runs the fixture on both backends, naming each instance by its backend.
INSTANTIATE_TEST_SUITE_P(Databases, PunchTreatmentTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
