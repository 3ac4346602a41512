// The bounds of a restore, through the restore the window calls, on both databases: a backup whose
// rows would fill the database's volume, or unpack far beyond the file's size, is refused as the
// rows stream in; a backup whose ids leave no room for later downloads is refused; each refusal
// leaves the live data as it was.

#include "core/database/DbConnection.h"
#include "core/database/PgBackupRows.h"
#include "core/database/PgRestoreCopy.h"
#include "core/database/PgTools.h"
#include "core/database/RestoreCopy.h"
#include "core/database/RestoreDatabase.h"
#include "core/database/RestoreIdLimit.h"
#include "core/database/RestoreSizeBound.h"
#include "core/database/SqliteBackupRows.h"
#include "core/database/SqliteFiles.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageTexts.h"
#include "platform/Clock.h"
#include "support/BackupRestoreRuns.h"
#include "support/QueryRows.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"
#include "support/StopBound.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using namespace core;
using testsupport::Backend;
using testsupport::queryRows;
using testsupport::userIds;

void run(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

class RestoreBoundsTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        setCurrentLanguage(QString());
        live = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(live->ok()) << live->error().toStdString();
        run(live->db(), QStringLiteral("insert into Userinfo(Userid, Name) values('1', 'Before'), ('9', 'Before')"));
    }

    bool sqlite() const { return GetParam() == Backend::Sqlite; }

    // A database of ours with two people and two punches, changed by `statements`, backed up as
    // the program backs up (SQLite: a copy of the file; PostgreSQL: pg_dump's compressed archive).
    QString backupWith(const QStringList &statements)
    {
        testsupport::SchemaDatabase source(GetParam());
        EXPECT_TRUE(source.ok()) << source.error().toStdString();
        run(source.db(), QStringLiteral("insert into Userinfo(Userid, Name) values('1', 'One'), ('2', 'Two')"));
        run(source.db(),
            QStringLiteral("insert into Checkinout(Userid, Checktime, Sensorid) values"
                           "('1', '2026-03-04 08:00:00', 1), ('2', '2026-03-04 08:01:00', 1)"));
        for (const QString &sql : statements)
            run(source.db(), sql);
        QString file = live->folder().file(
            QStringLiteral("backup%1.%2").arg(++backups).arg(sqlite() ? QStringLiteral("db") : QStringLiteral("dat")));
        const FileStepResult made =
            sqlite() ? VacuumInto(source.info().sqliteFilePath(), file) : PgDump(source.info(), file);
        EXPECT_TRUE(made.ok) << made.error.toStdString();
        return file;
    }

    // A restore of `file` into the live database, which the test opens again itself.
    RestoreEnvironment environmentFor(const QString &file)
    {
        RestoreEnvironment env;
        env.serverIsLocal = [] { return true; };
        env.chooseFile = [file](const QString &) { return file; };
        env.releaseDatabase = [this] {
            if (sqlite())
                closeDatabase(live->connectionName());
        };
        env.reopenDatabase = [] {};
        return env;
    }

    RestoreOutcome restore(const QString &file)
    {
        RestoreEnvironment env = environmentFor(file);
        env.reopenDatabase = [this] { reopen(); };
        env.roomOf = [this](const QString &folder) -> std::optional<qint64> {
            roomAskedFor = folder;
            return room;
        };
        const RestoreOutcome outcome = testsupport::restoreWaiting(live->info(), env);
        reopen();
        return outcome;
    }
    void reopen()
    {
        if (!live->db().isOpen())
            openDatabase(live->info(), live->connectionName(), MissingSqliteFile::Refuse);
    }
    QString lastMessage() const { return ui.infos().empty() ? QString() : ui.infos().back().message; }

    // Refused with each of `causes` in the box, the live data as it was.
    void expectRefused(const QString &file, const QStringList &causes)
    {
        EXPECT_EQ(restore(file), RestoreOutcome::NotABackup) << lastMessage().toStdString();
        for (const QString &cause : causes)
            EXPECT_TRUE(lastMessage().contains(cause, Qt::CaseInsensitive))
                << lastMessage().toStdString() << " lacks " << cause.toStdString();
        EXPECT_EQ(userIds(live->db()), (QStringList{QStringLiteral("1"), QStringLiteral("9")}))
            << "the live data is as it was";
        EXPECT_EQ(queryRows(live->db(), QStringLiteral("select count(*) from Checkinout")),
                  QStringList{QStringLiteral("0")});
    }

    testsupport::ScriptedOperatorUi ui;
    platform::ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(8, 15))};
    std::unique_ptr<testsupport::SchemaDatabase> live;
    std::optional<qint64> room = qint64{1} << 40;
    QString roomAskedFor;
    int backups = 0;
};

