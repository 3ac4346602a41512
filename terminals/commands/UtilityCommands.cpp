/*
 * Small terminal commands: bells, status names, door, administrators, machine number, messages,
 * status switching, remote enrolment and management cards. Most of them build a request with a
 * codec function and report success through `accepted`, which checks only the reply's accepted
 * flag. The machine number uses one of two command pairs, chosen by a model feature. A successful
 * write of the number also updates ctx.machine.MachineNo, which the later commands in the same
 * context then use.
 */
#include "terminals/commands/UtilityCommands.h"

#include "terminals/models/ModelFeatures.h"
#include "terminals/protocol/CommandCodes.h"

namespace terminals {

namespace {

bool accepted(const CommandContext &ctx, quint8 command, const QByteArray &data = {})
{
    return SendCommand(ctx, command, data).accepted;
}

// A reply shorter than 4 bytes fails and leaves `number` as it was.
bool readNumber(const CommandContext &ctx, quint8 command, QString &number)
{
    const CommandReply r = SendCommand(ctx, command);
    if (!r.accepted || r.data().size() < 4)
        return false;
    number = MachineNumberText(r.data());
    return true;
}

bool writeNumber(const CommandContext &ctx, quint8 command, quint32 newNumber)
{
    if (!accepted(ctx, command, MachineNumberData(newNumber)))
        return false;
    // This runs only after acceptance. A failed write keeps the old MachineNo, so later commands
    // still address the old id.
    ctx.machine.MachineNo = newNumber; // the terminal answers to the new id from now on
    return true;
}

bool hasNumberPair(const CommandContext &ctx)
{
    return ModelHasFeature(ctx.machine.Model, feature::MachineNoPair);
}

} // namespace

// Each bell is its own request, sent in order. Bells written before a refusal stay on the
// terminal. An empty list sends nothing and still lines Msg8.
bool SendBellTimes(const CommandContext &ctx, const std::vector<BellRow> &rows, int firstFreeSlot)
{
    for (const QByteArray &bell : BellRequests(rows, firstFreeSlot)) {
        if (!accepted(ctx, cmd::WriteBell, bell)) {
            ctx.line(ctx.texts.Msg7);
            return false;
        }
    }
    ctx.line(ctx.texts.Msg8);
    return true;
}

bool SendStatusNames(const CommandContext &ctx, const QStringList &statusTexts)
{
    const QByteArray data =
        StatusNamesRequest(StatusNamesToSend(statusTexts), ctx.machine.Model, ctx.machine.ExtraUserBytes);
    // Exactly one line is written for either result.
    const bool ok = accepted(ctx, cmd::WriteStatusNames, data);
    ctx.line(ok ? ctx.texts.Msg171 : ctx.texts.Msg170);
    return ok;
}

bool OpenDoor(const CommandContext &ctx)
{
    return accepted(ctx, cmd::OpenDoor);
}

bool ClearAdmins(const CommandContext &ctx)
{
    return accepted(ctx, cmd::ClearAdministrators);
}

bool ReadMachineId(const CommandContext &ctx, QString &number) { return readNumber(ctx, cmd::ReadMachineNo, number); }
bool ReadMachineNumber(const CommandContext &ctx, QString &number)
{
    return readNumber(ctx, cmd::ReadMachineNoAlt, number);
}
bool WriteMachineId(const CommandContext &ctx, quint32 n) { return writeNumber(ctx, cmd::WriteMachineNo, n); }
bool WriteMachineNumber(const CommandContext &ctx, quint32 n) { return writeNumber(ctx, cmd::WriteMachineNoAlt, n); }

// This is the same feature check that WriteTerminalNumber uses, so reads and writes always go to
// the same pair.
bool ReadTerminalNumber(const CommandContext &ctx, QString &number)
{
    return hasNumberPair(ctx) ? ReadMachineId(ctx, number) : ReadMachineNumber(ctx, number);
}

bool WriteTerminalNumber(const CommandContext &ctx, quint32 newNumber)
{
    return hasNumberPair(ctx) ? WriteMachineId(ctx, newNumber) : WriteMachineNumber(ctx, newNumber);
}

bool ReadMessageList(const CommandContext &ctx, std::vector<TMemMessageRow> &rows)
{
    rows.clear();
    // Single-page models send no data byte, while multi-page models send the page index. A failed
    // page returns false with the rows of the earlier pages still in `rows`.
    const int pages = MessagePageCount(ctx.machine.Model);
    for (int page = 0; page < pages; ++page) {
        const CommandReply r =
            SendCommand(ctx, cmd::ReadMessageList, pages == 1 ? QByteArray() : QByteArray(1, char(page)));
        if (!r.accepted)
            return false;
        for (const MessageEntry &e : DecodeMessagePage(r.data(), page)) {
            TMemMessageRow row;
            row.Uid = double(e.userId);
            row.Ucode = QString::number(e.userId);
            row.Message_id = e.id;
            row.Message_SDate = e.startDate;
            row.Message_EDate = e.endDate;
            // A user id of 0 marks a message for everybody.
            row.Message_Flag = e.userId != 0 ? ctx.texts.Msg144 : ctx.texts.Msg143;
            rows.push_back(row);
        }
    }
    return true;
}

bool ReadMessageText(const CommandContext &ctx, int number, QString &text)
{
    const CommandReply r = SendCommand(ctx, cmd::ReadMessage, QByteArray(1, char(number)));
    if (!r.accepted)
        return false;
    text = DecodeMessageText(r.data(), ctx.machine.Model, ctx.machine.ExtraUserBytes);
    return true;
}

bool WriteMessage(const CommandContext &ctx, const OutgoingMessage &message)
{
    return accepted(ctx, cmd::WriteMessage,
                    MessageWriteRequest(message, ctx.machine.Model, ctx.machine.ExtraUserBytes));
}

bool DeleteMessage(const CommandContext &ctx, int number)
{
    return accepted(ctx, cmd::DeleteMessage, QByteArray(1, char(number)));
}

bool ReadStatusSwitch(const CommandContext &ctx, int slot, StatusSwitchSlot &out)
{
    const CommandReply r = SendCommand(ctx, cmd::ReadStatusSwitch, QByteArray(1, char(slot)));
    // A refused reply and an undecodable one both give false and leave `out` unchanged.
    const auto decoded = r.accepted ? DecodeStatusSwitchReply(r.data()) : std::nullopt;
    if (!decoded)
        return false;
    out = *decoded;
    return true;
}

bool WriteStatusSwitch(const CommandContext &ctx, int slot, const StatusSwitchSlot &in)
{
    return accepted(ctx, cmd::WriteStatusSwitch, StatusSwitchWriteRequest(slot, in));
}

bool ReadStatusSwitch2(const CommandContext &ctx, int weekday, WeekdaySwitch &out)
{
    // The weekday goes to the decoder as well as into the request.
    const CommandReply r = SendCommand(ctx, cmd::ReadStatusSwitchEx, QByteArray(1, char(weekday)));
    const auto decoded = r.accepted ? DecodeWeekdaySwitchReply(r.data(), weekday) : std::nullopt;
    if (!decoded)
        return false;
    out = *decoded;
    return true;
}

bool WriteStatusSwitch2(const CommandContext &ctx, int weekday, const WeekdaySwitch &in)
{
    return accepted(ctx, cmd::WriteStatusSwitchEx, WeekdaySwitchWriteRequest(weekday, in));
}

int RemoteEnroll(const CommandContext &ctx, int templateNumber, int step, quint64 userId)
{
    const CommandReply r = SendCommand(ctx, cmd::Enrol, EnrolRequest(userId, templateNumber, step));
    // Only the exchange and the reply command are checked, not `accepted`. Whatever return code
    // the reply carries is handed back for the caller to interpret per enrolment step.
    if (!r.exchanged || r.frame->command != quint8(cmd::Enrol + cmd::kReplyFlag))
        return enrol::NoAnswer;
    return r.frame->returnCode;
}

bool WriteManagementCards(const CommandContext &ctx, const QString &addCard, const QString &deleteCard)
{
    // An empty optional from ManagementCardsRequest means no request goes out.
    const auto data = ManagementCardsRequest(addCard, deleteCard);
    return data && accepted(ctx, cmd::WriteManagementCards, *data);
}

} // namespace terminals
