#pragma once

#include "terminals/commands/MessageTable.h"
#include "terminals/commands/CommandContext.h"
#include "terminals/protocol/MessageCodec.h"
#include "terminals/protocol/StatusSwitchCodec.h"
#include "terminals/protocol/UtilityCodec.h"

#include <QStringList>
#include <vector>

namespace terminals {

// Bells (0x55) from the bell dialog's list (batch code 33): the first refused bell ends it; line
// Msg8 or Msg7.
bool SendBellTimes(const CommandContext &ctx, const std::vector<BellRow> &rows, int firstFreeSlot);
// Status names (0x71, batch code 35) from the texts of statuses 0-15: line Msg171 or Msg170.
bool SendStatusNames(const CommandContext &ctx, const QStringList &statusTexts);

// Opens the door (0x5E) and clears the administrators (0x3D); the callers show Msg5 and Msg163 on
// failure, on the user-interface thread.
bool OpenDoor(const CommandContext &ctx);
bool ClearAdmins(const CommandContext &ctx);

// The machine number: 0x46/0x47 on models with feature 14, else 0x74/0x75. A written number takes
// effect after the reply (which still carries the old id); ctx.machine then uses the new one.
bool ReadMachineId(const CommandContext &ctx, QString &number);     // 0x46
bool ReadMachineNumber(const CommandContext &ctx, QString &number); // 0x74
bool WriteMachineId(const CommandContext &ctx, quint32 newNumber);     // 0x47
bool WriteMachineNumber(const CommandContext &ctx, quint32 newNumber); // 0x75
bool ReadTerminalNumber(const CommandContext &ctx, QString &number);   // by the model
bool WriteTerminalNumber(const CommandContext &ctx, quint32 newNumber);

// Messages: the list (every page; a failed page fails the read) as MemMessage rows with their
// flag texts (Msg144 private, Msg143 for everybody), one text, a new message and a deletion.
bool ReadMessageList(const CommandContext &ctx, std::vector<TMemMessageRow> &rows);
bool ReadMessageText(const CommandContext &ctx, int number, QString &text);
bool WriteMessage(const CommandContext &ctx, const OutgoingMessage &message);
bool DeleteMessage(const CommandContext &ctx, int number);

// Status switching by rule slot 1-16 (0x20/0x21) and by weekday 0-6 (0x68/0x69).
bool ReadStatusSwitch(const CommandContext &ctx, int slot, StatusSwitchSlot &out);
bool WriteStatusSwitch(const CommandContext &ctx, int slot, const StatusSwitchSlot &in);
bool ReadStatusSwitch2(const CommandContext &ctx, int weekday, WeekdaySwitch &out);
bool WriteStatusSwitch2(const CommandContext &ctx, int weekday, const WeekdaySwitch &in);

// Enrolment on the terminal (0x5C; one attempt, the long time-out of the link's timings): the
// reply's return code when the reply command is 0xDC, else enrol::NoAnswer (8).
int RemoteEnroll(const CommandContext &ctx, int templateNumber, int step, quint64 userId);

// The management cards (0x1D; accepted on the reply command alone). False without sending when a
// card text is not a number.
bool WriteManagementCards(const CommandContext &ctx, const QString &addCard, const QString &deleteCard);

} // namespace terminals
