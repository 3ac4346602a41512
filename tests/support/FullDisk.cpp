/*
 * Simulates a full disk for SQLite. FullDisk registers as the default a copy of the real default
 * VFS whose files refuse writes past their end with SQLITE_FULL while g_full is set. Every other
 * file method goes straight to the real file underneath. The destructor clears the flag and makes
 * the real VFS the default again. fullDiskWays pairs FullDisk and NoNewPages under case names for
 * table-driven tests.
 */
#include "support/FullDisk.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace testsupport {

namespace {

// Read by the writes of connections on any thread, hence atomic.
std::atomic<bool> g_full{false};

// The default VFS of the process; the full disk's files are its files underneath.
sqlite3_vfs *realVfs()
{
    // Looked up at the first call, which fullVfs makes before the full VFS is registered, so this
    // keeps pointing at the real default afterwards.
    static sqlite3_vfs *const vfs = sqlite3_vfs_find(nullptr);
    return vfs;
}

struct FullFile {
    sqlite3_file base;
    // Points just past this struct, where the szOsFile bytes SQLite allocates leave room for the
    // real file.
    sqlite3_file *real; // in the same allocation, after this
};

sqlite3_file *realOf(sqlite3_file *file)
{
    return reinterpret_cast<FullFile *>(file)->real;
}

const sqlite3_io_methods &real(sqlite3_file *file)
{
    return *realOf(file)->pMethods;
}

int fullWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    sqlite3_int64 size = 0;
    // Only writes ending past the current size fail. With a size of 8192, writing 4096 bytes at
    // offset 4096 goes through, but any write at offset 8192 fails. A size that cannot be read is
    // treated as full.
    if (g_full && (real(file).xFileSize(realOf(file), &size) != SQLITE_OK || offset + amount > size))
        return SQLITE_FULL;
    return real(file).xWrite(realOf(file), data, amount, offset);
}

// Everything else is the real file's.
const sqlite3_io_methods kMethods = {
    3,
    [](sqlite3_file *f) { return real(f).xClose(realOf(f)); },
    [](sqlite3_file *f, void *data, int amount, sqlite3_int64 offset) {
        return real(f).xRead(realOf(f), data, amount, offset);
    },
    fullWrite,
    [](sqlite3_file *f, sqlite3_int64 size) { return real(f).xTruncate(realOf(f), size); },
    [](sqlite3_file *f, int flags) { return real(f).xSync(realOf(f), flags); },
    [](sqlite3_file *f, sqlite3_int64 *size) { return real(f).xFileSize(realOf(f), size); },
    [](sqlite3_file *f, int lock) { return real(f).xLock(realOf(f), lock); },
    [](sqlite3_file *f, int lock) { return real(f).xUnlock(realOf(f), lock); },
    [](sqlite3_file *f, int *reserved) { return real(f).xCheckReservedLock(realOf(f), reserved); },
    [](sqlite3_file *f, int op, void *arg) { return real(f).xFileControl(realOf(f), op, arg); },
    [](sqlite3_file *f) { return real(f).xSectorSize(realOf(f)); },
    [](sqlite3_file *f) { return real(f).xDeviceCharacteristics(realOf(f)); },
    [](sqlite3_file *f, int region, int size, int extend, void volatile **memory) {
        return real(f).xShmMap(realOf(f), region, size, extend, memory);
    },
    [](sqlite3_file *f, int offset, int n, int flags) { return real(f).xShmLock(realOf(f), offset, n, flags); },
    [](sqlite3_file *f) { real(f).xShmBarrier(realOf(f)); },
    [](sqlite3_file *f, int deleteFlag) { return real(f).xShmUnmap(realOf(f), deleteFlag); },
    [](sqlite3_file *f, sqlite3_int64 offset, int amount, void **memory) {
        return real(f).xFetch(realOf(f), offset, amount, memory);
    },
    [](sqlite3_file *f, sqlite3_int64 offset, void *memory) { return real(f).xUnfetch(realOf(f), offset, memory); },
};

int fullOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *f = reinterpret_cast<FullFile *>(file);
    // Methods stay null until the real open succeeds, so SQLite has nothing to close after a
    // failed open.
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file *>(f + 1);
    f->real->pMethods = nullptr;
    const int rc = realVfs()->xOpen(realVfs(), name, f->real, flags, outFlags);
    if (f->real->pMethods)
        f->base.pMethods = &kMethods;
    return rc;
}

// The real VFS with files of the full disk. It stays registered: files opened on it may outlive
// the full disk, and then write as on any disk.
sqlite3_vfs *fullVfs()
{
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs v = *realVfs();
        v.pNext = nullptr;
        v.zName = "palvenora-full-disk";
        // Room for the wrapper followed by the real file. Every other member is copied from the
        // real VFS.
        v.szOsFile = int(sizeof(FullFile)) + realVfs()->szOsFile;
        v.xOpen = fullOpen;
        return v;
    }();
    return &vfs;
}

} // namespace

FullDisk::FullDisk(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // Checkpoints and empties the log before the disk fills.
    EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next())
        << q.lastError().text().toStdString();
    // The first column is non-zero when the checkpoint could not finish.
    EXPECT_EQ(q.value(0).toInt(), 0) << "a reader kept the log";
    // Registered as the default, so connections opened from now on without naming a VFS use it.
    sqlite3_vfs_register(fullVfs(), 1);
    g_full = true;
}

FullDisk::~FullDisk()
{
    g_full = false;
    // Only the default changes back; the full VFS stays registered.
    sqlite3_vfs_register(realVfs(), 1);
}

std::vector<FullDiskWay> fullDiskWays()
{
    // shared_ptr<void> still runs the concrete destructor, which ends the full disk once the last
    // copy is gone.
    return {
        {"no page left, met at an insert", [](const QSqlDatabase &db) { return std::make_shared<NoNewPages>(db); }},
        {"no room for the log, met at the commit",
         [](const QSqlDatabase &db) { return std::make_shared<FullDisk>(db); }},
    };
}

} // namespace testsupport
