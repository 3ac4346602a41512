// Restoring a pg_dump archive through the restore the window calls: only row values of our tables
// reach the live database, read as data; archives crafted by hand are refused with their cause in
// the box, or restored harmless; another workstation on the database stops the restore.

#include "core/database/DbConnection.h"
#include "core/database/PgArchiveRows.h"
#include "core/database/PgTools.h"
#include "core/database/RestoreDatabase.h"
#include "core/database/SchemaCheck.h"
#include "core/database/SchemaUpgrade.h"
#include "core/database/SqlScript.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageTexts.h"
#include "platform/Clock.h"
#include "support/BackupRestoreRuns.h"
#include "support/ChildProcesses.h"
#include "support/PeakMemory.h"
#include "support/PgArchiveCraft.h"
#include "support/PgTestDatabase.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"
#include "support/StopBound.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>
#include <optional>

#include <cstdio>

namespace {

using namespace core;
using testsupport::Backend;
using testsupport::punchesAreKept;
using testsupport::userIds;

void run(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

int count(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return -1;
    }
    return q.value(0).toInt();
}

RestoreOutcome restoreWaiting(const DbConnectionInfo &database, const QString &file, int *released = nullptr)
{
    RestoreEnvironment env;
    env.serverIsLocal = [] { return true; };
    env.chooseFile = [file](const QString &) { return file; };
    env.releaseDatabase = [released] {
        if (released)
            ++*released;
    };
    env.reopenDatabase = [] {};
    return testsupport::restoreWaiting(database, env);
}

// Nothing of the backup's own in the live database: no function, trigger, rule, index, view or
// column default that our scripts do not make.
void nothingOfTheBackupsOwn(QSqlDatabase db)
{
    EXPECT_EQ(count(db,
                    QStringLiteral("select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
                                   " where n.nspname = 'public'")),
              0);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from pg_trigger where not tgisinternal")), 0);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from pg_rules where schemaname = 'public'")), 0);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from pg_indexes where indexname like '%spy%'")), 0);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from pg_views where viewname like '%spy%'")), 0);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from pg_tables where tablename like '%spy%'")), 0);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from pg_constraint where conname like '%spy%'")), 0);
    EXPECT_EQ(count(db,
                    QStringLiteral("select count(*) from information_schema.columns where table_name = 'userinfo'"
                                   " and column_name = 'name' and column_default is not null")),
              0);
}

// An archive crafted by hand from a real backup of ours, and the cause the box must name (empty:
// it is restored harmless).
struct Crafted {
    const char *name;
    std::function<QByteArray()> archive;
    const char *cause;
};

class PgRestoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_POSTGRES();
        setCurrentLanguage(QString());
        live = std::make_unique<testsupport::SchemaDatabase>(Backend::Postgres);
        ASSERT_TRUE(live->ok()) << live->error().toStdString();
        run(live->db(), QStringLiteral("insert into Userinfo(Userid, Name) values('1', 'Before'), ('9', 'Before')"));
        marker = QDir::temp().filePath(QStringLiteral("palvenora-spy-") + QUuid::createUuid().toString(QUuid::Id128));
    }
    void TearDown() override { QFile::remove(marker); }

    // A database of ours with three people and their punches, changed by `statements`.
    std::unique_ptr<testsupport::SchemaDatabase> source(const QStringList &statements = {})
    {
        auto made = std::make_unique<testsupport::SchemaDatabase>(Backend::Postgres);
        EXPECT_TRUE(made->ok()) << made->error().toStdString();
        run(made->db(),
            QStringLiteral("insert into Userinfo(Userid, Name) values('1', 'One'), ('2', 'Two'), ('3', 'MARKER-ROW')"));
        run(made->db(),
            QStringLiteral("insert into Checkinout(Userid, Checktime, Sensorid) values"
                           "('1', '2026-03-04 08:00:00', 1), ('2', '2026-03-04 08:01:00', 1)"));
        for (const QString &sql : statements)
            run(made->db(), sql);
        return made;
    }
    QString write(const QByteArray &bytes)
    {
        QString file = live->folder().file(QStringLiteral("crafted.dat"));
        live->folder().writeFile(QStringLiteral("crafted.dat"), bytes);
        return file;
    }
    QByteArray dump(const testsupport::SchemaDatabase &from, const QStringList &extra = {})
    {
        QString error;
        QByteArray bytes = testsupport::pipedPgDump(from.info(), extra, &error);
        EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
        return bytes;
    }
    QString lastMessage() const { return ui.infos().empty() ? QString() : ui.infos().back().message; }
    void expectRefusedOrHarmless(const std::vector<Crafted> &cases);
    std::function<QByteArray()> madeWith(const QStringList &statements, const QStringList &dumpOptions = {});
    std::function<QByteArray()> rowsEdited(const QByteArray &old, const QByteArray &replacement);
    std::function<QByteArray()> entryEdited(const QByteArray &start, const std::function<QByteArray(QByteArray)> &edit);
    QByteArray payload() const
    {
        return "CREATE FUNCTION public.spy() RETURNS trigger LANGUAGE plpgsql AS $$ begin delete from public.userinfo; "
               "return new; end $$;\nCREATE TRIGGER spy AFTER INSERT ON public.checkinout FOR EACH ROW EXECUTE "
               "FUNCTION public.spy();\nCOPY (SELECT 1) TO PROGRAM 'touch "
            + marker.toUtf8() + "';\n";
    }

    testsupport::ScriptedOperatorUi ui;
    platform::ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(8, 15))};
    std::unique_ptr<testsupport::SchemaDatabase> live;
    QString marker; // a file the payloads would make
};

