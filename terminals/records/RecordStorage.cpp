#include "terminals/records/RecordStorage.h"

#include "terminals/models/ModelFeatures.h"

#include <QSqlQuery>

namespace terminals {

namespace {

constexpr quint64 kLongUserIdBase = 0xFF000;
constexpr quint64 kInvalidUserId = 1000000000000ull; // one million million
constexpr int kInvalidRecordFlag = 128;

// Models without their own machine-number pair and administrator cards carry user ids above
// 999999 split in two: the id field holds 0xFF000 + the high hexadecimal digits, the work code the
// low five. An id below the base cannot have been split that way and is kept as it is.
bool rebuildLongUserId(quint64 &userId, quint32 &workCode, const QString &model)
{
    if (ModelHasFeature(model, feature::MachineNoPair) || ModelHasFeature(model, feature::AdminCards))
        return false;
    if (userId <= 999999 || workCode == 0 || userId < kLongUserIdBase)
        return false;
    const QString hex = QString::number(userId - kLongUserIdBase, 16).rightJustified(3, u'0')
        + QString::number(workCode, 16).rightJustified(5, u'0');
    bool ok = false;
    const quint64 rebuilt = hex.toULongLong(&ok, 16);
    if (!ok)
        return false;
    userId = rebuilt;
    workCode = 0;
    return true;
}

} // namespace

std::optional<PunchRecord> PunchFromRecord(const AttendanceRecord &r, const RecordStorageRules &rules)
{
    if (rules.pushed && r.ffPrefix)
        return std::nullopt;
    quint64 userId = r.userId;
    quint32 workCode = r.workCode;
    int attFlag = r.attFlag();
    int status = r.status;
    if (rules.recStatus == 1)
        status = 0;
    else if (rules.recStatus == 2)
        status = 1;
    if (rules.rebuildLongIds && rebuildLongUserId(userId, workCode, rules.model))
        attFlag = kInvalidRecordFlag;
    if (userId == 0 || userId == 0xFFFFFFFFull)
        return std::nullopt;
    if (userId == kInvalidUserId)
        attFlag = kInvalidRecordFlag;

    PunchRecord p;
    p.Userid = QString::number(userId);
    p.Checktime = core::DbDateTime::fromDateTime(RecordTime(r.seconds));
    p.Checktype = status;
    p.Sensorid = rules.sensorId;
    p.WorkType = int(workCode);
    p.AttFlag = attFlag;
    p.OpenDoorFlag = r.doorOpened;
    return p;
}

int ReadRecStatus(const QSqlDatabase &db, qint64 machineNo)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select RecStatus from FingerClient where Clientid = :id"));
    q.bindValue(QStringLiteral(":id"), QString::number(machineNo));
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}

namespace {

// Takes what the store did since the last look into the sink's counts.
void takeReport(RecordSink &sink)
{
    StoreReport report = sink.store.take();
    sink.RecRead += report.received;
    sink.stored += report.stored;
    sink.duplicates += report.duplicates;
    if (sink.onStored)
        for (const PunchRecord &p : report.newRows)
            sink.onStored(p);
    if (report.failed) {
        sink.storeFailed = true;
        sink.lastError = report.error;
    }
}

} // namespace

bool StoreRecordBatch(RecordSink &sink, const std::vector<AttendanceRecord> &records)
{
    std::vector<PunchRecord> punches;
    punches.reserve(records.size());
    for (const AttendanceRecord &r : records)
        if (auto p = PunchFromRecord(r, sink.rules))
            punches.push_back(std::move(*p));
    return StorePunchBatch(sink, std::move(punches), int(records.size()));
}

bool StorePunchBatch(RecordSink &sink, std::vector<PunchRecord> punches, int received)
{
    const bool handed = !sink.storeFailed && sink.store.submit(std::move(punches), received, bool(sink.onStored));
    takeReport(sink);
    return handed && !sink.storeFailed;
}

bool FinishStoring(RecordSink &sink)
{
    sink.store.flush();
    takeReport(sink);
    return !sink.storeFailed;
}

} // namespace terminals
