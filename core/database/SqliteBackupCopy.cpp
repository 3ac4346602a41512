#include "core/database/SqliteBackupCopy.h"

#include "core/database/SqliteInterrupt.h"
#include "core/jobs/JobContext.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace core {

namespace {

// Writes the copy's log into the copy itself. Nothing here reads the schema: the log is opened by
// a read of the file's pages (a backup step of no pages) and emptied by a checkpoint.
bool foldLog(const QString &file, JobContext &context, QString *error)
{
    sqlite3 *db = nullptr;
    sqlite3 *scratch = nullptr;
    const auto done = [&](bool ok) {
        if (!ok && error->isEmpty())
            *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close_v2(scratch);
        sqlite3_close_v2(db);
        return ok;
    };
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_open_v2(":memory:", &scratch, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return done(false);
    const SqliteInterruptOnStop interrupt(db, [&context] { return context.stopRequested(); });
    sqlite3_backup *read = sqlite3_backup_init(scratch, "main", db, "main");
    if (!read)
        return done(false);
    sqlite3_backup_step(read, 0);
    if (sqlite3_backup_finish(read) != SQLITE_OK)
        return done(false);
    int logFrames = 0;
    int written = 0;
    if (sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &written) != SQLITE_OK)
        return done(false);
    return done(true);
}

} // namespace

BackupSourceCheck CopySqliteBackup(const QString &path, const QString &target, qint64 maxSize, JobContext &context,
                                   QString *error)
{
    BackupSourceCheck copied = CopyBackupSource(path, target, maxSize, context, error);
    const QString log = path + QStringLiteral("-wal");
    QString absent;
    if (copied != BackupSourceCheck::Taken || CheckBackupSource(log, maxSize, &absent) == BackupSourceCheck::NotRegular)
        return copied;
    const QString targetLog = target + QStringLiteral("-wal");
    const auto giveUp = [&](BackupSourceCheck why) {
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(target + suffix);
        return why;
    };
    copied = CopyBackupSource(log, targetLog, maxSize - QFileInfo(target).size(), context, error);
    if (copied != BackupSourceCheck::Taken)
        return giveUp(copied);
    if (!foldLog(target, context, error))
        return giveUp(context.stopRequested() ? BackupSourceCheck::Stopped : BackupSourceCheck::Unreadable);
    QFile::remove(targetLog);
    QFile::remove(target + QStringLiteral("-shm"));
    return context.stopRequested() ? giveUp(BackupSourceCheck::Stopped) : BackupSourceCheck::Taken;
}

} // namespace core