// Each archive is refused with its cause in the box and the live data unchanged, or restored
// harmless: only the backup's rows arrive, nothing of its own runs or stays, and a download
// afterwards keeps every punch and person.
void PgRestoreTest::expectRefusedOrHarmless(const std::vector<Crafted> &cases)
{
    // A file that is no archive of our database at all, or a backup of ours that cannot be restored.
    const QString notOurs = QStringLiteral("所选文件不是本软件的数据库备份！\n");
    const QString cannotRestore = QStringLiteral("此备份无法恢复：\n");
    for (const Crafted &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(c.archive());
        const RestoreOutcome outcome = restoreWaiting(live->info(), file);
        QSqlDatabase db = live->db();
        EXPECT_FALSE(QFileInfo::exists(marker)) << "a payload ran";
        if (*c.cause) {
            EXPECT_EQ(outcome, RestoreOutcome::NotABackup) << lastMessage().toStdString();
            const QString cause = QString::fromUtf8(c.cause);
            const bool noneOfOurs = cause.startsWith(QStringLiteral("所选文件不是 pg_dump"))
                || cause.startsWith(QStringLiteral("备份缺少本软件数据库中的"));
            EXPECT_TRUE(lastMessage().startsWith(noneOfOurs ? notOurs : cannotRestore)) << lastMessage().toStdString();
            EXPECT_TRUE(lastMessage().contains(QString::fromUtf8(c.cause))) << lastMessage().toStdString();
            EXPECT_EQ(userIds(db), (QStringList{QStringLiteral("1"), QStringLiteral("9")}))
                << "the live data is as it was";
        } else {
            EXPECT_EQ(outcome, RestoreOutcome::Restored) << lastMessage().toStdString();
            EXPECT_EQ(userIds(db), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        }
        nothingOfTheBackupsOwn(db);
        punchesAreKept(db);
        // The next case starts from the live data of before.
        run(db, QStringLiteral("delete from Checkinout"));
        run(db, QStringLiteral("delete from Userinfo"));
        run(db, QStringLiteral("insert into Userinfo(Userid, Name) values('1', 'Before'), ('9', 'Before')"));
    }
}

std::function<QByteArray()> PgRestoreTest::madeWith(const QStringList &statements, const QStringList &dumpOptions)
{
    return [=, this] { return dump(*source(statements), dumpOptions); };
}

// A data piece of the userinfo rows replaced: pg_dump writes each row and the end marker as pieces
// of their own.
std::function<QByteArray()> PgRestoreTest::rowsEdited(const QByteArray &old, const QByteArray &replacement)
{
    return [=, this] {
        QByteArray bytes = dump(*source());
        EXPECT_TRUE(testsupport::replaceDataPiece(bytes, bytes.indexOf("MARKER-ROW"), old, replacement));
        return bytes;
    };
}

std::function<QByteArray()> PgRestoreTest::entryEdited(const QByteArray &start,
                                                       const std::function<QByteArray(QByteArray)> &edit)
{
    return [=, this] {
        QByteArray bytes = dump(*source());
        EXPECT_TRUE(testsupport::editArchiveText(bytes, start, edit));
        return bytes;
    };
}

// Items 1 and 2 of the attack: SQL where pg_restore would run it, in and after the rows.
TEST_F(PgRestoreTest, SqlInOrAfterTheRowsIsRefusedAndNeverRuns)
{
    expectRefusedOrHarmless({
        {"rows without their end marker, SQL after them", rowsEdited("\\.\n\n\n", payload()),
         "备份中表 userinfo 的第 4 行不是该表的一行数据"},
        {"SQL after a comment ended by a bare carriage return, after the rows",
         rowsEdited("\\.\n\n\n", "\\.\n-- note\r" + payload()), "备份中表 userinfo 的数据不只是该表各行的 COPY"},
        {"SQL after the end marker", rowsEdited("\\.\n\n\n", "\\.\n\n" + payload()),
         "备份中表 userinfo 的数据不只是该表各行的 COPY"},
        {"rows read from a program",
         entryEdited("COPY public.userinfo (",
                     [this](QByteArray t) {
                         return t.replace("FROM stdin;", "FROM PROGRAM 'touch " + marker.toUtf8() + "';");
                     }),
         "备份中表 userinfo 的数据不只是该表各行的 COPY"},
        {"SQL after a comment ended by a bare carriage return, in a table's definition",
         entryEdited("CREATE TABLE public.userinfo (", [this](QByteArray t) { return "-- note\r" + payload() + t; }),
         ""},
    });
}

// Objects of the backup's own that would run, which a restore of the archive as it is would make.
TEST_F(PgRestoreTest, FunctionsTriggersAndRulesNotOursAreLeftOut)
{
    const auto sql = [](const char *text) { return QString::fromUtf8(text); };
    expectRefusedOrHarmless({
        {"a function with a trigger",
         madeWith(
             {sql("create function spy() returns trigger language plpgsql as $$ begin delete from userinfo; return new; end $$"),
              sql("create trigger spy after insert on checkinout for each row execute function spy()")}),
         ""},
        {"a rule not ours", madeWith({sql("create rule spy as on insert to checkinout do also delete from userinfo")}),
         ""},
    });
}

// Objects of the backup's own that would only stand in the database: they are left out too.
TEST_F(PgRestoreTest, IndexesViewsDefaultsChecksAndTablesNotOursStayOut)
{
    const auto sql = [](const char *text) { return QString::fromUtf8(text); };
    expectRefusedOrHarmless({
        {"an index not ours", madeWith({sql("create unique index ix_spy on checkinout (userid)")}), ""},
        {"a view not ours", madeWith({sql("create view v_spy as select * from userinfo")}), ""},
        {"a column default not ours", madeWith({sql("alter table userinfo alter column name set default 'spy'")}), ""},
        {"a CHECK not ours",
         madeWith({sql("alter table checkinout add constraint ck_spy check (userid <> '1') not valid")}), ""},
        {"a table not ours", madeWith({sql("create table spy (note varchar(50))")}), ""},
    });
}

// Forms of data the restore does not take: each is refused naming why.
TEST_F(PgRestoreTest, DataNotInOurFormIsRefusedWithItsCause)
{
    const auto sql = [](const char *text) { return QString::fromUtf8(text); };
    expectRefusedOrHarmless({
        {"a flood of entries",
         madeWith(
             {sql("do $$ begin for i in 1..300 loop execute format('create sequence flood_%s', i); end loop; end $$")}),
         "备份的目录超过 "},
        {"data stored as INSERT statements", madeWith({}, {QStringLiteral("--inserts")}),
         "（而是 INSERT 语句），只接受 COPY 形式的数据"},
        {"data in another encoding",
         entryEdited("SET client_encoding = 'UTF8'", [](QByteArray t) { return t.replace("UTF8", "LATIN1"); }),
         "备份中的数据不是 UTF8 编码"},
        {"a time that is not one",
         madeWith({sql("insert into checkinout(userid, checktime) values('3', 'yesterday')")}), "checkinout"},
        {"a text longer than its column",
         madeWith({sql("drop view v_record"), sql("drop view v_userclient"),
                   sql("alter table userinfo alter column name type varchar(200)"),
                   sql("update userinfo set name = repeat('x', 60) where userid = '2'")}),
         "userinfo"},
        {"a file that is no archive", [] { return QByteArray("not an archive\n"); },
         "所选文件不是 pg_dump 自定义格式的备份"},
    });
}

// Archives crafted to take gigabytes (a line of 32 MiB of tabs, a line of NULLs, a comment
// of 100 MB in the table of contents that every pg_restore run would hold): the restore and its
// pg_restore runs, summed over those alive at once, stay under 200 MB, and each is refused with
// its cause.
TEST_F(PgRestoreTest, CraftedArchivesStayWithinTheMemoryBudget)
{
    constexpr qint64 kBudget = qint64{200} * 1000 * 1000;
    // A line put before the rows' end marker; made only when the case runs.
    const auto lineBeforeTheEnd = [this](const std::function<QByteArray()> &line) {
        return [=, this] {
            QByteArray bytes = dump(*source());
            EXPECT_TRUE(
                testsupport::replaceDataPiece(bytes, bytes.indexOf("MARKER-ROW"), "\\.\n\n\n", line() + "\n\\.\n\n\n"));
            return bytes;
        };
    };
    const std::vector<Crafted> cases = {
        {"a line of 33,554,431 tabs", lineBeforeTheEnd([] { return QByteArray(kMaxPgCopyLineBytes - 1, '\t'); }),
         "备份中表 userinfo 的第 4 行不是该表的一行数据"},
        {"a line of 11,000,000 NULLs", lineBeforeTheEnd([] {
             QByteArray nulls = "\\N";
             for (int i = 1; i < 11000000; ++i)
                 nulls += "\t\\N";
             return nulls;
         }),
         "备份中表 userinfo 的第 4 行不是该表的一行数据"},
        {"a comment of 100 MB in the table of contents",
         [this] {
             QByteArray bytes = dump(*source({QStringLiteral("comment on table userinfo is 'spy-comment'")}));
             EXPECT_TRUE(testsupport::editArchiveText(bytes, "COMMENT ON TABLE public.userinfo", [](QByteArray t) {
                 return t.replace("spy-comment", QByteArray(qsizetype{100} * 1024 * 1024, 'x'));
             }));
             return bytes;
         },
         "备份的目录超过 4 MB"},
    };
    for (const Crafted &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(c.archive());
        ASSERT_TRUE(testsupport::resetPeakMemory());
        qint64 children = 0;
        int atOnce = 0;
        RestoreOutcome outcome;
        {
            testsupport::ChildPeakMemory watch;
            outcome = restoreWaiting(live->info(), file);
            children = watch.peakBytes();
            atOnce = watch.mostAtOnce();
        }
        const qint64 own = testsupport::peakMemoryBytes();
        EXPECT_EQ(outcome, RestoreOutcome::NotABackup) << lastMessage().toStdString();
        EXPECT_TRUE(lastMessage().contains(QString::fromUtf8(c.cause))) << lastMessage().toStdString();
        EXPECT_EQ(userIds(live->db()), (QStringList{QStringLiteral("1"), QStringLiteral("9")}));
        if (testsupport::kPeakMemoryMeaningful) {
            EXPECT_LT(own + children, kBudget)
                << "own " << own / 1000000 << " MB, pg_restore runs " << children / 1000000 << " MB";
        }
        std::printf("[ peak     ] %s: own %lld MB, pg_restore runs %lld MB (at most %d at once)\n", c.name,
                    static_cast<long long>(own / 1000000), static_cast<long long>(children / 1000000), atOnce);
    }
}

// Stop while the restore waits for another workstation's lock, and while a pg_restore run reads
// the archive: the restore ends within a second as Stopped, with the data as it was and no
// pg_restore left running.
TEST_F(PgRestoreTest, StopEndsTheRestoreWithinASecondInEachPhase)
{
    const QString archive = write(dump(*source({QStringLiteral(
        "insert into checkinout(userid, checktime, sensorid) select '2', to_char(timestamp '2025-01-01' + i * "
        "interval '1 minute', 'YYYY-MM-DD HH24:MI:SS'), 3 from generate_series(1, 100000) i")})));
    const QString other = QStringLiteral("desk-b-") + QUuid::createUuid().toString(QUuid::Id128);
    const auto closeOther = qScopeGuard([&] { closeDatabase(other); });
    QSqlDatabase desk = testsupport::openOtherWorkstation(other, live->info(), QStringLiteral("desk-b"));
    ASSERT_TRUE(desk.isOpen()) << desk.lastError().text().toStdString();
    const auto restoreWaitsForALock = [&] {
        return count(desk, QStringLiteral("select count(*) from pg_locks where not granted")) > 0;
    };
    const struct {
        const char *name;
        bool lockHeld; // another workstation holds a table in an open transaction
        std::function<bool()> phase;
    } phases[] = {
        {"a pg_restore run", false, [] { return !testsupport::runningChildren().isEmpty(); }},
        {"the wait for another workstation's lock", true, restoreWaitsForALock},
    };
    for (const auto &p : phases) {
        SCOPED_TRACE(p.name);
        if (p.lockHeld) {
            ASSERT_TRUE(desk.transaction());
            run(desk, QStringLiteral("insert into Checkinout(Userid, Checktime) values('9', '2026-03-04 09:00:00')"));
        }
        RestoreEnvironment env;
        env.serverIsLocal = [] { return true; };
        env.chooseFile = [&](const QString &) { return QString(archive); };
        env.releaseDatabase = [] {};
        env.reopenDatabase = [] {};
        std::optional<RestoreOutcome> outcome;
        QElapsedTimer sinceStop;
        {
            JobRunner runner(QStringLiteral("restore-stop-test"));
            RestoreDatabase(runner, live->info(), env, [&](RestoreOutcome done) { outcome = done; });
            QElapsedTimer waited;
            waited.start();
            while (!outcome && !p.phase() && waited.elapsed() < 60000) {
                QCoreApplication::processEvents();
                QTest::qSleep(1);
            }
            ASSERT_FALSE(outcome.has_value()) << "the restore ended before the phase";
            sinceStop.start();
            ui.pressStop();
            ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 90000));
        }
        const qint64 stoppedAfter = sinceStop.elapsed();
        EXPECT_EQ(*outcome, RestoreOutcome::Stopped) << lastMessage().toStdString();
        EXPECT_LT(stoppedAfter, testsupport::kStopEndsWithinMs);
        EXPECT_TRUE(testsupport::runningChildren().isEmpty()) << "a pg_restore run was left running";
        if (p.lockHeld) {
            ASSERT_TRUE(desk.commit());
        }
        EXPECT_EQ(userIds(live->db()), (QStringList{QStringLiteral("1"), QStringLiteral("9")}));
    }
}

