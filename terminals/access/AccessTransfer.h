#pragma once

#include "terminals/access/AccessStore.h"
#include "terminals/commands/CommandContext.h"
#include "terminals/drivers/BatchRun.h"
#include "terminals/drivers/TransferTexts.h"

#include <QSqlDatabase>

namespace terminals {

// The texts of the access-rights transfer, taken on the user-interface thread.
struct AccessTexts {
    QString zonesStep;   // [Resource] UpdateAccessTimeProcess
    QString groupsStep;  // [Resource] UpdateAccessGroupProcess
    QString peopleStep;  // [Resource] UpdateAccessUserProcess
    QString Msg9;        // setting a time zone failed
    QString Msg11;       // setting a group failed (+ " " + the number)
    QString done;        // [Resource] UpdateAccessOK
    QString badTime;     // [Message] AccessTimeInvalid: zone %d holds "%s", which is no time

    static AccessTexts current();
    static AccessTexts builtIn();
};

// The request data of one zone (0x51): its number, then hour and minute of each of the fourteen
// times. Nothing when a time does not read as "HH:MM" (badIndex: which one).
std::optional<QByteArray> AccessZoneRequest(const AccessZone &zone, int *badIndex = nullptr);
// The request data of one group (0x53): its number and its four zones.
QByteArray AccessGroupRequest(const AccessGroupRow &group);

// One request each; true when the terminal accepted it.
bool WriteAccessTime(const CommandContext &ctx, const QByteArray &request);
bool WriteAccessGroup(const CommandContext &ctx, const AccessGroupRow &group);

// Batch code 10 on one terminal: every zone up to 32, every group 2-16 (0 and 1 skipped), then
// everyone with a right on the terminal (without templates, the outcome of that step ignored).
// The first refusal, a time that is no "HH:MM", Stop or a database error ends it with failure.
OperationOutcome UpdateAccessRights(const CommandContext &ctx, QSqlDatabase db, const AccessTexts &texts,
                                    const TransferTexts &transferTexts);

} // namespace terminals
