#pragma once

#include "terminals/commands/CommandContext.h"
#include "terminals/records/RecordStorage.h"

#include <QDate>

namespace terminals {

// The six counters (0x3C). Failure writes Msg119 unless real-time mode is on.
bool ReadRecordCounts(const CommandContext &ctx, TCountInfo &counts);

// Downloads the new records in batches of 25 (0x40) and stores each batch as it comes. The
// new-record mark (0x4E) is cleared only when every announced record was received and stored: a
// failed or short batch, Stop or a database error ends the download with false and keeps the mark,
// so the next download fetches the records again (the duplicate rule keeps them single). A failed
// 0x4E is not repeated (the terminal may have cleared the marks already) and ends with Msg15 and
// false, the records stored.
bool ReadNewRecords(const CommandContext &ctx, RecordSink &sink);
// All records (mode 1); clears the new-record marks at the end when there were any, as above.
bool ReadAllRecords(const CommandContext &ctx, RecordSink &sink);

// The record query of the ribbon: a user id (empty or not a number: any user) and a day range
// (an invalid date: open).
struct RecordQuery {
    QString userId;
    QDate from;
    QDate to;
};
// The 13 bytes that select the records: user id, start, end (the day after `to`).
QByteArray RecordQueryData(const RecordQuery &query);
bool QueryRecordCount(const CommandContext &ctx, const RecordQuery &query, int &count); // 0x0D
bool QueryRecords(const CommandContext &ctx, const RecordQuery &query, RecordSink &sink); // 0x0E; clears no mark

// 0x4E with 02 and the count; a count of 0 clears the marks of every record.
bool ClearNewRecordMark(const CommandContext &ctx, int count);

} // namespace terminals