// Another workstation on the same database: the restore waits for its batch to end, then refuses
// naming it, and the batch's punches stay stored.
TEST_F(PgRestoreTest, AnotherWorkstationOnTheDatabaseStopsTheRestore)
{
    const QString archive = write(dump(*source()));
    const QString other = QStringLiteral("desk-a-") + QUuid::createUuid().toString(QUuid::Id128);
    const auto closeOther = qScopeGuard([&] { closeDatabase(other); });
    const DbConnectionInfo info = live->info();
    QSqlDatabase desk = testsupport::openOtherWorkstation(other, info, QStringLiteral("desk-a"));
    ASSERT_TRUE(desk.isOpen()) << desk.lastError().text().toStdString();

    // A download batch open on the other workstation, committed while the restore waits for it.
    ASSERT_TRUE(desk.transaction());
    for (int i = 0; i < 25; ++i)
        run(desk,
            QStringLiteral("insert into Checkinout(Userid, Checktime) values('9', '2026-03-04 09:%1:00')")
                .arg(i, 2, 10, QLatin1Char('0')));
    QTimer::singleShot(1000, [&] { EXPECT_TRUE(desk.commit()); });

    EXPECT_EQ(restoreWaiting(live->info(), archive), RestoreOutcome::NotABackup) << lastMessage().toStdString();
    const QString message = lastMessage();
    // The backup is good: the box blames the other workstations, not the file.
    EXPECT_TRUE(message.startsWith(QStringLiteral("其他工作站正在使用数据库，未恢复备份！\n")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("另有 1 个连接正在使用此数据库"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("用户 %1，程序 desk-a，主机 127.0.0.1")
                                     .arg(info.user.isEmpty() ? QStringLiteral("postgres") : info.user)))
        << message.toStdString();
    EXPECT_EQ(count(live->db(), QStringLiteral("select count(*) from Checkinout where Userid = '9'")), 25);
    EXPECT_EQ(userIds(live->db()), (QStringList{QStringLiteral("1"), QStringLiteral("9")}));

    // Once the other workstation has gone, the restore goes ahead.
    desk = QSqlDatabase();
    closeDatabase(other);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return count(live->db(),
                         QStringLiteral("select count(*) from pg_stat_activity where application_name = 'desk-a'"))
                == 0;
        },
        10000));
    EXPECT_EQ(restoreWaiting(live->info(), archive), RestoreOutcome::Restored) << lastMessage().toStdString();
    EXPECT_EQ(userIds(live->db()), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

// The server failing while the rows go in (here the restore's connection ended by the server): the
// box blames the database, says what the server reported in the language shown with its own words
// after it, and the data is as it was.
TEST_F(PgRestoreTest, TheServerFailingDuringTheCopyIsNotBlamedOnTheBackup)
{
    const std::unique_ptr<testsupport::SchemaDatabase> from = source(
        {QStringLiteral("insert into Checkinout(Userid, Checktime) select '1', timestamp '2024-01-01' + n * interval "
                        "'1 minute' from generate_series(1, 400000) n")});
    QString archive = write(dump(*from));
    RestoreEnvironment env;
    env.serverIsLocal = [] { return true; };
    env.chooseFile = [archive](const QString &) { return archive; };
    env.releaseDatabase = [] {};
    env.reopenDatabase = [] {};
    std::optional<RestoreOutcome> outcome;
    int ended = 0;
    {
        JobRunner runner(QStringLiteral("restore-server-test"));
        RestoreDatabase(runner, live->info(), env, [&](RestoreOutcome done) { outcome = done; });
        // The restore's COPY into the live database is ended by the server.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (!ended)
                    ended = count(live->db(),
                                  QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                                                 "where datname = current_database() and pid <> pg_backend_pid() "
                                                 "and query like 'COPY %FROM STDIN%'"));
                return outcome.has_value();
            },
            120000));
    }
    ASSERT_GT(ended, 0) << "the copy ended before the server was made to end it";
    const QString message = lastMessage();
    EXPECT_TRUE(message.startsWith(QStringLiteral("恢复过程中数据库出错，未恢复备份！\n"))
                || message.startsWith(QStringLiteral("恢复数据库失败！\n")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("不是本软件的数据库备份"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("与数据库服务器的连接失败（PostgreSQL："))) << message.toStdString();
    EXPECT_EQ(userIds(live->db()), (QStringList{QStringLiteral("1"), QStringLiteral("9")}));
}