// The folder whose room the restore weighs: the database file's on SQLite, the server's data
// directory on PostgreSQL.
QString databaseVolumeFolder(testsupport::SchemaDatabase &db)
{
    if (db.backend() == Backend::Sqlite)
        return QFileInfo(db.info().sqliteFilePath()).absolutePath();
    const QStringList rows = queryRows(db.db(), QStringLiteral("SHOW data_directory"));
    return rows.isEmpty() ? QString() : rows.first();
}

// Rows that pack tightly: OPGroup's zeros take no bytes in a SQLite record, and repeated
// punches (their key dropped in the source) are what zlib packs best in pg_dump's archive.
QStringList rowsThatPackTightly(bool sqlite)
{
    if (sqlite)
        return {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
                               "INSERT INTO OPGroup(OPGroupPower1) SELECT 0 FROM n")};
    return {QStringLiteral("alter table Checkinout drop constraint ix_checkinout"),
            QStringLiteral("alter table Checkinout drop constraint checkinout_pkey"),
            QStringLiteral("insert into Checkinout(Logid, Userid, Checktime, Sensorid) select 7, '1', "
                           "'2026-03-04 08:00:00', 1 from generate_series(1, 1000000)")};
}

TEST_P(RestoreBoundsTest, RowsBeyondTheRoomOrUnpackingFarBeyondTheFileAreRefusedAsTheyStreamIn)
{
    SCOPED_TRACE("little room on the database's volume: a plain backup is refused naming the room");
    const QStringList punches = {
        sqlite() ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49999) "
                                  "INSERT INTO Checkinout(Userid, Checktime) SELECT 1, strftime('%Y-%m-%d "
                                  "%H:%M:%S', '2024-01-01', i || ' minutes') FROM n")
                 : QStringLiteral("insert into Checkinout(Userid, Checktime) select '1', "
                                  "to_char(timestamp '2024-01-01' + i * interval '1 "
                                  "minute', 'YYYY-MM-DD HH24:MI:SS') from "
                                  "generate_series(0, 49999) i")};
    const QString plain = backupWith(punches);
    room = kRoomMargin + (qint64{2} << 20);
    expectRefused(plain, {QStringLiteral("恢复此备份："), QStringLiteral("可用 66 MB")});
    EXPECT_EQ(roomAskedFor, databaseVolumeFolder(*live));

    SCOPED_TRACE("ample room: rows that unpack far beyond the file's size are refused");
    room = qint64{1} << 40;
    expectRefused(backupWith(rowsThatPackTightly(sqlite())),
                  {QStringLiteral("解开后超过文件大小"),
                   QStringLiteral("的 %1 倍").arg(sqlite() ? kSqliteUnpackRatio : kPgUnpackRatio)});

    SCOPED_TRACE("ample room, or none known: the plain backup restores");
    for (const std::optional<qint64> given : {std::optional<qint64>(qint64{1} << 40), std::optional<qint64>()}) {
        room = given;
        EXPECT_EQ(restore(plain), RestoreOutcome::Restored) << lastMessage().toStdString();
        EXPECT_EQ(queryRows(live->db(), QStringLiteral("select count(*) from Checkinout")),
                  QStringList{QStringLiteral("50002")});
    }
}

