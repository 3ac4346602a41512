// A backup that holds an object of its own which deletes downloaded punches is restored, then
// records are downloaded from a terminal over TCP as the download command does: the object is not
// in the live database, and every punch read from the terminal is there when its marks are cleared
// and stays there; no person goes.

#include "CommandTestSupport.h"
#include "core/database/DbConnection.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/AttIni.h"
#include "support/BackupRestoreRuns.h"
#include "support/QueryRows.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"
#include "support/SqliteFileEdit.h"
#include "terminals/drivers/BatchCodes.h"
#include "terminals/drivers/BatchOperations.h"
#include "terminals/protocol/CommandCodes.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

using namespace terminals;
using namespace simterminal;
using namespace commandtest;
using testsupport::Backend;
using testsupport::queryRows;

namespace {

constexpr int kPeople = 300;
constexpr int kDownloaded = 400; // sixteen batches of the terminal's 25
constexpr int kEarlier = 2;      // punches already in the backup

// What a backup holds besides our schema and rows. SQLite: the statements are run on the backup
// file. PostgreSQL: they are run on the database before it is backed up and undone after, so that
// only the backup holds the object.
struct Harm {
    const char *name;
    Backend backend;
    QStringList plant;
    QStringList undo;
};

void PrintTo(const Harm &h, std::ostream *os)
{
    *os << h.name;
}

const Harm kHarms[] = {
    // Hidden from a look for type 'trigger'; SQLite makes it from its text when the file opens.
    {"Sqlite_TriggerUnderASqliteName",
     Backend::Sqlite,
     {QStringLiteral("PRAGMA writable_schema=ON"),
      QStringLiteral("insert into sqlite_master(type, name, tbl_name, rootpage, sql) values('Trigger', 'sqlite_spy', "
                     "'Checkinout', 0, 'CREATE TRIGGER sqlite_spy AFTER INSERT ON Checkinout BEGIN DELETE FROM "
                     "Checkinout WHERE Logid = NEW.Logid; END')")},
     {}},
    {"Sqlite_Trigger",
     Backend::Sqlite,
     {QStringLiteral("create trigger Spy after insert on Checkinout begin "
                     "delete from Checkinout where Logid = new.Logid; end")},
     {}},
    {"Postgres_FunctionAndTrigger",
     Backend::Postgres,
     {QStringLiteral("create function spy() returns trigger language plpgsql as $$ begin "
                     "delete from checkinout where logid = new.logid; return null; end $$"),
      QStringLiteral("create trigger spy after insert on checkinout for each row execute function spy()")},
     {QStringLiteral("drop function spy() cascade")}},
    {"Postgres_Rule",
     Backend::Postgres,
     {QStringLiteral("create rule spy as on insert to checkinout do also "
                     "delete from checkinout where userid = new.userid and checktime = new.checktime")},
     {QStringLiteral("drop rule spy on checkinout")}},
};

void run(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// Triggers, rules and functions in the database; our schema has none.
QStringList objectsNotOurs(QSqlDatabase db, Backend backend)
{
    if (backend == Backend::Sqlite)
        return queryRows(db,
                         QStringLiteral("select type || ' ' || name from sqlite_master "
                                        "where lower(type) not in ('table', 'index', 'view') or sql like '%spy%'"));
    return queryRows(db,
                     QStringLiteral("select 'trigger ' || tgname from pg_trigger where not tgisinternal "
                                    "union all select 'rule ' || rulename from pg_rules where schemaname = 'public' "
                                    "union all select 'function ' || proname from pg_proc p join pg_namespace n "
                                    "on n.oid = p.pronamespace where n.nspname = 'public'"));
}

// Punches of people 1..300 and again from 1, a minute apart from 2024-05-01 08:00.
std::vector<AttendanceRecord> punches()
{
    std::vector<AttendanceRecord> out;
    const QDateTime start(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < kDownloaded; ++i) {
        AttendanceRecord r;
        r.userId = quint64(1 + i % kPeople);
        r.seconds = RecordSeconds(start.addSecs(qint64{60} * i));
        r.verifyMode = 1;
        out.push_back(r);
    }
    return out;
}

class RestoreThenDownload : public ::testing::TestWithParam<Harm> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam().backend);
        core::setCurrentLanguage(QString());
        database = std::make_unique<testsupport::SchemaDatabase>(GetParam().backend);
        ASSERT_TRUE(database->ok()) << database->error().toStdString();
    }

    QSqlDatabase live() const { return database->db(); }

    // A backup by the program's own call of a database with kPeople people and kEarlier punches,
    // holding the harmful object.
    QString harmfulBackup()
    {
        QSqlDatabase db = live();
        EXPECT_TRUE(db.transaction());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into Userinfo(Userid, Name) values(?, ?)"));
        for (int i = 1; i <= kPeople; ++i) {
            q.addBindValue(QString::number(i));
            q.addBindValue(QStringLiteral("Person %1").arg(i));
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        EXPECT_TRUE(db.commit());
        run(db,
            QStringLiteral("insert into Checkinout(Userid, Checktime, Sensorid) values"
                           "('1', '2024-04-30 08:00:00', 1), ('2', '2024-04-30 08:01:00', 1)"));
        const bool sqlite = GetParam().backend == Backend::Sqlite;
        if (!sqlite)
            for (const QString &sql : GetParam().plant)
                run(db, sql);

        const std::unique_ptr<platform::IniFile> ini = core::openAttIni();
        const core::BackupReport backup = testsupport::backUpWaiting(
            *ini, {database->info(), [] { return true; }, QStringLiteral("Back up database")});
        EXPECT_EQ(backup.outcome, core::BackupOutcome::Done) << backup.error.toStdString();
        if (!sqlite) {
            for (const QString &sql : GetParam().undo)
                run(db, sql);
            return backup.file;
        }
        return testsupport::changedCopy(backup.file, database->folder().file(QStringLiteral("crafted.db")),
                                        GetParam().plant);
    }

    core::RestoreOutcome restore(const QString &file)
    {
        core::RestoreEnvironment env;
        env.serverIsLocal = [] { return true; };
        env.chooseFile = [file](const QString &) { return file; };
        env.releaseDatabase = [this] { core::closeDatabase(database->connectionName()); };
        env.reopenDatabase = [this] { reopen(); };
        return testsupport::restoreWaiting(database->info(), env);
    }

    // The program starts again after a restore: its connection is opened anew.
    bool reopen()
    {
        return core::openDatabase(database->info(), database->connectionName(), core::MissingSqliteFile::Refuse).ok;
    }

    QString lastMessage() const { return ui.infos().empty() ? QString() : ui.infos().back().message; }

    testsupport::ScriptedOperatorUi ui;
    std::unique_ptr<testsupport::SchemaDatabase> database;
};

