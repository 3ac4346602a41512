// Record download, new-record marks, record query, clock, initialisation and status poll.

#include "support/simterminal/SimTerminal.h"

#include "terminals/protocol/CommandCodes.h"

#include <QtEndian>

using namespace terminals;

namespace simterminal {

namespace {

// Reads 24 bits big-endian.
quint32 read24(const char *b) { return (quint32(quint8(b[0])) << 16) | (quint32(quint8(b[1])) << 8) | quint8(b[2]); }

// A count byte, then each record encoded. Callers keep the batch within kMaxRecordsPerList so that
// the count fits in the byte.
QByteArray listOf(const SimState &s, const std::vector<size_t> &indices)
{
    QByteArray data(1, char(indices.size()));
    for (size_t i : indices)
        data += EncodeRecord(s.records[i].record);
    return data;
}

// The records a query (user id, time range) selects, in the terminal's order.
std::vector<size_t> queryMatches(const SimState &s, QByteArrayView q)
{
    // The query holds a 5-byte user id, a big-endian start at bytes 5–8 and a big-endian end at
    // bytes 9–12.
    const QByteArrayView uid = q.first(5);
    const bool anyUser = uid == QByteArrayView("\xFF\xFF\xFF\xFF\xFF", 5);
    const quint32 start = qFromBigEndian<quint32>(q.data() + 5);
    const quint32 end = qFromBigEndian<quint32>(q.data() + 9);
    std::vector<size_t> matches;
    for (size_t i = 0; i < s.records.size(); ++i) {
        const AttendanceRecord &r = s.records[i].record;
        // The user is matched against the first five bytes of the encoded record.
        if (!anyUser && EncodeRecord(r).left(5) != uid)
            continue;
        // 0xFFFFFFFF leaves a bound open. The range includes its start and excludes its end: with
        // start 100 and end 200, a record at 100 matches and one at 200 does not.
        if (start != 0xFFFFFFFFu && r.seconds < start)
            continue;
        if (end != 0xFFFFFFFFu && r.seconds >= end)
            continue;
        matches.push_back(i);
    }
    return matches;
}

SimReply readRecords(SimRequest &r)
{
    const QByteArray &d = r.frame.data;
    // Two bytes: the mode, then a count from 1 to kMaxRecordsPerList.
    if (d.size() != 2 || quint8(d[1]) < 1 || quint8(d[1]) > kMaxRecordsPerList)
        return SimReply::refuse();
    SimRecordCursor &c = r.state.recordCursor;
    switch (quint8(d[0])) {
    case cmd::mode::Repeat:
        // A Repeat before any read answers a single zero byte, which is an empty list.
        return SimReply::ok(c.lastBatch.isEmpty() ? QByteArray(1, '\0') : c.lastBatch);
    case cmd::mode::FirstOfNew:
        // The new records are snapshotted now; records marked new later are only seen after the
        // next first-read.
        c.selection.clear();
        for (size_t i = 0; i < r.state.records.size(); ++i)
            if (r.state.records[i].isNew)
                c.selection.push_back(i);
        c.next = 0;
        break;
    case cmd::mode::FirstOfAll:
        // Selects every record as it stands now.
        c.selection.resize(r.state.records.size());
        for (size_t i = 0; i < c.selection.size(); ++i)
            c.selection[i] = i;
        c.next = 0;
        break;
    case cmd::mode::Next:
        // Next continues the current snapshot without rebuilding it.
        break;
    default:
        return SimReply::refuse();
    }
    // Reading does not clear the new marks; 0x4E does.
    std::vector<size_t> batch;
    while (batch.size() < size_t(quint8(d[1])) && c.next < c.selection.size()) {
        const size_t i = c.selection[c.next++];
        // Indices that outlived their records are skipped: they move the cursor on but add nothing
        // to the batch.
        if (i < r.state.records.size())
            batch.push_back(i);
    }
    // Kept so that Repeat can resend it unchanged.
    c.lastBatch = listOf(r.state, batch);
    return SimReply::ok(c.lastBatch);
}

SimReply clearRecords(SimRequest &r)
{
    const QByteArray &d = r.frame.data;
    // Four bytes: the mode, then a 24-bit count used by mode 2.
    if (d.size() != 4)
        return SimReply::refuse();
    SimState &s = r.state;
    switch (quint8(d[0])) {
    case 2: { // the marks of the first c new records, oldest first
        // For example, a count of 2 with records new, old, new, new clears the first two new marks
        // and leaves the last one new.
        quint32 left = read24(d.constData() + 1);
        for (SimRecord &rec : s.records)
            if (left > 0 && rec.isNew) {
                rec.isNew = false;
                --left;
            }
        return SimReply::ok();
    }
    case 1:
        // Mode 1 clears every mark but keeps the records.
        for (SimRecord &rec : s.records)
            rec.isNew = false;
        return SimReply::ok();
    case 0:
        // Mode 0 deletes the records and resets the cursor, so a Repeat then answers an empty
        // list.
        s.records.clear();
        s.recordCursor = {};
        return SimReply::ok();
    default:
        return SimReply::refuse();
    }
}

SimReply setClock(SimRequest &r)
{
    const QByteArray &d = r.frame.data;
    if (d.size() != 6)
        return SimReply::refuse();
    // The bytes are year minus 2000, month, day, hour, minute and second; an impossible value such
    // as month 13 is refused.
    const QDate date{2000 + quint8(d[0]), quint8(d[1]), quint8(d[2])};
    const QTime time{quint8(d[3]), quint8(d[4]), quint8(d[5])};
    if (!date.isValid() || !time.isValid())
        return SimReply::refuse();
    const QDateTime t(date, time);
    // The raw bytes are kept even when the terminal's clock then keeps running.
    r.state.lastClockBytes = d;
    // A fixed clock is set to the new time. Otherwise an offset from the host clock is kept, so
    // time keeps running; setting the time one hour ahead stores an offset of 3600.
    if (r.state.fixedClock)
        r.state.fixedClock = t;
    else
        r.state.clockOffsetSecs = QDateTime::currentDateTime().secsTo(t);
    return SimReply::ok();
}

} // namespace

void installRecordCommands(SimTerminal &t)
{
    t.registerCommand(cmd::ReadRecords, readRecords);
    t.registerCommand(cmd::ClearRecords, clearRecords);
    t.registerCommand(cmd::SetClock, setClock);

    t.registerCommand(cmd::QueryRecordCount, [](SimRequest &r) {
        // The query is 13 bytes, and the answer is the number of matches as three bytes.
        if (r.frame.data.size() != 13)
            return SimReply::refuse();
        const size_t n = queryMatches(r.state, r.frame.data).size();
        QByteArray data(3, '\0');
        data[0] = char((n >> 16) & 0xFF);
        data[1] = char((n >> 8) & 0xFF);
        data[2] = char(n & 0xFF);
        return SimReply::ok(data);
    });
    t.registerCommand(cmd::QueryRecords, [](SimRequest &r) {
        const QByteArray &d = r.frame.data;
        // The data is the 13-byte query, a 3-byte offset at byte 13 and a count at byte 16.
        if (d.size() != 17 || quint8(d[16]) < 1 || quint8(d[16]) > kMaxRecordsPerList)
            return SimReply::refuse();
        const std::vector<size_t> all = queryMatches(r.state, d);
        // Stateless: the offset indexes the list of matches, and an offset past its end gives an
        // empty list.
        const size_t offset = read24(d.constData() + 13);
        std::vector<size_t> batch;
        for (size_t i = offset; i < all.size() && batch.size() < size_t(quint8(d[16])); ++i)
            batch.push_back(all[i]);
        return SimReply::ok(listOf(r.state, batch));
    });

    // Clears users, their stored records, templates, attendance records and both cursors;
    // settings, photos and messages stay.
    t.registerCommand(cmd::Initialise, [](SimRequest &r) {
        SimState &s = r.state;
        s.users.clear();
        s.userRecords.clear();
        s.userCursor = {};
        s.templates.clear();
        s.records.clear();
        s.recordCursor = {};
        ++s.initialisations;
        return SimReply::ok();
    });
    // Answers the status as a single byte.
    t.registerCommand(cmd::StatusPoll, [](SimRequest &r) { return SimReply::ok(QByteArray(1, char(r.state.status))); });
}

} // namespace simterminal
