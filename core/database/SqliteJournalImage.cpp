#include "core/database/SqliteJournalImage.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr qint64 kPendingByte = 0x40000000; // the page holding it is never journaled
constexpr char kVfsName[] = "palvenora-journal-image";

quint32 be32(const unsigned char *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

bool readAt(int fd, void *buffer, qint64 size, qint64 offset)
{
    auto *to = static_cast<char *>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(fd, to, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        to += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool powerOfTwoIn(quint32 value, quint32 low, quint32 high)
{
    return value >= low && value <= high && (value & (value - 1)) == 0;
}

// SQLite's page checksum: the header's nonce plus every 200th byte from the end.
quint32 pageChecksum(quint32 nonce, const unsigned char *page, quint32 pageSize)
{
    quint32 sum = nonce;
    for (qint64 i = qint64(pageSize) - 200; i > 0; i -= 200)
        sum += page[i];
    return sum;
}

// One open database file seen through its journal; `real` is the file opened by the default VFS.
struct ImageState {
    int journalFd = -1;
    RollbackJournal journal;
};

struct ImageFile {
    sqlite3_file base;
    ImageState *state;
    sqlite3_file *real;
};

sqlite3_vfs *realVfs()
{
    static sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    return vfs;
}

ImageFile *imageOf(sqlite3_file *file)
{
    return reinterpret_cast<ImageFile *>(file);
}

int imageClose(sqlite3_file *file)
{
    ImageFile *f = imageOf(file);
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    if (f->state->journalFd >= 0)
        ::close(f->state->journalFd);
    delete f->state;
    f->state = nullptr;
    return rc;
}

int imageRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    ImageFile *f = imageOf(file);
    const RollbackJournal &journal = f->state->journal;
    if (!journal.valid)
        return f->real->pMethods->xRead(f->real, buffer, amount, offset);
    auto *to = static_cast<unsigned char *>(buffer);
    bool shortRead = false;
    const qint64 pageSize = journal.pageSize;
    const qint64 end = qint64(journal.pageCount) * pageSize;
    while (amount > 0) {
        const quint32 page = quint32(offset / pageSize) + 1;
        const int n = int(std::min<qint64>(amount, pageSize - offset % pageSize));
        if (offset >= end) {
            std::memset(to, 0, size_t(amount));
            return SQLITE_IOERR_SHORT_READ;
        }
        if (const auto saved = journal.offsets.constFind(page); saved != journal.offsets.cend()) {
            if (!readAt(f->state->journalFd, to, n, *saved + offset % pageSize))
                return SQLITE_IOERR_READ;
        } else {
            const int rc = f->real->pMethods->xRead(f->real, to, n, offset);
            if (rc == SQLITE_IOERR_SHORT_READ)
                shortRead = true; // zero-filled by the real file
            else if (rc != SQLITE_OK)
                return rc;
        }
        to += n;
        amount -= n;
        offset += n;
    }
    return shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

int imageWrite(sqlite3_file *, const void *, int, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int imageTruncate(sqlite3_file *, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int imageSync(sqlite3_file *, int)
{
    return SQLITE_OK;
}

int imageFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    ImageFile *f = imageOf(file);
    if (!f->state->journal.valid)
        return f->real->pMethods->xFileSize(f->real, size);
    *size = qint64(f->state->journal.pageCount) * f->state->journal.pageSize;
    return SQLITE_OK;
}

// Nothing is locked: the look neither waits for nor holds back anyone, as with "immutable".
int imageLock(sqlite3_file *, int)
{
    return SQLITE_OK;
}

int imageCheckReservedLock(sqlite3_file *, int *reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}

int imageFileControl(sqlite3_file *, int, void *)
{
    return SQLITE_NOTFOUND;
}

int imageSectorSize(sqlite3_file *)
{
    return 4096;
}

int imageDeviceCharacteristics(sqlite3_file *)
{
    return 0;
}

const sqlite3_io_methods kImageMethods = {
    1, // no shared memory: the image has no log
    imageClose,
    imageRead,
    imageWrite,
    imageTruncate,
    imageSync,
    imageFileSize,
    imageLock,
    imageLock,
    imageCheckReservedLock,
    imageFileControl,
    imageSectorSize,
    imageDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The page size SQLite opens the file with: its header's, or the default when that is none.
quint32 pageSizeOf(sqlite3_file *real)
{
    unsigned char header[100] = {};
    const int rc = real->pMethods->xRead(real, header, sizeof header, 0);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        return 4096;
    const quint32 size = (quint32(header[16]) << 8) | (quint32(header[17]) << 16);
    return powerOfTwoIn(size, 512, 65536) ? size : 4096;
}

int imageOpen(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *f = reinterpret_cast<ImageFile *>(file);
    f->base.pMethods = nullptr;
    // Temporary files of a statement are the real VFS's own (not beside the database).
    if (!name
        || (flags
            & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL)))
        return realVfs()->xOpen(realVfs(), name, file, flags, outFlags);
    // Only the database itself, only to be read: no journal, log or anything else is made.
    if (!(flags & SQLITE_OPEN_MAIN_DB) || !(flags & SQLITE_OPEN_READONLY))
        return SQLITE_CANTOPEN;
    f->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + sizeof(ImageFile));
    f->real->pMethods = nullptr;
    const int rc = realVfs()->xOpen(realVfs(), name, f->real, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    auto *state = new ImageState;
    const QByteArray journalName = QByteArray(name) + "-journal";
    state->journalFd = ::open(journalName.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat journalStat {};
    if (state->journalFd >= 0 && ::fstat(state->journalFd, &journalStat) == 0 && S_ISREG(journalStat.st_mode))
        state->journal = readRollbackJournal(state->journalFd, journalStat.st_size, pageSizeOf(f->real));
    else if (state->journalFd < 0 && errno != ENOENT) {
        // A journal that is there but cannot be read: what the file holds is not known.
        delete state;
        f->real->pMethods->xClose(f->real);
        return SQLITE_CANTOPEN;
    }
    f->state = state;
    f->base.pMethods = &kImageMethods;
    (void)vfs;
    return SQLITE_OK;
}

int imageDelete(sqlite3_vfs *, const char *, int)
{
    return SQLITE_IOERR_DELETE;
}

// No journal, log or super-journal is there for SQLite: the image is the rolled-back file.
int imageAccess(sqlite3_vfs *, const char *, int, int *result)
{
    *result = 0;
    return SQLITE_OK;
}

int imageFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return realVfs()->xFullPathname(realVfs(), name, size, out);
}

void *imageDlOpen(sqlite3_vfs *, const char *name)
{
    return realVfs()->xDlOpen(realVfs(), name);
}

void imageDlError(sqlite3_vfs *, int size, char *out)
{
    realVfs()->xDlError(realVfs(), size, out);
}

void (*imageDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return realVfs()->xDlSym(realVfs(), handle, symbol);
}

void imageDlClose(sqlite3_vfs *, void *handle)
{
    realVfs()->xDlClose(realVfs(), handle);
}

int imageRandomness(sqlite3_vfs *, int size, char *out)
{
    return realVfs()->xRandomness(realVfs(), size, out);
}

int imageSleep(sqlite3_vfs *, int microseconds)
{
    return realVfs()->xSleep(realVfs(), microseconds);
}

int imageCurrentTime(sqlite3_vfs *, double *now)
{
    return realVfs()->xCurrentTime(realVfs(), now);
}

int imageGetLastError(sqlite3_vfs *, int size, char *out)
{
    return realVfs()->xGetLastError ? realVfs()->xGetLastError(realVfs(), size, out) : 0;
}

int imageCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    return realVfs()->xCurrentTimeInt64(realVfs(), now);
}

} // namespace

QByteArray superJournalName(int journalFd, qint64 journalSize)
{
    // As SQLite's readSuperJournal: from the end, the name's length, its checksum (a sum of its bytes
    // as signed chars) and the magic; a name that fails any of it is no name.
    unsigned char tail[16];
    if (journalSize < qint64(sizeof tail) || !readAt(journalFd, tail, sizeof tail, journalSize - qint64(sizeof tail)))
        return {};
    const quint32 length = be32(tail);
    quint32 checksum = be32(tail + 4);
    if (length == 0 || length >= quint32(realVfs()->mxPathname + 1) || length > journalSize - qint64(sizeof tail)
        || std::memcmp(tail + 8, kJournalMagic, sizeof kJournalMagic) != 0)
        return {};
    QByteArray name(qsizetype(length), '\0');
    if (!readAt(journalFd, name.data(), length, journalSize - qint64(sizeof tail) - length))
        return {};
    for (const char c : std::as_const(name))
        checksum -= quint32(qint32(static_cast<signed char>(c)));
    if (checksum != 0)
        return {};
    return QByteArray(name.constData()); // up to its first NUL, as SQLite reads it
}

RollbackJournal readRollbackJournal(int journalFd, qint64 journalSize, quint32 databasePageSize)
{
    // As SQLite's rollback of a hot journal (pager_playback): a journal that names a super-journal
    // which is not there is dropped unplayed; then headers at sector boundaries, each followed by its
    // count of records (all that fit when the count is 0xffffffff); the page and sector size and the
    // page count come from the first header. The first header is read only from a journal of at
    // least the pager's own sector (512 bytes, the file system being power-safe).
    RollbackJournal journal;
    if (const QByteArray super = superJournalName(journalFd, journalSize); !super.isEmpty()) {
        int exists = 0;
        if (realVfs()->xAccess(realVfs(), super.constData(), SQLITE_ACCESS_EXISTS, &exists) != SQLITE_OK || !exists)
            return journal;
    }
    quint32 sectorSize = 512;
    qint64 offset = 0;
    QByteArray record;
    for (;;) {
        if (offset > 0)
            offset = ((offset - 1) / sectorSize + 1) * sectorSize;
        if (offset + sectorSize > journalSize)
            return journal;
        unsigned char header[28];
        if (!readAt(journalFd, header, sizeof header, offset)
            || std::memcmp(header, kJournalMagic, sizeof kJournalMagic) != 0)
            return journal;
        qint64 count = be32(header + 8);
        const quint32 nonce = be32(header + 12);
        if (!journal.valid) {
            sectorSize = be32(header + 20);
            quint32 pageSize = be32(header + 24);
            if (pageSize == 0)
                pageSize = databasePageSize;
            if (!powerOfTwoIn(sectorSize, 32, 0x10000) || !powerOfTwoIn(pageSize, 512, 65536))
                return journal;
            journal.pageSize = pageSize;
            journal.pageCount = be32(header + 16);
            journal.valid = true; // the file is cut to the page count, whatever records follow
        }
        offset += sectorSize;
        const qint64 recordSize = qint64(journal.pageSize) + 8;
        if (count == 0xffffffff)
            count = (journalSize - sectorSize) / recordSize;
        const quint32 lockPage = quint32(kPendingByte / journal.pageSize) + 1;
        record.resize(recordSize);
        auto *data = reinterpret_cast<unsigned char *>(record.data());
        for (qint64 i = 0; i < count; ++i, offset += recordSize) {
            if (offset + recordSize > journalSize || !readAt(journalFd, data, recordSize, offset))
                return journal;
            const quint32 page = be32(data);
            if (page == 0 || page == lockPage)
                return journal;
            // A page past the starting size is skipped unchecked, as the rollback skips it.
            if (page > journal.pageCount)
                continue;
            if (pageChecksum(nonce, data + 4, journal.pageSize) != be32(data + 4 + journal.pageSize))
                return journal;
            journal.offsets.insert(page, offset + 4);
        }
    }
}

const char *sqliteJournalImageVfs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static sqlite3_vfs vfs{};
        sqlite3_vfs *real = realVfs();
        vfs.iVersion = 2;
        vfs.szOsFile = int(sizeof(ImageFile)) + real->szOsFile;
        vfs.mxPathname = real->mxPathname;
        vfs.zName = kVfsName;
        vfs.xOpen = imageOpen;
        vfs.xDelete = imageDelete;
        vfs.xAccess = imageAccess;
        vfs.xFullPathname = imageFullPathname;
        vfs.xDlOpen = imageDlOpen;
        vfs.xDlError = imageDlError;
        vfs.xDlSym = imageDlSym;
        vfs.xDlClose = imageDlClose;
        vfs.xRandomness = imageRandomness;
        vfs.xSleep = imageSleep;
        vfs.xCurrentTime = imageCurrentTime;
        vfs.xGetLastError = imageGetLastError;
        vfs.xCurrentTimeInt64 = imageCurrentTimeInt64;
        sqlite3_vfs_register(&vfs, 0);
    });
    return kVfsName;
}

} // namespace core
