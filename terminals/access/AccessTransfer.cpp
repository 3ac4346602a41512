/*
 * Sends the database's door time zones and access groups to a terminal, then its people.
 * UpdateAccessRights reads both tables first and sends zones up to 32 as bytes built by
 * AccessZoneRequest, then groups 2 to 16 through AccessGroupRequest, then hands the people to
 * RestoreUsers. Each step sets the report's label and gauge when a report is attached. The first
 * refused command, unreadable time or stop request ends the transfer as failed, leaving what was
 * already sent on the terminal. Texts come from kAccessTexts, as loaded from the language file or
 * as their built-in values.
 */
#include "terminals/access/AccessTransfer.h"

#include "core/language/LangFormat.h"
#include "core/language/LangTextTable.h"
#include "terminals/drivers/UserTransfer.h"
#include "terminals/protocol/CommandCodes.h"

namespace terminals {

namespace {

// The window's current step, when the report is the batch's.
void step(const CommandContext &ctx, const QString &label)
{
    // Only batch reports have step labels; dynamic_cast gives null for other reports and for a
    // null report, which are left alone.
    if (auto *batch = dynamic_cast<IBatchReport *>(ctx.report))
        batch->step(label);
}

bool stopped(const CommandContext &ctx)
{
    return ctx.report && ctx.report->stopRequested();
}

void gaugeStart(const CommandContext &ctx, int maximum)
{
    if (ctx.report)
        ctx.report->gaugeStart(maximum);
}

void gaugeAdvance(const CommandContext &ctx, int steps)
{
    if (ctx.report)
        ctx.report->gaugeAdvance(steps);
}

} // namespace

// Where each text lives in the language file, and its built-in text.
constexpr core::LangTextEntry<AccessTexts> kAccessTexts[] = {
    {&AccessTexts::zonesStep, "Resource", "UpdateAccessTimeProcess", "正在更新开门时间段设置，请稍等……"},
    {&AccessTexts::groupsStep, "Resource", "UpdateAccessGroupProcess", "正在更新门禁组设置，请稍等……"},
    {&AccessTexts::peopleStep, "Resource", "UpdateAccessUserProcess", "正在更新人员资料，请稍等……"},
    {&AccessTexts::Msg9, "Message", "Msg9", "设置开门时间段失败"},
    {&AccessTexts::Msg11, "Message", "Msg11", "设置组失败"},
    {&AccessTexts::done, "Resource", "UpdateAccessOK", "更新门禁设置完成"},
    {&AccessTexts::badTime, "Message", "AccessTimeInvalid", "门禁时段 %d 的时间“%s”无效，请在门禁管理中修改"},
};

AccessTexts AccessTexts::current()
{
    return core::loadLangTexts(kAccessTexts);
}

AccessTexts AccessTexts::builtIn()
{
    return core::builtInLangTexts(kAccessTexts);
}

std::optional<QByteArray> AccessZoneRequest(const AccessZone &zone, int *badIndex)
{
    // One byte for the zone number, then hour and minute per time, 1 + 14 × 2 = 29 bytes; e.g.
    // zone 3 with Monday 08:00 to 17:30 starts 3, 8, 0, 17, 30.
    QByteArray data(1, char(zone.id));
    for (size_t i = 0; i < zone.times.size(); ++i) {
        const std::optional<AccessClock> clock = ParseAccessTime(zone.times[i]);
        // The first time that does not parse stops the build, and its index goes to badIndex so
        // the caller can show that text.
        if (!clock) {
            if (badIndex)
                *badIndex = int(i);
            return std::nullopt;
        }
        data.append(char(clock->hour));
        data.append(char(clock->minute));
    }
    return data;
}

QByteArray AccessGroupRequest(const AccessGroupRow &group)
{
    // The group number followed by its four zone numbers, five bytes; e.g. group 2 with zones 1,
    // 0, 0, 0 gives 2, 1, 0, 0, 0.
    QByteArray data(1, char(group.id));
    for (int zone : group.zones)
        data.append(char(zone));
    return data;
}

bool WriteAccessTime(const CommandContext &ctx, const QByteArray &request)
{
    return SendCommand(ctx, cmd::WriteAccessZone, request).accepted;
}

bool WriteAccessGroup(const CommandContext &ctx, const AccessGroupRow &group)
{
    return SendCommand(ctx, cmd::WriteAccessGroup, AccessGroupRequest(group)).accepted;
}

OperationOutcome UpdateAccessRights(const CommandContext &ctx, QSqlDatabase db, const AccessTexts &texts,
                                    const TransferTexts &transferTexts)
{
    QString error;
    const std::vector<AccessZone> zones = ReadAccessZones(db, &error);
    // Groups are read only when the zones read cleanly, so error holds the first failure; either
    // failure is reported under the zone message Msg9.
    const std::vector<AccessGroupRow> groups = error.isEmpty() ? ReadAccessGroups(db, &error) : std::vector<AccessGroupRow>();
    if (!error.isEmpty()) {
        ctx.line(texts.Msg9 + QStringLiteral(" (") + error + QLatin1Char(')'));
        return OperationOutcome::Failed;
    }

    step(ctx, texts.zonesStep);
    // The gauge ends at the terminal's zone count, not the number of rows read, so with fewer
    // stored zones it stops short.
    gaugeStart(ctx, access::kZoneCount);
    for (const AccessZone &zone : zones) {
        if (stopped(ctx))
            return OperationOutcome::Failed;
        // Zones arrive in number order, so the first number above 32 ends the loop.
        if (zone.id > access::kZoneCount)
            break;
        int bad = 0;
        const std::optional<QByteArray> request = AccessZoneRequest(zone, &bad);
        if (!request) {
            // The text's %d and %s take the zone number and the refused time text.
            ctx.line(core::FormatLangText(texts.badTime, {zone.id, zone.times[size_t(bad)]}));
            return OperationOutcome::Failed;
        }
        if (!WriteAccessTime(ctx, *request)) {
            ctx.line(texts.Msg9);
            return OperationOutcome::Failed;
        }
        gaugeAdvance(ctx, 1);
    }

    step(ctx, texts.groupsStep);
    gaugeStart(ctx, access::kLastGroup);
    for (const AccessGroupRow &group : groups) {
        if (stopped(ctx))
            return OperationOutcome::Failed;
        // The fixed groups 0 and 1 are skipped; number order lets the first group above 16 end the
        // loop.
        if (group.id < access::kFirstGroup)
            continue;
        if (group.id > access::kLastGroup)
            break;
        if (!WriteAccessGroup(ctx, group)) {
            ctx.line(texts.Msg11 + QLatin1Char(' ') + QString::number(group.id));
            return OperationOutcome::Failed;
        }
        gaugeAdvance(ctx, 1);
    }

    step(ctx, texts.peopleStep);
    // A person the terminal refuses is reported there and does not fail the transfer.
    RestoreUsers(ctx, db, false, transferTexts);
    // The result of RestoreUsers is not checked, so the outcome is Done once zones and groups are
    // sent.
    ctx.line(texts.done);
    return OperationOutcome::Done;
}

} // namespace terminals