// A tmpfs of `size` bytes on the folder `at`, mounted in a mount namespace of this thread's own
// (and of the threads it starts, the restore's among them), so that no other process sees it and
// it goes with this one. Empty `unmountable` once mounted; otherwise why it cannot be.
class SmallVolume {
public:
    SmallVolume(const QString &at, qint64 size) : m_at(QFile::encodeName(at))
    {
        if (::geteuid() != 0) {
            unmountable = QStringLiteral("mounting a small volume needs root");
            return;
        }
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            unmountable =
                QStringLiteral("no mount namespace of the test's own: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0700";
        if (!QDir().mkpath(at)
            || ::mount("tmpfs", m_at.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
            unmountable = QStringLiteral("no tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }
    ~SmallVolume()
    {
        if (m_mounted)
            ::umount2(m_at.constData(), MNT_DETACH);
    }
    SmallVolume(const SmallVolume &) = delete;
    SmallVolume &operator=(const SmallVolume &) = delete;

    QString unmountable;

private:
    QByteArray m_at;
    bool m_mounted = false;
};

// The restore copies the backup first, beside the database (SQLite) or in the temporary folder
// (PostgreSQL): where that copy does not fit, the box says the disk has no room for it and where,
// not "Unknown error", and nothing is restored or left behind.
TEST_P(RestoreBoundsTest, ABackupWhoseCopyFindsNoRoomSaysTheDiskHasNoRoomForIt)
{
    // Text that packs badly, a few MB of it.
    const QString file = backupWith(
        {sqlite() ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                                   "INSERT INTO CheckLog(Userid, Checktime, Whys) SELECT i, '2026-03-04 08:00:00', "
                                   "hex(randomblob(125)) FROM n")
                  : QStringLiteral("insert into CheckLog(Userid, Checktime, Whys) select i::text, '2026-03-04 "
                                   "08:00:00', (select string_agg(chr(19968 + (hashint4(i * 250 + k) & 16383)), '') "
                                   "from generate_series(1, 250) k) from generate_series(1, 10000) i")});
    ASSERT_GT(QFileInfo(file).size(), qint64{2} << 20);

    const QString small = live->folder().file(QStringLiteral("small"));
    DbConnectionInfo database = live->info();
    const QString smallDatabase = small + QStringLiteral("/Palvenora.db");
    if (sqlite())
        database.database = smallDatabase;
    const QString connection = QStringLiteral("small-volume");
    // The live database on the small volume (SQLite), which has room for it and one MB more.
    const qint64 size = (sqlite() ? QFileInfo(live->info().sqliteFilePath()).size() : 0) + (qint64{1} << 20);
    closeDatabase(live->connectionName());
    SmallVolume volume(small, size);
    if (!volume.unmountable.isEmpty())
        GTEST_SKIP() << volume.unmountable.toStdString();
    if (sqlite()) {
        ASSERT_TRUE(QFile::copy(live->info().sqliteFilePath(), smallDatabase));
    }
    const QByteArray tmpdir = qgetenv("TMPDIR");
    if (!sqlite())
        qputenv("TMPDIR", QFile::encodeName(small));

    RestoreEnvironment env;
    env.serverIsLocal = [] { return true; };
    env.chooseFile = [file](const QString &) { return file; };
    env.releaseDatabase = [] {};
    env.reopenDatabase = [] {};
    const RestoreOutcome outcome = testsupport::restoreWaiting(database, env);
    if (!sqlite())
        tmpdir.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmpdir);

    EXPECT_EQ(outcome, RestoreOutcome::Failed);
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("所在磁盘的空间不足，放不下恢复所需的备份副本")))
        << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains(QDir::toNativeSeparators(small))) << lastMessage().toStdString();
    EXPECT_FALSE(lastMessage().contains(QStringLiteral("Unknown error"))) << lastMessage().toStdString();
    EXPECT_EQ(QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              sqlite() ? QStringList{QStringLiteral("Palvenora.db")} : QStringList())
        << "no copy is left behind";
    {
        ASSERT_TRUE(openDatabase(database, connection, MissingSqliteFile::Refuse).ok);
        EXPECT_EQ(userIds(QSqlDatabase::database(connection, false)),
                  (QStringList{QStringLiteral("1"), QStringLiteral("9")}));
    }
    closeDatabase(connection);
}

// What the database writes for rows, measured around the copy the restore runs: on SQLite the
// file's growth and the rollback journal at its largest (just before the commit); on PostgreSQL the
// new relations, the catalog's growth and the WAL written.
struct MeasuredCopy {
    bool ok = false;
    QString refusal;
    qint64 counted = 0;
    qint64 grown = 0;
};

qint64 number(const QSqlDatabase &db, const QString &sql)
{
    const QStringList rows = queryRows(db, sql);
    return rows.isEmpty() ? -1 : rows.first().toLongLong();
}

