#include "terminals/commands/RecordCommands.h"

#include "core/language/LangFormat.h"
#include "terminals/protocol/CommandCodes.h"

namespace terminals {

namespace {

constexpr int kRepeats = 3; // a batch whose reply came broken is asked again this often

struct BatchPlan {
    quint8 command = 0;
    QByteArray data;
    QByteArray repeatData; // what asks for the same batch again
};

enum class BatchOutcome { Stored, Empty, Failed, StoreFailed };

// One batch: the request, its repeats while replies come broken, then the records handed to the store.
BatchOutcome runBatch(const CommandContext &ctx, const BatchPlan &plan, int requested, RecordSink &sink, int &received)
{
    CommandReply reply = SendCommand(ctx, plan.command, plan.data);
    for (int repeat = 0; !reply.exchanged && reply.replyPresent && repeat < kRepeats; ++repeat)
        reply = SendCommand(ctx, plan.command, plan.repeatData);
    if (!reply.accepted || reply.data().isEmpty())
        return BatchOutcome::Failed;
    const int count = quint8(reply.data().at(0));
    if (count == 0)
        return BatchOutcome::Empty;
    const auto records = DecodeRecordList(reply.data());
    if (!records || count > requested)
        return BatchOutcome::Failed; // a list that does not match its count
    if (!StoreRecordBatch(sink, *records))
        return BatchOutcome::StoreFailed;
    received = count;
    return BatchOutcome::Stored;
}

struct DownloadPlan {
    int total = 0;
    bool quiet = false;       // no lines (real-time mode)
    bool gauge = true;
    std::function<BatchPlan(int batch, int count)> batch;
};

enum class DownloadEnd { Complete, Stopped, Failed, StoreFailed };

// Asks for the batches one after the other; the store thread stores each while the next is asked
// for, and counts it into RecRead once stored. The gauge shows the records received.
DownloadEnd fetchBatches(const CommandContext &ctx, const DownloadPlan &plan, RecordSink &sink)
{
    for (int batch = 0; batch * kMaxRecordsPerList < plan.total; ++batch) {
        if (ctx.report && ctx.report->stopRequested())
            return DownloadEnd::Stopped;
        const int count = std::min(kMaxRecordsPerList, plan.total - batch * kMaxRecordsPerList);
        int received = 0;
        switch (runBatch(ctx, plan.batch(batch, count), count, sink, received)) {
        case BatchOutcome::Failed:
            return DownloadEnd::Failed;
        case BatchOutcome::StoreFailed:
            return DownloadEnd::StoreFailed;
        case BatchOutcome::Empty:
            return DownloadEnd::Complete; // the terminal has no more: a short download
        case BatchOutcome::Stored:
            break;
        }
        if (plan.gauge && ctx.report)
            ctx.report->gaugeAdvance(received);
    }
    return DownloadEnd::Complete;
}

// The batches of one download. True when every announced record was received and stored.
bool runDownload(const CommandContext &ctx, const DownloadPlan &plan, RecordSink &sink)
{
    auto line = [&](const QString &text) {
        if (!plan.quiet)
            ctx.line(text);
    };
    // The records came; the database refused them.
    auto storeFailedLine = [&] { line(core::FormatLangText(ctx.texts.RecordStoreFailed, {sink.lastError})); };
    sink.RecTotal = plan.total;
    sink.RecRead = 0;
    if (plan.gauge && ctx.report)
        ctx.report->gaugeStart(plan.total);
    const DownloadEnd end = fetchBatches(ctx, plan, sink);
    // What came before a failure or Stop stays stored, as if each batch had been committed alone.
    const bool committed = FinishStoring(sink);
    switch (end) {
    case DownloadEnd::Stopped:
        return false;
    case DownloadEnd::Failed:
        line(ctx.texts.Msg15);
        return false;
    case DownloadEnd::StoreFailed:
        storeFailedLine();
        return false;
    case DownloadEnd::Complete:
        break;
    }
    if (!committed) {
        storeFailedLine();
        return false;
    }
    line(core::FormatLangText(ctx.texts.Msg16, {sink.RecTotal, sink.RecRead}));
    if (sink.RecRead != sink.RecTotal) {
        line(ctx.texts.Msg15);
        return false;
    }
    return true;
}

BatchPlan recordBatch(int batch, int count, quint8 firstMode)
{
    BatchPlan p;
    p.command = cmd::ReadRecords;
    p.data = QByteArray(1, char(batch == 0 ? firstMode : cmd::mode::Next)) + char(count);
    p.repeatData = QByteArray(1, char(cmd::mode::Repeat)) + char(count);
    return p;
}

// Seconds from the record base (2000-01-02) to the start of a day; days before the base give 0.
quint32 dayStartSeconds(const QDate &day)
{
    const qint64 days = QDate(2000, 1, 2).daysTo(day);
    if (days <= 0)
        return 0;
    return quint32(std::min<qint64>(days * 86400, 0xFFFFFFFEll));
}

// The marks of the records just stored. The request goes once: its reply may have been lost after
// the terminal cleared them. A failure keeps what was stored and is reported; the next download
// reads the records still marked again and stores none twice.
bool clearMarksAfterDownload(const CommandContext &ctx, int count, bool quiet)
{
    if (ClearNewRecordMark(ctx, count))
        return true;
    if (!quiet)
        ctx.line(ctx.texts.Msg15);
    return false;
}

} // namespace

bool ReadRecordCounts(const CommandContext &ctx, TCountInfo &counts)
{
    const CommandReply reply = SendCommand(ctx, cmd::ReadCounts);
    if (!reply.accepted || reply.data().size() < 18) {
        if (!ctx.realTimeMode)
            ctx.line(ctx.texts.Msg119);
        return false;
    }
    const QByteArray &d = reply.data();
    counts.UserCount = int(ReadBigEndian(d, 0, 3));
    counts.FingerCount = int(ReadBigEndian(d, 3, 3));
    counts.PwdCount = int(ReadBigEndian(d, 6, 3));
    counts.CardCount = int(ReadBigEndian(d, 9, 3));
    counts.RecordCount = int(ReadBigEndian(d, 12, 3));
    counts.NewRecordCount = int(ReadBigEndian(d, 15, 3));
    return true;
}

bool ReadNewRecords(const CommandContext &ctx, RecordSink &sink)
{
    TCountInfo counts;
    if (!ReadRecordCounts(ctx, counts))
        return false;
    const int n = counts.NewRecordCount;
    sink.RecTotal = sink.RecRead = 0;
    if (n == 0) {
        if (!ctx.realTimeMode)
            ctx.line(ctx.texts.Msg47);
        return true;
    }
    DownloadPlan plan;
    plan.total = n;
    plan.quiet = ctx.realTimeMode;
    plan.gauge = !ctx.realTimeMode;
    plan.batch = [](int batch, int count) { return recordBatch(batch, count, cmd::mode::FirstOfNew); };
    if (!runDownload(ctx, plan, sink))
        return false;
    return clearMarksAfterDownload(ctx, n, ctx.realTimeMode);
}

bool ReadAllRecords(const CommandContext &ctx, RecordSink &sink)
{
    TCountInfo counts;
    if (!ReadRecordCounts(ctx, counts))
        return false;
    sink.RecTotal = sink.RecRead = 0;
    if (counts.RecordCount == 0) {
        ctx.line(ctx.texts.Msg48);
        return true;
    }
    DownloadPlan plan;
    plan.total = counts.RecordCount;
    plan.batch = [](int batch, int count) { return recordBatch(batch, count, cmd::mode::FirstOfAll); };
    if (!runDownload(ctx, plan, sink))
        return false;
    return counts.NewRecordCount == 0 || clearMarksAfterDownload(ctx, counts.NewRecordCount, false);
}

QByteArray RecordQueryData(const RecordQuery &query)
{
    QByteArray data;
    bool ok = false;
    const quint64 uid = query.userId.trimmed().toULongLong(&ok);
    if (ok && uid <= kMaxRecordUserId)
        AppendBigEndian(data, uid, 5);
    else
        data.append(QByteArray(5, char(0xFF)));
    if (query.from.isValid())
        AppendBigEndian(data, dayStartSeconds(query.from), 4);
    else
        data.append(QByteArray(4, char(0xFF)));
    if (query.to.isValid())
        AppendBigEndian(data, dayStartSeconds(query.to.addDays(1)), 4);
    else
        data.append(QByteArray(4, char(0xFF)));
    return data;
}

bool QueryRecordCount(const CommandContext &ctx, const RecordQuery &query, int &count)
{
    const CommandReply reply = SendCommand(ctx, cmd::QueryRecordCount, RecordQueryData(query));
    if (!reply.accepted || reply.data().size() < 3) {
        if (!ctx.realTimeMode)
            ctx.line(ctx.texts.Msg119);
        return false;
    }
    count = int(ReadBigEndian(reply.data(), 0, 3));
    return true;
}

bool QueryRecords(const CommandContext &ctx, const RecordQuery &query, RecordSink &sink)
{
    int count = 0;
    if (!QueryRecordCount(ctx, query, count))
        return false;
    sink.RecTotal = sink.RecRead = 0;
    if (count == 0) {
        ctx.line(ctx.texts.Msg48);
        return true;
    }
    const QByteArray selection = RecordQueryData(query);
    DownloadPlan plan;
    plan.total = count;
    plan.batch = [selection](int batch, int n) {
        BatchPlan p;
        p.command = cmd::QueryRecords;
        p.data = selection;
        AppendBigEndian(p.data, quint64(batch) * kMaxRecordsPerList, 3);
        p.data.append(char(n));
        p.repeatData = p.data; // the query is offset-based: asking again is the same request
        return p;
    };
    return runDownload(ctx, plan, sink);
}

bool ClearNewRecordMark(const CommandContext &ctx, int count)
{
    QByteArray data;
    if (count > 0) {
        data.append(char(2));
        AppendBigEndian(data, quint64(count), 3);
    } else {
        data = QByteArray::fromHex("01000000");
    }
    return SendCommand(ctx, cmd::ClearRecords, data).accepted;
}

} // namespace terminals
