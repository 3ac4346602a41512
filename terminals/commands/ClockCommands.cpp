/*
 * Builds and sends the clock, initialise, clear-records and status-poll commands, each as one
 * SendCommand exchange on the context's link. It also works out which time a terminal should get.
 * A caller chains TerminalZoneName and TerminalClockTime before SetMachineTime: the stored zone
 * name feeds the zone conversion, and ClockData packs the result.
 */
#include "terminals/commands/ClockCommands.h"

#include "core/timezone/TimeZones.h"
#include "terminals/protocol/CommandCodes.h"

#include <QSqlQuery>

namespace terminals {

QByteArray ClockData(const QDateTime &t)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    QByteArray data;
    // Only the low byte of year - 2000 is kept: 2025 gives 25, 2300 gives 300 & 0xFF = 44, and
    // 1999 wraps to 255.
    data.append(char((d.year() - 2000) & 0xFF));
    data.append(char(d.month()));
    data.append(char(d.day()));
    data.append(char(tm.hour()));
    data.append(char(tm.minute()));
    data.append(char(tm.second()));
    return data;
}

QString TerminalZoneName(const QSqlDatabase &db, qint64 machineNo)
{
    if (!db.isOpen())
        return {};
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select timezone from FingerClient where Clientid = ?"));
    // The machine number is bound as its decimal text, so 3 is bound as "3".
    q.addBindValue(QString::number(machineNo));
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString().trimmed();
}

QDateTime TerminalClockTime(const QDateTime &pcNow, int timezoneOn, const QString &zoneName, const core::TTimeZones &zones)
{
    if (timezoneOn <= 0 || zoneName.isEmpty())
        return pcNow;
    const core::TTimeZone *zone = zones.FindZone(zoneName);
    QDateTime zoneTime;
    // If the catalogue does not know the zone name, or the conversion fails, the PC time is used
    // and the clock write still goes ahead.
    if (!zone || !core::TTimeZones::UtcToZoneTime(zone, pcNow.toUTC(), zoneTime))
        return pcNow;
    return zoneTime;
}

bool SetMachineTime(const CommandContext &ctx, const QDateTime &terminalTime)
{
    const bool ok = SendCommand(ctx, cmd::SetClock, ClockData(terminalTime)).accepted;
    ctx.line(ok ? ctx.texts.Msg2 : ctx.texts.Msg1);
    return ok;
}

bool InitMachine(const CommandContext &ctx)
{
    const bool ok = SendCommand(ctx, cmd::Initialise).accepted;
    ctx.line(ok ? ctx.texts.Msg4 : ctx.texts.Msg3);
    return ok;
}

bool ClearMachineRecords(const CommandContext &ctx)
{
    const bool ok = SendCommand(ctx, cmd::ClearRecords, QByteArray(4, '\0')).accepted;
    if (!ctx.realTimeMode)
        ctx.line(ok ? ctx.texts.Msg116 : ctx.texts.Msg117);
    return ok;
}

MachineStatus ReadMachineStatus(const CommandContext &ctx)
{
    const CommandReply reply = SendCommand(ctx, cmd::StatusPoll);
    if (!reply.accepted)
        return MachineStatus::Failed;
    const QByteArray &d = reply.data();
    // A first data byte of 0x03 has bit 1 set and gives ReachedWithFlag. A byte of 0x01, or a
    // reply with no data, gives Reached.
    return !d.isEmpty() && (quint8(d[0]) & 2) ? MachineStatus::ReachedWithFlag : MachineStatus::Reached;
}

void ReportNotSupported(const CommandContext &ctx)
{
    ctx.line(ctx.texts.Msg99);
}

} // namespace terminals