MeasuredCopy copyMeasured(testsupport::SchemaDatabase &live, const QString &file)
{
    MeasuredCopy measured;
    RestoreSizeBound bound(QFileInfo(file).size(), [](const QString &) { return std::optional<qint64>(); });
    RestoreCopyResult copied;
    QSqlDatabase db = live.db();
    if (live.backend() == Backend::Sqlite) {
        const QString path = live.info().sqliteFilePath();
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kRestoreCacheKiB)));
        EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
        EXPECT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE"))) << q.lastError().text().toStdString();
        const qint64 before = QFileInfo(path).size();
        SqliteBackupRows rows(file);
        RestoreCopyHooks hooks;
        hooks.sizeBound = &bound;
        copied = CopyBackupIntoLive(db, rows, hooks);
        const qint64 journal = QFileInfo(path + QStringLiteral("-journal")).size();
        EXPECT_TRUE(copied.ok ? db.commit() : db.rollback()) << db.lastError().text().toStdString();
        measured.grown = QFileInfo(path).size() - before + journal;
    } else {
        const QString size = QStringLiteral("select pg_database_size(current_database())");
        const QString lsn = QStringLiteral("select pg_current_wal_lsn()");
        const qint64 before = number(db, size);
        const qint64 ours = number(db,
                                   QStringLiteral("select coalesce(sum(pg_total_relation_size(oid)), 0) from "
                                                  "pg_class where relnamespace = 'public'::regnamespace and "
                                                  "relkind in ('r', 'S', 'm')"));
        const QString walBefore = queryRows(db, lsn).value(0);
        PgBackupRows rows(file, nullptr);
        const PgLiveCopy pgCopied = CopyPgArchiveIntoLive(live.info(), rows, {}, {}, &bound);
        copied.ok = pgCopied.ok;
        copied.refusal.logged = pgCopied.refusal ? pgCopied.refusal->logged : pgCopied.error;
        const qint64 wal =
            number(db, QStringLiteral("select pg_wal_lsn_diff(pg_current_wal_lsn(), '%1')").arg(walBefore));
        // The relations the copy replaced stay on disk until it commits.
        measured.grown = number(db, size) - before + ours + wal;
    }
    measured.ok = copied.ok;
    measured.refusal = copied.refusal.logged;
    measured.counted = bound.writtenBytes() + bound.walWrittenBytes();
    return measured;
}

// PostgreSQL writes one WAL for every database of the server, so what the copy writes can be told
// only while no other test writes: ctest runs the suites named "RunsAlone" by themselves
// (tests/CMakeLists.txt).
class RestoreBoundsRunsAloneTest : public RestoreBoundsTest {};