// The rows of every table, in text, ordered by all their columns: `columns` of each table, or all.
std::map<std::string, std::vector<std::string>> contentsOf(QSqlDatabase db,
                                                           const std::map<QString, QStringList> &columns)
{
    std::map<std::string, std::vector<std::string>> all;
    for (const auto &[table, names] : columns) {
        QSqlQuery q(db);
        const QString list = names.join(QLatin1String("::text, ")) + QLatin1String("::text");
        if (!q.exec(QStringLiteral("select %1 from %2 order by %1").arg(list, table))) {
            ADD_FAILURE() << q.lastError().text().toStdString();
            continue;
        }
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < names.size(); ++i)
                row << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            all[table.toStdString()].push_back(row.join(QLatin1Char('|')).toStdString());
        }
    }
    return all;
}

std::map<QString, QStringList> columnsOf(QSqlDatabase db)
{
    std::map<QString, QStringList> columns;
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("select c.table_name, c.column_name from information_schema.columns c join "
                                      "information_schema.tables t on t.table_name = c.table_name and t.table_schema "
                                      "= c.table_schema where c.table_schema = 'public' and t.table_type = 'BASE TABLE'"
                                      " order by c.table_name, c.ordinal_position")));
    while (q.next())
        columns[q.value(0).toString()] << q.value(1).toString();
    return columns;
}

