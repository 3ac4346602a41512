#pragma once

#include "terminals/commands/CommandContext.h"

#include <QDateTime>
#include <QSqlDatabase>

namespace core {
class TTimeZones;
}

namespace terminals {

// The six bytes of 0x39: year - 2000 (modulo 256), month, day, hour, minute, second.
QByteArray ClockData(const QDateTime &t);

// The zone name stored for a terminal (FingerClient.timezone of its machine number); empty when
// there is none or the query fails.
QString TerminalZoneName(const QSqlDatabase &db, qint64 machineNo);

// The time to set on a terminal: the PC's local time, or, when per-terminal zones are on
// ([System] Timezone above 0) and the catalogue knows the terminal's zone name, the same instant
// in that zone.
QDateTime TerminalClockTime(const QDateTime &pcNow, int timezoneOn, const QString &zoneName, const core::TTimeZones &zones);

// 0x39 with the given time: line Msg2 or Msg1.
bool SetMachineTime(const CommandContext &ctx, const QDateTime &terminalTime);
// 0x4F: line Msg4 or Msg3.
bool InitMachine(const CommandContext &ctx);
// 0x4E 00 00 00 00 deletes every record: line Msg116 or Msg117, none in real-time mode.
bool ClearMachineRecords(const CommandContext &ctx);

// 0x2F: 0 no answer, 1 reached, 2 reached with the status flag (bit 1 of the first byte).
enum class MachineStatus { Failed = 0, Reached = 1, ReachedWithFlag = 2 };
MachineStatus ReadMachineStatus(const CommandContext &ctx);

// The line caption + Msg99 for an operation the terminal cannot do.
void ReportNotSupported(const CommandContext &ctx);

} // namespace terminals
