/*
 * Writes ZIP files whose entries are generated on demand. Each ZipEntry is wrapped in an
 * EntryStream that libzip reads through entryCallback while it deflates during zip_close, so a
 * large repeated entry is never held in memory whole. The streams point into `entries` and are
 * read only before writeZip returns.
 */
#include "support/CraftedZip.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <zip.h>

namespace testsupport {

namespace {

// Reads an entry's head, its repeated unit and its tail as one stream.
struct EntryStream {
    const ZipEntry *entry = nullptr;
    qint64 position = 0;
    // Example: head "ab", unit "xy", repeat 3 and tail "z" give 2 + 6 + 1 = 9 bytes.
    qint64 size() const { return entry->head.size() + entry->unit.size() * entry->repeat + entry->tail.size(); }
    // Finds the part a position falls in. In the example above, at(5) skips the 2 head bytes, and
    // the remaining 3 falls inside the 6 repeated bytes, giving unit[3 % 2] = 'y'.
    char at(qint64 i) const
    {
        if (i < entry->head.size())
            return entry->head[i];
        i -= entry->head.size();
        const qint64 repeated = entry->unit.size() * entry->repeat;
        if (i < repeated)
            return entry->unit[i % entry->unit.size()];
        return entry->tail[i - repeated];
    }
    zip_int64_t read(char *out, zip_uint64_t length)
    {
        // Reads are clamped to what is left, and returning 0 at the end tells libzip the data is
        // over.
        const qint64 n = std::min<qint64>(qint64(length), size() - position);
        for (qint64 i = 0; i < n; ++i)
            out[i] = at(position + i);
        position += n;
        return n;
    }
};

zip_int64_t entryCallback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *stream = static_cast<EntryStream *>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Opening rewinds, so libzip can read an entry again from its start.
        stream->position = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return stream->read(static_cast<char *>(data), length);
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(stream->size());
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        std::memset(data, 0, 2 * sizeof(int)); // no error of its own
        return 2 * sizeof(int);
    case ZIP_SOURCE_FREE:
        // Once the source exists libzip owns the stream, and it frees the stream through this
        // command.
        delete stream;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

} // namespace

bool writeZip(const QString &path, const std::vector<ZipEntry> &entries)
{
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipEntry &entry : entries) {
        auto *stream = new EntryStream{&entry, 0};
        zip_source_t *source = zip_source_function(zip, entryCallback, stream);
        if (!source) {
            // Without a source nothing owns the stream yet, so it is deleted here. After a failed
            // add, freeing the source deletes it through ZIP_SOURCE_FREE instead.
            delete stream;
            ok = false;
            break;
        }
        // An entry with the name of an earlier one replaces it.
        const zip_int64_t index = zip_file_add(zip, entry.name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            ok = false;
            break;
        }
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9); // the densest bombs
    }
    if (!ok) {
        // Closes the archive without writing anything.
        zip_discard(zip);
        return false;
    }
    // This is where the entries are read and deflated, so a failure during that work shows up as a
    // non-zero result.
    return zip_close(zip) == 0;
}

} // namespace testsupport