// Text counts as the bytes the database stores, three for a Chinese character and four for one
// beyond the 16-bit range, not as characters: the room a restore counts is at least what the
// database grows by (before, Chinese rows on PostgreSQL counted about half of it, and filled a small
// server's disk). Punches, small rows under several indexes, count at most twice what they take,
// over a new database or over one that holds them (before, SQLite counted each index entry with
// the overhead of a table's cell on half-filled pages, and the journal besides the pages the
// dropped tables left: three times what they took, refusing a backup on a volume it fitted twice
// over). Each case restores over a new database unless it says otherwise.
TEST_P(RestoreBoundsRunsAloneTest, TheRoomCountedCoversWhatTheDatabaseWritesForTextInAnyScript)
{
    struct Case {
        std::string name;
        QString rows;                 // the backup's rows beside its two people and two punches
        QString check;                // what the live database then holds
        QString expected;             // ... as it should
        bool atMostTwice;             // counted at most twice the growth
        bool overThePrevious = false; // restored over the previous case's rows, from its backup
    };
    // Characters drawn from a range, each row other ones (PostgreSQL: each character), so that
    // the archive packs them no better than real text.
    const QString text = sqlite()
        ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                         "INSERT INTO CheckLog(Userid, Checktime, Checktype, Sensorid, OPFlag, Whys, OPname, "
                         "DTime) SELECT i, '2026-03-04 08:00:00', 1, 2, 3, replace(hex(zeroblob(250)), '00', "
                         "char(%1 + abs(random()) % %2)), replace(hex(zeroblob(50)), '00', char(%1 + abs(random()) "
                         "% %2)), '2026-03-04 09:00:00' FROM n")
        : QStringLiteral("insert into CheckLog(Userid, Checktime, Checktype, Sensorid, OPFlag, Whys, OPname, "
                         "DTime) select i::text, '2026-03-04 08:00:00', 1, 2, 3, (select string_agg(chr(%1 + "
                         "(hashint4(i * 300 + k) & (%2 - 1))), '') from generate_series(1, 250) k), (select "
                         "string_agg(chr(%1 + (hashint4(i * 300 + 250 + k) & (%2 - 1))), '') from "
                         "generate_series(1, 50) k), '2026-03-04 09:00:00' from generate_series(1, 40000) i");
    // Each row's text as written, in its range.
    const QString textCheck = QStringLiteral("select count(*), sum(length(Whys)), sum(length(OPname)), case when "
                                             "min(%1(Whys)) >= %2 then 1 else 0 end from CheckLog")
                                  .arg(sqlite() ? QStringLiteral("unicode") : QStringLiteral("ascii"));
    const QString textRows = QStringLiteral("40000|10000000|2000000|1");
    std::vector<Case> cases;
    struct Script {
        const char *name;
        char32_t first;
        int span; // a power of two
    };
    for (const Script &script : {Script{"ASCII", U'a', 16}, Script{"Chinese", U'\u4E00', 16384},
                                 Script{"beyond the 16-bit range", U'\U00020000', 16384}})
        cases.push_back({script.name, text.arg(uint(script.first)).arg(script.span), textCheck.arg(uint(script.first)),
                         textRows, false});
    // A thousand people's punches, a minute apart each: the terminals' records.
    const int punches = 200000;
    cases.push_back(
        {"punches",
         sqlite() ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                   "INSERT INTO Checkinout(Userid, Checktime, Checktype, Sensorid, WorkType) SELECT 1 "
                                   "+ i % 1000, strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', (i / 1000) || ' minutes'), "
                                   "i % 2, 1 + i % 8, 0 FROM n")
                        .arg(punches - 1)
                  : QStringLiteral("insert into Checkinout(Userid, Checktime, Checktype, Sensorid, WorkType) select "
                                   "(1 + i % 1000)::text, to_char(timestamp '2024-01-01' + (i / 1000) * interval '1 "
                                   "minute', 'YYYY-MM-DD HH24:MI:SS'), i % 2, 1 + i % 8, 0 from generate_series(0, "
                                   "%1) i")
                        .arg(punches - 1),
         QStringLiteral("select count(*), count(distinct Userid) from Checkinout"),
         QStringLiteral("%1|1000").arg(punches + 2), true});
    // The dropped tables' pages hold the new rows, SQLite's journal the old ones.
    cases.push_back({"punches over the same punches", {}, cases.back().check, cases.back().expected, true, true});
    QString file;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.overThePrevious) {
            live.reset(); // its program folder let go before the next one's is taken
            live = std::make_unique<testsupport::SchemaDatabase>(GetParam());
            ASSERT_TRUE(live->ok()) << live->error().toStdString();
            file = backupWith({c.rows});
        }
        const MeasuredCopy measured = copyMeasured(*live, file);
        ASSERT_TRUE(measured.ok) << measured.refusal.toStdString();
        EXPECT_EQ(queryRows(live->db(), c.check), QStringList{c.expected});
        EXPECT_GE(measured.counted, measured.grown);
        if (c.atMostTwice) {
            EXPECT_LE(measured.counted, 2 * measured.grown);
        }
        std::printf("%s: counted %lld KB, the database grew by %lld KB\n", c.name.c_str(), measured.counted >> 10,
                    measured.grown >> 10);
    }
}