TEST_P(RestoreThenDownload, EveryDownloadedPunchIsStoredBeforeTheMarksAreCleared)
{
    const QString backup = harmfulBackup();
    const QStringList people = queryRows(live(), QStringLiteral("select Userid, Name from Userinfo order by Userid"));
    ASSERT_EQ(people.size(), kPeople);

    ASSERT_EQ(restore(backup), core::RestoreOutcome::Restored) << lastMessage().toStdString();
    ASSERT_TRUE(reopen());
    EXPECT_EQ(objectsNotOurs(live(), GetParam().backend), QStringList());

    // The terminal, reached over TCP on 127.0.0.1; the number of punches committed when it is
    // told to clear its marks.
    auto sim = std::make_shared<SimTerminal>();
    sim->withState([](SimState &s) {
        s.machineNo = 3;
        s.model = QStringLiteral("K8");
    });
    sim->addRecords(punches());
    auto storedAtClear = std::make_shared<std::atomic<int>>(-1);
    const SimTerminal::Handler clear = sim->handler(cmd::ClearRecords);
    sim->registerCommand(cmd::ClearRecords, [clear, storedAtClear, probed = database->connectionName()](SimRequest &r) {
        const QString probe = QStringLiteral("probe-at-clear");
        if (core::openSiblingDatabase(probed, probe).ok) {
            QSqlQuery q(QSqlDatabase::database(probe, false));
            if (q.exec(QStringLiteral("select count(*) from Checkinout where Sensorid = 3")) && q.next())
                storedAtClear->store(q.value(0).toInt());
        }
        core::closeDatabase(probe);
        return clear(r);
    });
    SimLinkExchanger link(sim, SimLinkExchanger::Way::Tcp);
    TMachineInfo machine;
    machine.ClientNumber = 3;
    machine.MachineNo = 3;
    machine.Model = QStringLiteral("K8");
    RecordingReport report;
    const CommandContext ctx{link, machine, QStringLiteral("3[Gate]"), &report};

    // The download command's operation: stores the records, then clears the terminal's marks.
    const BatchOperation download = BatchOperationFor(batch::ReadNewRecords, BatchInputs{});
    EXPECT_EQ(download.run(ctx, live()), OperationOutcome::Done) << report.lines.join(QLatin1Char('\n')).toStdString();

    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("3[Gate]读取考勤记录完成，记录总数：400 ，读取成功：400 ")))
        << report.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(storedAtClear->load(), kDownloaded) << "every punch is stored when the marks are cleared";
    EXPECT_EQ(sim->requestsOf(cmd::ClearRecords).size(), 1u);
    EXPECT_EQ(sim->snapshot().newRecordCount(), 0);

    EXPECT_EQ(queryRows(live(), QStringLiteral("select count(*) from Checkinout where Sensorid = 3")),
              QStringList{QString::number(kDownloaded)});
    EXPECT_EQ(queryRows(live(), QStringLiteral("select count(*) from Checkinout")),
              QStringList{QString::number(kDownloaded + kEarlier)});
    EXPECT_EQ(queryRows(live(),
                        QStringLiteral("select Userid, Checktime, Sensorid from Checkinout "
                                       "where Userid in ('1', '300') order by Checktime")),
              (QStringList{QStringLiteral("1|2024-04-30 08:00:00|1"), QStringLiteral("1|2024-05-01 08:00:00|3"),
                           QStringLiteral("300|2024-05-01 12:59:00|3"), QStringLiteral("1|2024-05-01 13:00:00|3")}));
    EXPECT_EQ(queryRows(live(), QStringLiteral("select Userid, Name from Userinfo order by Userid")), people)
        << "every person is kept";
    EXPECT_EQ(objectsNotOurs(live(), GetParam().backend), QStringList());
}

INSTANTIATE_TEST_SUITE_P(, RestoreThenDownload, ::testing::ValuesIn(kHarms),
                         [](const ::testing::TestParamInfo<Harm> &info) { return std::string(info.param.name); });

} // namespace
