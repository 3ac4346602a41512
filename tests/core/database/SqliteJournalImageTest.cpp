// The database read through its hot journal is, byte for byte, what SQLite's own rollback makes of
// it, for the journals SQLite writes, for one whose record went bad, and for journals planted to
// make the two part: records skipped unchecked, super-journals, headers at the journal's end.

#include "core/database/SqliteJournalImage.h"
#include "support/CraftedJournal.h"
#include "support/SqliteFileEdit.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Returns an empty array when the file cannot be opened, so a missing journal reads as no bytes.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs one or more statements; only SQLITE_OK counts as success.
bool exec(sqlite3 *db, const QByteArray &sql)
{
    return ::sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A database with a table of rows, then a writer killed in a transaction that drops and remakes the
// table and writes more pages than its cache holds, as a restore does.
void killedWriter(const QString &path, const QByteArray &pragmas)
{
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(::sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // Builds 600 rows of about 300 bytes each, enough for many pages, in the parent before any
        // fork.
        ASSERT_TRUE(exec(db,
                         pragmas
                             + "; CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT); "
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                               "INSERT INTO t(b) SELECT printf('old %0300d', i) FROM n"));
        ::sqlite3_close(db);
    }
    // The child runs the transaction and kills itself before it ends, so its journal stays hot;
    // the parent waits for it.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        sqlite3 *db = nullptr;
        // cache_size=10 makes SQLite spill changed pages into the file before commit, so the file
        // on disk already differs; any failure exits with 1, which the check below tells apart
        // from SIGKILL.
        if (::sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK
            || !exec(db,
                     pragmas
                         + "; PRAGMA cache_size=10; BEGIN IMMEDIATE; DROP TABLE t; "
                           "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT); "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                           "INSERT INTO t(b) SELECT printf('new %0300d', i) FROM n"))
            ::_exit(1);
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    // Only a child that died by SIGKILL counts as a writer killed mid-transaction.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer failed: " << status;
}

// The file as the image's VFS serves it.
QByteArray throughImage(const QString &path)
{
    // Uses the image's VFS directly instead of a connection, so nothing SQLite does on open can
    // roll back or alter the file.
    sqlite3_vfs *vfs = ::sqlite3_vfs_find(core::sqliteJournalImageVfs());
    EXPECT_NE(vfs, nullptr);
    if (!vfs)
        return {};
    // The VFS fills a file object of its own size, szOsFile, in memory this function owns.
    std::vector<char> memory(std::size_t(vfs->szOsFile));
    auto *file = reinterpret_cast<sqlite3_file *>(memory.data());
    const QByteArray name = QFile::encodeName(path) + QByteArray(4, '\0'); // as SQLite hands names over
    int flags = 0;
    EXPECT_EQ(vfs->xOpen(vfs, name.constData(), file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &flags), SQLITE_OK);
    sqlite3_int64 size = 0;
    EXPECT_EQ(file->pMethods->xFileSize(file, &size), SQLITE_OK);
    QByteArray image(qsizetype(size), '\0');
    // Reads the whole file in one call from offset 0; the int cast limits the size to what one
    // read can take.
    EXPECT_EQ(file->pMethods->xRead(file, image.data(), int(size), 0), SQLITE_OK);
    file->pMethods->xClose(file);
    return image;
}

// The file after SQLite's own rollback of a copy of it and its journal.
QByteArray rolledBackCopy(const QString &path, const QString &folder)
{
    // Stale copies from an earlier case are removed first, so a leftover journal cannot be played
    // on the wrong file.
    const QString copy = folder + QStringLiteral("/copy.db");
    QFile::remove(copy);
    QFile::remove(copy + QStringLiteral("-journal"));
    EXPECT_TRUE(QFile::copy(path, copy));
    if (QFile::exists(path + QStringLiteral("-journal"))) {
        EXPECT_TRUE(QFile::copy(path + QStringLiteral("-journal"), copy + QStringLiteral("-journal")));
    }
    sqlite3 *db = nullptr;
    EXPECT_EQ(::sqlite3_open(QFile::encodeName(copy).constData(), &db), SQLITE_OK);
    // Any read makes SQLite find the hot journal and roll it back before answering.
    EXPECT_TRUE(exec(db, "SELECT count(*) FROM sqlite_master"));
    ::sqlite3_close(db);
    // A remaining journal would mean no rollback took place.
    EXPECT_FALSE(QFile::exists(copy + QStringLiteral("-journal"))) << "rolled back";
    return contents(copy);
}

// Spoils the sampled byte of the journal's third record, so that its checksum fails.
void spoilThirdRecord(const QString &journal)
{
    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Header fields are big-endian: the sector size at byte 20 and the page size at byte 24.
    const QByteArray head = file.read(28);
    const auto be32 = [&head](int at) {
        return (quint32(quint8(head[at])) << 24) | (quint32(quint8(head[at + 1])) << 16)
            | (quint32(quint8(head[at + 2])) << 8) | quint32(quint8(head[at + 3]));
    };
    const qint64 sector = be32(20);
    const qint64 pageSize = be32(24);
    // Records start at the first sector boundary and each is a 4-byte page number, the page and a
    // 4-byte checksum; two records are skipped, then 4 bytes, then pageSize-200 into the page, a
    // byte the checksum samples; with sector 512 and page 4096: 512 + 8208 + 4 + 3896 = 12620.
    const qint64 byte = sector + 2 * (pageSize + 8) + 4 + pageSize - 200;
    ASSERT_GT(file.size(), byte);
    file.seek(byte);
    char c = 0;
    file.getChar(&c);
    file.seek(byte);
    // Adding 1 changes the byte whatever its value, since char wraps.
    file.putChar(char(c + 1));
}

TEST(SqliteJournalImageTest, ReadsTheFileAsSqlitesOwnRollbackLeavesIt)
{
    struct Case {
        const char *name;
        QByteArray pragmas;
        bool spoil;
    };
    // Four journals from a killed writer: synced, unsynced, with 1 KiB pages, and one with its
    // third record spoiled.
    const Case cases[] = {
        {"synced journal in several parts", "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", false},
        {"unsynced journal: its records counted from its size", "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF",
         false},
        {"pages of 1 KiB", "PRAGMA page_size=1024; PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL", false},
        {"a record with a bad checksum ends the rollback", "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("live.db"));
        killedWriter(path, c.pragmas);
        const QString journal = path + QStringLiteral("-journal");
        ASSERT_TRUE(contents(journal).startsWith(QByteArray::fromHex("d9d505f920a163d7"))) << "a hot journal";
        if (c.spoil)
            spoilThirdRecord(journal);
        // Snapshots taken before reading, to prove below that reading through the image wrote
        // nothing.
        const QByteArray asItStands = contents(path);
        const QByteArray journalBefore = contents(journal);

        const QByteArray image = throughImage(path);
        // The expected bytes come from rolling back a copy, so the live file and its journal stay
        // untouched.
        EXPECT_EQ(image, rolledBackCopy(path, folder.filePath(QStringLiteral("."))));
        // Also proves the killed writer really changed the file, so an image equal to it would
        // fail.
        EXPECT_NE(image, asItStands) << "the writer changed the file";
        EXPECT_EQ(contents(path), asItStands) << "only read";
        EXPECT_EQ(contents(journal), journalBefore) << "only read";
    }
}

TEST(SqliteJournalImageTest, WithoutAJournalTheFileIsReadAsItStands)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("live.db"));
    sqlite3 *db = nullptr;
    ASSERT_EQ(::sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_TRUE(exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES(1)"));
    ::sqlite3_close(db);
    // Without a journal the image must be the file's bytes as they are.
    EXPECT_EQ(throughImage(path), contents(path));
}

// Journals no writer of SQLite's leaves, planted beside a file: the image still follows the rollback
// record by record.
TEST(SqliteJournalImageTest, APlantedJournalReadsAsSqlitesOwnRollbackLeavesIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // before holds 200 rows; after updates every third row and adds a table, so the two differ in
    // several pages.
    const QString before = testsupport::sqliteFileWith(
        folder.filePath(QStringLiteral("before.db")),
        {QStringLiteral("create table t(a integer primary key, b text)"),
         QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 200) "
                        "insert into t(b) select printf('before %0300d', i) from n")});
    const QString after =
        testsupport::changedCopy(before, folder.filePath(QStringLiteral("after.db")),
                                 {QStringLiteral("update t set b = printf('after %0300d', a) where a % 3 = 0"),
                                  QStringLiteral("create table u(c)")});
    const QString existingSuper = folder.filePath(QStringLiteral("super"));
    const auto writeSuper = [&] {
        QFile super(existingSuper);
        ASSERT_TRUE(super.open(QIODevice::WriteOnly));
        super.write("no journal of ours\0");
    };
    const testsupport::CraftedJournal turning = testsupport::journalTurning(before, after);

    struct Case {
        const char *name;
        testsupport::CraftedJournal journal;
        qsizetype cutTo;     // the journal's length, when cut short
        bool played;         // whether the file changes
        bool longer = false; // pages past its end that the rollback cuts
    };
    // Each case changes one field of the same crafted journal, so any difference in the result
    // comes from that field alone.
    testsupport::CraftedJournal badPastCount = turning;
    badPastCount.badRecordPastCount = true;
    testsupport::CraftedJournal missingSuper = turning;
    missingSuper.superJournal = QFile::encodeName(folder.filePath(QStringLiteral("gone")));
    testsupport::CraftedJournal presentSuper = turning;
    presentSuper.superJournal = QFile::encodeName(existingSuper);
    testsupport::CraftedJournal wideSector = turning;
    wideSector.sectorSize = 8192;
    // pageCount is set to before's size in pages, so the rollback cuts the pages appended in that
    // case.
    wideSector.pageCount = quint32(QFileInfo(before).size() / turning.pageSize);
    const Case cases[] = {
        {"a record past the starting size with a bad checksum is skipped", badPastCount, -1, true},
        {"a super-journal that is not there: nothing is played", missingSuper, -1, false},
        {"a super-journal that is there: played", presentSuper, -1, true},
        {"a journal shorter than a sector: nothing is played", turning, 300, false},
        {"a header whose sector passes the journal's end: the file is only cut", wideSector, 600, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QStringLiteral("live.db"));
        // Every case starts from a fresh copy of before, so no earlier case's rollback carries
        // over.
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(before, path));
        // Two pages of filler past the end give the rollback something to cut.
        if (c.longer) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(QByteArray(2 * qsizetype(turning.pageSize), 'x'));
        }
        // The super-journal file is rewritten each case so the present-super case finds it.
        writeSuper();
        const QString journal = path + QStringLiteral("-journal");
        {
            QFile file(journal);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const QByteArray bytes = c.journal.bytes();
            // A cutTo of -1 writes the whole journal; any other value cuts it to that many bytes.
            file.write(c.cutTo < 0 ? bytes : bytes.left(c.cutTo));
        }
        const QByteArray asItStands = contents(path);

        const QByteArray image = throughImage(path);
        EXPECT_EQ(image, rolledBackCopy(path, folder.filePath(QStringLiteral("."))));
        // played says whether the image must differ from the file as it stands, as well as
        // matching SQLite's own rollback.
        EXPECT_EQ(image != asItStands, c.played);
    }
}

} // namespace
