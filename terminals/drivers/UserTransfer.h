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

// Whether a selected person counts for the context's terminal: a right on it, as the selection's
// rights say or, without them, as UserPower says.
bool CountsForTerminal(const CommandContext &ctx, QSqlDatabase db, const PeopleSelection &people, const QString &id);

// The selected people an operation handled on one terminal, and those it skipped for want of a
// right there. Each skipped person is named in the memo; the operation never reports as done a
// person it did not handle.
struct PeopleTally {
    int handled = 0;
    int skipped = 0;
};
// A skipped person is named by id and name ("3 Amy holds no right on this terminal: skipped").
void SkipWithoutRight(const CommandContext &ctx, QSqlDatabase db, PeopleTally &tally, const QString &id,
                      const TransferTexts &t);
// The end of a people operation that ran through: its done line and the counts; when nobody was
// handled, the line that says so (pointing to the terminal rights when people lacked one) and
// NothingDone.
OperationOutcome FinishPeople(const CommandContext &ctx, const PeopleTally &tally, const QString &doneText,
                              const QString &countPattern, const TransferTexts &t);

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