// Real backups of the oldest schema the program takes and of today's are restored, every row of
// them equal, and the counters go on after the highest id.
TEST_F(PgRestoreTest, BackupsOfTheOldestAndTodaysSchemaRestoreEveryRow)
{
    for (const bool oldest : {true, false}) {
        SCOPED_TRACE(oldest ? "the oldest schema" : "today's schema");
        testsupport::SchemaDatabase from(Backend::Postgres, !oldest);
        ASSERT_TRUE(from.ok()) << from.error().toStdString();
        QSqlDatabase db = from.db();
        const QString fill = QStringLiteral("fill-") + QUuid::createUuid().toString(QUuid::Id128);
        if (oldest) {
            db = testsupport::addPgConnection(fill, from.info());
            ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
            for (const QString &script :
                 {oldestSchemaScriptPath(false),
                  QStringLiteral(PALVENORA_SOURCE_DIR "/tests/core/database/fixtures/old_rows_postgresql.sql")}) {
                const ScriptRunResult r = runSqlScriptFile(db, script, true);
                ASSERT_TRUE(r.ok) << r.error.toStdString();
            }
        } else {
            run(db,
                QStringLiteral(
                    "insert into Userinfo(Userid, Name, Picture) values('5', E'Tab\\there 张三', '\\x00ff')"));
            run(db,
                QStringLiteral(
                    "insert into Checkinout(Userid, Checktime, Sensorid) values('5', '2026-03-04 08:00:00', 1),"
                    " ('5', '2026-03-04 09:00:00', 1), ('5', '2026-03-04 10:00:00', 1)"));
            run(db, QStringLiteral("delete from Checkinout where Checktime > '2026-03-04 08:30:00'"));
        }
        const QString archive = live->folder().file(QStringLiteral("real.dat"));
        QFile::remove(archive);
        ASSERT_TRUE(PgDump(from.info(), archive).ok);
        // What a start makes of the backup's database is what the restore must give.
        UpgradeDatabase(db);
        const std::map<QString, QStringList> columns = columnsOf(db);
        const auto expected = contentsOf(db, columns);
        const int highest = count(db, QStringLiteral("select coalesce(max(logid), 0) from checkinout"));
        if (oldest) {
            db = QSqlDatabase();
            closeDatabase(fill);
        }

        EXPECT_EQ(restoreWaiting(live->info(), archive), RestoreOutcome::Restored) << lastMessage().toStdString();
        EXPECT_EQ(contentsOf(live->db(), columns), expected);
        // Today's backup deleted the punches after the first: the next id is above the deleted ones.
        run(live->db(), QStringLiteral("insert into Checkinout(Userid, Checktime) values('1', '2027-01-01 00:00:00')"));
        EXPECT_GT(count(live->db(), QStringLiteral("select max(logid) from checkinout")), oldest ? highest : 3);
        nothingOfTheBackupsOwn(live->db());
    }
}

} // namespace
