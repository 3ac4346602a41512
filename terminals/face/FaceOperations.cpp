/*
 * Runs the record, clock, wipe, device-info and parameter commands on one face terminal. Each
 * command opens a FaceChannel on the context's face target, sets only the callbacks it needs, and
 * sends one or more server requests through channel.request, which returns a FaceResult. Commands
 * with two requests send the second only when the first is Done, and most pause 200 ms between
 * them. Record reads gather punches in batches of 25 and finish storing before the request's
 * result is judged. Most commands end with one outcome line; the device-info read and the
 * parameter load write none.
 */
#include "terminals/face/FaceOperations.h"

#include "core/language/LangFormat.h"
#include "terminals/face/FaceChannel.h"
#include "terminals/face/IFaceServer.h"

#include <QThread>
#include <utility>

namespace terminals {

namespace {

const QString kNoTime = QStringLiteral("0000-00-00 00:00:00");
const QString kAllRecordsFrom = QStringLiteral("2010-01-01 00:00:00");
constexpr int kFaceVerifyFlag = 16;
constexpr int kTimeMode = 3;
constexpr int kAdministrator = 1;
constexpr unsigned long kPauseBetweenRequestsMs = 200;

bool done(FaceResult r) { return r == FaceResult::Done; }

bool readRecords(const CommandContext &ctx, RecordSink &sink, bool newOnly)
{
    // Only a real-time read of new records is quiet. A full read reports its lines even in
    // real-time mode.
    const bool quiet = newOnly && ctx.realTimeMode;
    const auto line = [&](const QString &text) {
        if (!quiet)
            ctx.line(text);
    };
    FaceChannel channel(ctx.face);
    std::vector<PunchRecord> pending;
    // std::exchange hands the batch over and leaves pending empty, so no punch is stored twice.
    const auto flush = [&] {
        if (!pending.empty())
            StorePunchBatch(sink, std::exchange(pending, {}), 0);
    };
    // For example, "2010-05-03 08:00:00" becomes "2018-05-03 08:00:00". Records that FacePunch
    // rejects are skipped without a line.
    channel.onRecord = [&](const FaceRecordItem &item, int checkType) {
        QString time = item.recTime.trimmed();
        // The record lists report the year 2018 as 2010.
        if (time.startsWith(QLatin1String("2010")))
            time = QStringLiteral("2018") + time.mid(4);
        if (const auto punch = FacePunch(item.userId, time, checkType, sink.rules))
            pending.push_back(*punch);
        if (pending.size() >= 25)
            flush();
    };
    // The gauge restarts whenever the reported position is 1 or less, and each event advances it
    // by one. It is never shown in real-time mode.
    channel.onListProgress = [&](int current, int total) {
        if (ctx.report && !ctx.realTimeMode) {
            if (current <= 1)
                ctx.report->gaugeStart(total);
            ctx.report->gaugeAdvance(1);
        }
    };
    const FaceResult result = channel.request([newOnly](IFaceServer &s, const QString &sn) {
        return s.readRecords(sn, newOnly ? kNoTime : kAllRecordsFrom, kNoTime, false);
    });
    // The last partial batch is stored here. For example, 60 records go out as 25 and 25 from the
    // callback, then 10 here.
    flush();
    // A storage failure outranks the request's result. The counts are copied to the sink before
    // either outcome line.
    const bool storeFailed = !FinishStoring(sink);
    sink.RecTotal = channel.RecTotal();
    sink.RecRead = channel.RecRead();
    if (storeFailed) {
        line(core::FormatLangText(ctx.texts.RecordStoreFailed, {sink.lastError}));
        return false;
    }
    if (done(result)) {
        line(core::FormatLangText(ctx.texts.Msg16, {sink.RecTotal, sink.RecRead}));
        return true;
    }
    if (result == FaceResult::Cancelled)
        return false;
    // The last error is read only when the terminal did not refuse. "No records" counts as
    // success.
    if (result != FaceResult::Refused && ctx.face.server->lastError(ctx.face.serial) == kFaceNoRecords) {
        line(newOnly ? ctx.texts.Msg47 : ctx.texts.Msg48);
        return true;
    }
    line(ctx.texts.Msg15);
    return false;
}

} // namespace

std::optional<PunchRecord> FacePunch(qint64 userId, const QString &time, int checkType, const RecordStorageRules &rules)
{
    const auto checktime = core::DbDateTime::parse(time);
    if (!checktime || userId <= 0)
        return std::nullopt;
    PunchRecord p;
    p.Userid = QString::number(userId);
    p.Checktime = *checktime;
    // RecStatus 1 forces check type 0 and RecStatus 2 forces 1. Any other RecStatus keeps the
    // terminal's checkType, so checkType 1 with RecStatus 0 stays 1.
    p.Checktype = rules.recStatus == 1 ? 0 : rules.recStatus == 2 ? 1 : checkType;
    p.Sensorid = rules.sensorId;
    p.AttFlag = kFaceVerifyFlag;
    return p;
}

bool FaceReadNewRecords(const CommandContext &ctx, RecordSink &sink) { return readRecords(ctx, sink, true); }
bool FaceReadAllRecords(const CommandContext &ctx, RecordSink &sink) { return readRecords(ctx, sink, false); }

bool FaceSetTime(const CommandContext &ctx, const QDateTime &localNow, const QString &timeServer)
{
    // Whole hours only: the terminals take no minutes of offset.
    const int zoneHours = localNow.offsetFromUtc() / 3600;
    const QString time = localNow.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    FaceChannel channel(ctx.face);
    const bool ok = done(channel.request([&](IFaceServer &s, const QString &sn) {
        return s.setDeviceTime(sn, zoneHours, time, kTimeMode, timeServer);
    }));
    ctx.line(ok ? ctx.texts.Msg2 : ctx.texts.Msg1);
    return ok;
}

bool FaceInitMachine(const CommandContext &ctx)
{
    FaceChannel channel(ctx.face);
    // Records are deleted first. Users are deleted only after that request is Done; otherwise the
    // command reports Msg3 with the users untouched.
    bool ok = done(channel.request([](IFaceServer &s, const QString &sn) { return s.deleteRecords(sn, kNoTime); }));
    if (ok) {
        QThread::msleep(kPauseBetweenRequestsMs);
        ok = done(channel.request([](IFaceServer &s, const QString &sn) { return s.deleteAllUsers(sn); }));
    }
    ctx.line(ok ? ctx.texts.Msg4 : ctx.texts.Msg3);
    return ok;
}

bool FaceClearRecords(const CommandContext &ctx)
{
    FaceChannel channel(ctx.face);
    const bool ok = done(channel.request([](IFaceServer &s, const QString &sn) { return s.deleteRecords(sn, kNoTime); }));
    ctx.line(ok ? ctx.texts.Msg116 : ctx.texts.Msg117);
    return ok;
}

bool FaceReadDeviceInfo(const CommandContext &ctx, TCountInfo &counts)
{
    FaceChannel channel(ctx.face);
    channel.onDeviceInfo = [&](const FaceDeviceInfo &info) {
        counts.FirmwareVer = info.softwareVer.trimmed();
        counts.SerialNo = ctx.face.serial.trimmed();
    };
    channel.onStorage = [&](const FaceStorage &s) {
        counts.UserCount = s.userCount;
        counts.FingerCount = s.templateCount / 10;
        counts.PwdCount = 0;
        counts.RecordCount = s.recordCount;
        counts.NewRecordCount = 0;
    };
    // The && skips the storage request when the device-info request fails. No pause is made
    // between the two.
    return done(channel.request([](IFaceServer &s, const QString &sn) { return s.getDeviceInfo(sn); })) &&
           done(channel.request([](IFaceServer &s, const QString &sn) { return s.getStorage(sn); }));
}

// Examples: 54 gives 0, 55 and 79 give 1, and 80 gives 2. A written item reads back as the same
// item: 35 gives 0, 55 gives 1, 80 gives 2.
int FaceLevelItem(int identifyThreshold)
{
    if (identifyThreshold < 55)
        return 0;
    return identifyThreshold < 80 ? 1 : 2;
}

int FaceThresholdOfItem(int item)
{
    switch (item) {
    case 0: return 35;
    case 1: return 55;
    default: return 80;
    }
}

bool LoadFaceParams(const CommandContext &ctx, FaceParams &params)
{
    FaceChannel channel(ctx.face);
    channel.onThreshold = [&](const FaceThreshold &t) { params.levelItem = FaceLevelItem(t.identifyValue); };
    channel.onAdminPassword = [&](const FaceAdminPassword &p) { params.adminPassword = p.password; };
    // A failed threshold read returns false without asking for the password. Fields whose answer
    // arrived stay filled in params.
    if (!done(channel.request([](IFaceServer &s, const QString &sn) { return s.getRecogThreshold(sn); })))
        return false;
    QThread::msleep(kPauseBetweenRequestsMs);
    return done(channel.request([](IFaceServer &s, const QString &sn) { return s.getAdminPassword(sn, kAdministrator); }));
}

bool SaveFaceParams(const CommandContext &ctx, const FaceParams &params)
{
    // An empty password counts as none, so it is never sent.
    const bool hasPassword = params.adminPassword && !params.adminPassword->isEmpty();
    if (!params.levelItem && !hasPassword) {
        ctx.line(ctx.texts.Msg13);
        return false;
    }
    FaceChannel channel(ctx.face);
    bool ok = true;
    if (params.levelItem) {
        const int level = FaceThresholdOfItem(*params.levelItem);
        // The update and validate values are always written as 50 and 90, whatever the terminal
        // held before.
        ok = done(channel.request([level](IFaceServer &s, const QString &sn) { return s.setRecogThreshold(sn, level, 50, 90); }));
        // The pause is made only when a password request follows.
        if (ok && hasPassword)
            QThread::msleep(kPauseBetweenRequestsMs);
    }
    if (ok && hasPassword)
        ok = done(channel.request([&](IFaceServer &s, const QString &sn) {
            return s.setAdminPassword(sn, kAdministrator, *params.adminPassword);
        }));
    ctx.line(ok ? ctx.texts.Msg14 : ctx.texts.Msg13);
    return ok;
}

} // namespace terminals
