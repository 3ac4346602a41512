#pragma once

#include "terminals/commands/CommandContext.h"
#include "terminals/drivers/BatchRun.h"
#include "terminals/drivers/TransferTexts.h"
#include "terminals/protocol/UserRecord.h"

#include <QSqlDatabase>
#include <QStringList>
#include <optional>
#include <set>
#include <utility>

namespace terminals {

// The people an operation works on: the personnel grid's selection as text ids, and optionally the
// terminal rights as they stood when the operator asked (a deletion after the people left the
// database); without it a person counts for a terminal when a UserPower row says so.
struct PeopleSelection {
    QStringList userids;
    std::optional<std::set<std::pair<QString, int>>> rights; // (Userid, ClientNumber)
};

// One person read from a terminal into Userinfo, with their right on it (UserPower), in one short
// transaction; an existing person keeps a non-empty name and card. Without the terminal fields (a
// face terminal holds no password, group, role or mode) an existing person keeps those too.
bool StoreTerminalPerson(QSqlDatabase db, int clientNumber, const TerminalUser &u, QString &error,
                         bool withTerminalFields = true);
// A template of a person into UserFinger, inserted or replaced.
bool StoreUserTemplate(QSqlDatabase db, const QString &id, int fingerId, const QByteArray &bytes, QString &error);

// Reads every user of the terminal into Userinfo and UserPower (one short transaction per person);
// an existing person keeps a non-empty name and card, and takes the terminal's password, group,
// role and mode. With templates, the flagged templates go to UserFinger.
OperationOutcome BackupUsers(const CommandContext &ctx, QSqlDatabase db, bool withTemplates, const TransferTexts &t);

// Writes the selected people who hold a right on the terminal, then (with templates) their templates.
OperationOutcome UploadUsers(const CommandContext &ctx, QSqlDatabase db, const PeopleSelection &people,
                             bool withTemplates, const TransferTexts &t);

// Writes everyone with a right on the terminal (V_UserClient), in numeric id order.
OperationOutcome RestoreUsers(const CommandContext &ctx, QSqlDatabase db, bool withTemplates, const TransferTexts &t);

// Deletes the selected people on the terminal and removes their right on it.
OperationOutcome DeleteUsers(const CommandContext &ctx, QSqlDatabase db, const PeopleSelection &people,
                             const TransferTexts &t);

// Fetches the templates of the selected people into UserFinger.
OperationOutcome DownloadTemplates(const CommandContext &ctx, QSqlDatabase db, const PeopleSelection &people,
                                   const TransferTexts &t);

} // namespace terminals