// A PostgreSQL server of the test's own whose WAL lies on a small volume of its own (pg_wal a link
// to it, as initdb's --waldir makes it), stopped and removed at the end. Needs root: the volume is
// mounted, and the server runs as the user postgres. Empty `unmade` once it answers.
class WalApartServer {
public:
    WalApartServer()
    {
        if (!m_base.isValid()) {
            unmade = m_base.errorString();
            return;
        }
        QStringList bins = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(bins.begin(), bins.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        m_bin = bins.isEmpty() ? QString() : QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(bins.last());
        if (m_bin.isEmpty() || !QFileInfo::exists(m_bin + QStringLiteral("initdb"))) {
            unmade = QStringLiteral("no PostgreSQL server binaries in /usr/lib/postgresql");
            return;
        }
        m_volume = std::make_unique<SmallVolume>(m_base.filePath(QStringLiteral("wal")), qint64{256} << 20);
        if (!m_volume->unmountable.isEmpty()) {
            unmade = m_volume->unmountable;
            return;
        }
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
        probe.close();
        if (!asPostgres(QStringLiteral("chown"),
                        {QStringLiteral("-R"), QStringLiteral("postgres:postgres"), m_base.path()}, true)
            || !asPostgres(m_bin + QStringLiteral("initdb"),
                           {QStringLiteral("-D"), data(), QStringLiteral("-X"), walFolder(), QStringLiteral("-U"),
                            QStringLiteral("postgres"), QStringLiteral("-A"), QStringLiteral("trust"),
                            QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")})
            || !asPostgres(m_bin + QStringLiteral("pg_ctl"),
                           {QStringLiteral("-D"), data(), QStringLiteral("-l"), m_base.filePath(QStringLiteral("log")),
                            QStringLiteral("-w"), QStringLiteral("-o"),
                            QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -k %2").arg(port).arg(m_base.path()),
                            QStringLiteral("start")}))
            return;
        m_started = true;
    }
    ~WalApartServer()
    {
        if (m_started)
            asPostgres(m_bin + QStringLiteral("pg_ctl"),
                       {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("immediate"),
                        QStringLiteral("-w"), QStringLiteral("stop")});
    }
    QString data() const { return m_base.filePath(QStringLiteral("data")); }
    QString walFolder() const { return m_base.filePath(QStringLiteral("wal/pg_wal")); }

    QString unmade;
    quint16 port = 0;

private:
    bool asPostgres(const QString &program, QStringList arguments, bool asRoot = false)
    {
        QProcess run;
        if (!asRoot)
            arguments = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program}
                + arguments;
        run.start(asRoot ? program : QStringLiteral("runuser"), arguments);
        if (run.waitForFinished(120000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0)
            return true;
        unmade = program + QStringLiteral(": ")
            + QString::fromLocal8Bit(run.readAllStandardError() + run.readAllStandardOutput());
        return false;
    }

    QTemporaryDir m_base{QStringLiteral("/tmp/palvenora-walapart-XXXXXX")};
    QString m_bin;
    std::unique_ptr<SmallVolume> m_volume;
    bool m_started = false;
};

// Where pg_wal lies on a volume of its own, the WAL counts against the room there: a backup whose
// rows fit beside the data but whose WAL does not is refused naming the room, and with room on both
// it restores (before, only the data directory's room was asked for).
TEST(RestoreBoundsWalApartTest, TheWalCountsAgainstTheRoomOfItsOwnVolume)
{
    setCurrentLanguage(QString());
    if (::geteuid() != 0)
        GTEST_SKIP() << "a server whose WAL lies on a volume of its own needs root to be made";
    WalApartServer server;
    if (!server.unmade.isEmpty())
        GTEST_SKIP() << server.unmade.toStdString();
    const QByteArray host = qgetenv("PGHOST"), port = qgetenv("PGPORT"), user = qgetenv("PGUSER");
    qputenv("PGHOST", "127.0.0.1");
    qputenv("PGPORT", QByteArray::number(server.port));
    qputenv("PGUSER", "postgres");
    {
        testsupport::ScriptedOperatorUi ui;
        testsupport::SchemaDatabase source(Backend::Postgres), live(Backend::Postgres);
        ASSERT_TRUE(source.ok() && live.ok()) << source.error().toStdString() << live.error().toStdString();
        run(source.db(),
            QStringLiteral("insert into Checkinout(Userid, Checktime) select (1 + i % 1000)::text, "
                           "to_char(timestamp '2024-01-01' + i * interval '1 minute', 'YYYY-MM-DD "
                           "HH24:MI:SS') from generate_series(0, 49999) i"));
        const QString file = live.folder().file(QStringLiteral("backup.dat"));
        const FileStepResult made = PgDump(source.info(), file);
        ASSERT_TRUE(made.ok) << made.error.toStdString();
        const QString wal = QFileInfo(server.walFolder()).canonicalFilePath();
        for (const bool walRoom : {false, true}) {
            SCOPED_TRACE(walRoom ? "room for the WAL" : "little room for the WAL");
            QStringList asked;
            RestoreEnvironment env;
            env.serverIsLocal = [] { return true; };
            env.chooseFile = [file](const QString &) { return file; };
            env.releaseDatabase = [] {};
            env.reopenDatabase = [] {};
            env.roomOf = [&](const QString &folder) -> std::optional<qint64> {
                asked << folder;
                return folder == wal && !walRoom ? kRoomMargin + (qint64{2} << 20) : qint64{1} << 40;
            };
            const RestoreOutcome outcome = testsupport::restoreWaiting(live.info(), env);
            EXPECT_TRUE(asked.contains(wal)) << asked.join(QLatin1Char(' ')).toStdString();
            const QString said = ui.infos().empty() ? QString() : ui.infos().back().message;
            if (walRoom) {
                EXPECT_EQ(outcome, RestoreOutcome::Restored) << said.toStdString();
            } else {
                EXPECT_EQ(outcome, RestoreOutcome::NotABackup) << said.toStdString();
                EXPECT_TRUE(said.contains(QStringLiteral("可用 66 MB"))) << said.toStdString();
            }
            EXPECT_EQ(queryRows(live.db(), QStringLiteral("select count(*) from Checkinout")),
                      QStringList{walRoom ? QStringLiteral("50000") : QStringLiteral("0")});
        }
    }
    for (const auto &[name, value] : {std::pair{"PGHOST", host}, {"PGPORT", port}, {"PGUSER", user}})
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
}

// A counter or an id at or near the limit of the program's ids: every later download would fail.
TEST_P(RestoreBoundsTest, IdsWithoutRoomForLaterDownloadsAreRefusedNamingTableValueAndLimit)
{
    const QString limit = QString::number(kHighestRestoredId);
    struct Case {
        const char *name;
        QStringList sqliteEdit;
        QString sqliteValue;
        QStringList pgEdit;
        QString pgValue;
        QString table;
    };
    const QString punchAtTheLimit = QStringLiteral(
        "insert into Checkinout(Logid, Userid, Checktime) values(2147483647, '1', '2026-03-04 09:00:00')");
    const QString deptAtTheLimit =
        QStringLiteral("insert into Dept(Deptid, DeptName, Supdeptid) values(2147483647, 'Far', 1)");
    const QString pastTheBound = QString::number(kHighestRestoredId + 1);
    const std::vector<Case> cases = {
        {"the punches' counter at SQLite's limit",
         {QStringLiteral("update sqlite_sequence set seq = 9223372036854775807 where name = 'Checkinout'")},
         QStringLiteral("9223372036854775807"),
         {QStringLiteral("select setval('checkinout_logid_seq', 2147483647)")},
         QStringLiteral("2147483647"),
         QStringLiteral("Checkinout")},
        {"the punches' counter five below it",
         {QStringLiteral("update sqlite_sequence set seq = 9223372036854775802 where name = 'Checkinout'")},
         QStringLiteral("9223372036854775802"),
         {QStringLiteral("select setval('checkinout_logid_seq', 2147483642)")},
         QStringLiteral("2147483642"),
         QStringLiteral("Checkinout")},
        {"a punch at the limit",
         {punchAtTheLimit},
         QStringLiteral("2147483647"),
         {punchAtTheLimit},
         QStringLiteral("2147483647"),
         QStringLiteral("Checkinout")},
        {"the departments' counter one past what a restore takes",
         {QStringLiteral("delete from sqlite_sequence where name = 'Dept'"),
          QStringLiteral("insert into sqlite_sequence(name, seq) values('Dept', %1)").arg(pastTheBound)},
         pastTheBound,
         {QStringLiteral("select setval(pg_get_serial_sequence('dept', 'deptid'), %1)").arg(pastTheBound)},
         pastTheBound,
         QStringLiteral("Dept")},
        {"a department at the limit",
         {deptAtTheLimit},
         QStringLiteral("2147483647"),
         {deptAtTheLimit},
         QStringLiteral("2147483647"),
         QStringLiteral("Dept")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(backupWith(sqlite() ? c.sqliteEdit : c.pgEdit),
                      {c.table, sqlite() ? c.sqliteValue : c.pgValue, limit});
    }

    SCOPED_TRACE("a punch at the highest id a restore takes: restored, and the next download's punch is stored");
    const QString highest = QString::number(kHighestRestoredId);
    EXPECT_EQ(restore(backupWith({QStringLiteral("insert into Checkinout(Logid, Userid, Checktime) values(%1, '1', "
                                                 "'2026-03-04 09:00:00')")
                                      .arg(highest)})),
              RestoreOutcome::Restored)
        << lastMessage().toStdString();
    run(live->db(),
        QStringLiteral("insert into Checkinout(Userid, Checktime, Sensorid) values('1', '2026-03-06 "
                       "08:00:00', 3)"));
    EXPECT_EQ(queryRows(live->db(),
                        QStringLiteral("select Logid from Checkinout where Checktime = '2026-03-06 "
                                       "08:00:00'")),
              QStringList{QString::number(kHighestRestoredId + 1)});
    testsupport::punchesAreKept(live->db());
}

// Stop while the rows go in, and on PostgreSQL while the punches' keys and indexes are made after
// them: the statement under way is ended, the restore says Stopped within a moment, and the data is
// as it was.
TEST_P(RestoreBoundsTest, StopDuringTheRowsOrTheIndexesEndsTheRestoreAtOnce)
{
    const QString punches = sqlite()
        ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999999) "
                         "INSERT INTO Checkinout(Userid, Checktime) SELECT 1 + i % 1000, strftime('%Y-%m-%d "
                         "%H:%M:%S', '2020-01-01', i || ' minutes') FROM n")
        : QStringLiteral("insert into Checkinout(Userid, Checktime) select (1 + i % 1000)::text, "
                         "to_char(timestamp '2020-01-01' + i * interval '1 minute', 'YYYY-MM-DD HH24:MI:SS') "
                         "from generate_series(1, 2000000) i");
    // Rows enough that copying them all takes several times the Stop bound. A larger page cache
    // makes them in under half the time (a loaded machine ran past ctest's timeout without).
    QString file =
        sqlite() ? backupWith({QStringLiteral("PRAGMA cache_size=-131072"), punches}) : backupWith({punches});
    const QString indexBuild =
        QStringLiteral("select count(*) from pg_stat_activity where state = 'active' and (query ilike 'ALTER TABLE "
                       "public.checkinout ADD CONSTRAINT%' or query ilike 'CREATE %INDEX % ON public.checkinout %')");
    struct Phase {
        const char *name;
        std::function<bool()> reached;
    };
    std::vector<Phase> phases = {
        {"the rows",
         [this] { return ui.progressStepText.compare(QStringLiteral("Checkinout"), Qt::CaseInsensitive) == 0; }}};
    if (!sqlite())
        phases.push_back({"the keys and indexes",
                          [&] { return queryRows(live->db(), indexBuild) != QStringList{QStringLiteral("0")}; }});
    for (const Phase &phase : phases) {
        SCOPED_TRACE(phase.name);
        ui.progressStepText.clear();
        const RestoreEnvironment env = environmentFor(file);
        std::optional<RestoreOutcome> outcome;
        QElapsedTimer sinceStop;
        {
            JobRunner runner(QStringLiteral("restore-stop-phase"));
            RestoreDatabase(runner, live->info(), env, [&](RestoreOutcome done) { outcome = done; });
            ASSERT_TRUE(QTest::qWaitFor([&] { return outcome || phase.reached(); }, 120000));
            ASSERT_FALSE(outcome) << "the restore ended before the phase";
            QTest::qWait(200);
            ui.pressStop();
            sinceStop.start();
            ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 120000));
        }
        EXPECT_LT(sinceStop.elapsed(), testsupport::kStopEndsWithinMs) << "Stop ends the restore at once";
        EXPECT_EQ(*outcome, RestoreOutcome::Stopped);
        reopen();
        EXPECT_EQ(userIds(live->db()), (QStringList{QStringLiteral("1"), QStringLiteral("9")}));
        EXPECT_EQ(queryRows(live->db(), QStringLiteral("select count(*) from Checkinout")),
                  QStringList{QStringLiteral("0")});
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, RestoreBoundsTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
INSTANTIATE_TEST_SUITE_P(Databases, RestoreBoundsRunsAloneTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace
