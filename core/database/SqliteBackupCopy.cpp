#include "core/database/SqliteBackupCopy.h"

#include "core/database/FolderRule.h"
#include "core/database/SqliteBackupRows.h"
#include "core/database/SqliteInterrupt.h"
#include "core/jobs/JobContext.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>

namespace core {

namespace {

// Writes the copy's log into the copy itself. Nothing here reads the schema: the log is opened by
// a read of the file's pages (a backup step of no pages) and emptied by a checkpoint. `code`: SQLite's
// result code of a failure.
bool foldLog(const QString &file, JobContext &context, QString *error, int *code)
{
    sqlite3 *db = nullptr;
    sqlite3 *scratch = nullptr;
    const auto done = [&](bool ok, sqlite3 *said) {
        if (!ok) {
            *code = said ? sqlite3_extended_errcode(said) : SQLITE_NOMEM;
            if (error->isEmpty())
                *error = QString::fromUtf8(said ? sqlite3_errmsg(said) : "out of memory");
        }
        sqlite3_close_v2(scratch);
        sqlite3_close_v2(db);
        return ok;
    };
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return done(false, db);
    if (sqlite3_open_v2(":memory:", &scratch, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return done(false, scratch);
    const SqliteInterruptOnStop interrupt(db, [&context] { return context.stopRequested(); });
    sqlite3_backup *read = sqlite3_backup_init(scratch, "main", db, "main");
    if (!read)
        return done(false, scratch);
    sqlite3_backup_step(read, 0);
    // A failed step leaves its code on the copy's side (the scratch connection).
    if (sqlite3_backup_finish(read) != SQLITE_OK)
        return done(false, scratch);
    int logFrames = 0;
    int written = 0;
    if (sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &written) != SQLITE_OK)
        return done(false, db);
    return done(true, nullptr);
}

// Whether our own reading finds the schema table of `file` damaged (read as far as a backup's may
// be large), and where.
std::optional<SqliteTreeDamage> schemaDamage(const QString &file, JobContext &context)
{
    qint64 bytes = 0;
    SqliteTreeDamage damage;
    const SqliteTreeScan scan = ScanSqliteTableTree(
        file, 1,
        [&bytes](quint64 payload) {
            bytes += qint64(std::min<quint64>(payload, kMaxBackupSchemaBytes + 1));
            return bytes <= kMaxBackupSchemaBytes;
        },
        [&context] { return context.stopRequested(); }, &damage);
    if (scan == SqliteTreeScan::Damaged)
        return damage;
    return std::nullopt;
}

} // namespace

bool isBackupsLog(const struct stat &log, uid_t backupOwner, bool stickyFolder)
{
    return S_ISREG(log.st_mode) && (log.st_nlink == 1 || !stickyFolder) && log.st_uid == backupOwner;
}

BackupSourceCheck CopySqliteBackup(const QString &path, const QString &target, qint64 maxSize, JobContext &context,
                                   QString *error, TrustFaults *untrusted, JudgedSource *judged, SqliteBackupLog *log)
{
    SqliteBackupLog unasked;
    SqliteBackupLog &said = log ? *log : unasked;
    said = {};
    JudgedSource unjudged;
    JudgedSource &file = judged ? *judged : unjudged;
    BackupSourceCheck copied = CopyBackupSource(path, target, maxSize, context, error, untrusted, &file);
    const bool sticky = inStickyFolder(path);
    // The backup's owner: as it was judged, else as its name shows it.
    std::optional<uid_t> owner;
    struct stat info {};
    if (file.opened)
        owner = file.owner;
    else if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
        owner = info.st_uid;
    const QString targetLog = target + QStringLiteral("-wal");
    const auto giveUp = [&](BackupSourceCheck why) {
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(target + suffix);
        return why;
    };
    const QString logPath = path + QStringLiteral("-wal");
    // Looked at by its name first, so that a link is named with its own owner (and the refusal's copy
    // line knows it, whatever became of the backup), then again on the opened file, which may have
    // been put there since.
    const auto ownLog = [&](const struct stat &seen) {
        said.owner = userLabel(seen.st_uid);
        return owner && isBackupsLog(seen, *owner, sticky);
    };
    const bool logThere = ::lstat(QFile::encodeName(logPath).constData(), &info) == 0;
    const int lookedAt = errno;
    if (logThere)
        said.beside = ownLog(info) ? BackupLogBeside::Backups : BackupLogBeside::NotBackups;
    if (copied != BackupSourceCheck::Taken)
        return copied;
    if (!logThere) {
        if (lookedAt == ENOENT)
            return copied;
        *error = QStringLiteral("%1: %2").arg(logPath, QString::fromLocal8Bit(std::strerror(lookedAt)));
        return giveUp(BackupSourceCheck::Unreadable);
    }
    const auto notOwn = [&] {
        said.state = SqliteBackupLog::State::NotOwn;
        said.beside = BackupLogBeside::NotBackups;
        *error = QStringLiteral("%1 (owner %2) is not a regular file of the backup's owner").arg(logPath, said.owner);
        return giveUp(BackupSourceCheck::Refused);
    };
    if (said.beside != BackupLogBeside::Backups)
        return notOwn();
    // Then held to the backup's own rule: a log of the backup's owner that others may write is no
    // more the backup's than another user's.
    copied = CopyBackupSource(logPath, targetLog, maxSize - QFileInfo(target).size(), context, error, untrusted,
                              nullptr, ownLog);
    // Replaced since it was looked at.
    if (copied == BackupSourceCheck::Refused || copied == BackupSourceCheck::NotRegular)
        return notOwn();
    if (copied != BackupSourceCheck::Taken)
        return giveUp(copied);
    // A schema table sound before the log and damaged after it was damaged by the log.
    const bool soundWithoutLog = !schemaDamage(target, context);
    // SQLite reads what lies beside the copy as part of it, and the folder may have changed since
    // the copy was made in it.
    const FolderRuleResult folders = checkFileFolders(target);
    if (!folders.passes()) {
        *error = folders.technical();
        said.state = SqliteBackupLog::State::FolderRefused;
        said.faults = folders.faults;
        return giveUp(BackupSourceCheck::Refused);
    }
    int code = 0;
    if (!foldLog(folders.resolved, context, error, &code)) {
        if (context.stopRequested())
            return giveUp(BackupSourceCheck::Stopped);
        if ((code & 0xff) == SQLITE_FULL)
            return giveUp(BackupSourceCheck::NoRoom);
        said = {SqliteBackupLog::State::Damaged, code, std::nullopt, {}, {}};
        return giveUp(BackupSourceCheck::Unreadable);
    }
    QFile::remove(targetLog);
    QFile::remove(target + QStringLiteral("-shm"));
    if (context.stopRequested())
        return giveUp(BackupSourceCheck::Stopped);
    if (soundWithoutLog) {
        if (std::optional<SqliteTreeDamage> damage = schemaDamage(target, context)) {
            *error = QStringLiteral("the schema table: ") + damage->describe();
            said = {SqliteBackupLog::State::Damaged, 0, damage, {}, {}};
            return giveUp(BackupSourceCheck::Unreadable);
        }
    }
    said.state = SqliteBackupLog::State::Folded;
    return BackupSourceCheck::Taken;
}

} // namespace core
