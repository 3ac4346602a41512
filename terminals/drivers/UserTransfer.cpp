/*
 * Moves people and their templates between the database and one terminal over a CommandContext.
 * Backup reads the terminal's users into Userinfo and UserPower and, when asked, their templates
 * into UserFinger. Upload and restore read rows from Userinfo or V_UserClient and write them in
 * batches sized by the terminal's user layout, each accepted person's templates following. Delete
 * and template download walk a selection of ids. Selections are filtered per terminal by
 * CountsForTerminal and counted in a PeopleTally, which FinishPeople turns into the closing lines.
 * Progress and Stop go through ctx.report, which may be absent; every message goes out through
 * ctx.line with texts from TransferTexts.
 */
#include "terminals/drivers/UserTransfer.h"

#include "core/database/Dialect.h"
#include "core/language/LangFormat.h"
#include "terminals/commands/TemplateCommands.h"
#include "terminals/commands/UserCommands.h"
#include "terminals/models/ModelFeatures.h"
#include "terminals/protocol/TemplateLayout.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace terminals {

namespace {

// Role values written to Userinfo.MgFlag and UserPower.PowerFlag; personFromRow treats only
// kAdministratorRole as administrator.
constexpr int kUserRole = 1;
constexpr int kAdministratorRole = 3;

// Without a report nothing can ask to stop, so the loops run to the end; the gauge helpers below
// likewise do nothing without one.
bool stopped(const CommandContext &ctx) { return ctx.report && ctx.report->stopRequested(); }
void gaugeStart(const CommandContext &ctx, int n)
{
    if (ctx.report)
        ctx.report->gaugeStart(n);
}
void gaugeStep(const CommandContext &ctx)
{
    if (ctx.report)
        ctx.report->gaugeAdvance(1);
}

// Ids are kept in the database as decimal text, e.g. user 42 is "42".
QString idText(quint64 id) { return QString::number(id); }

// On failure the driver's message goes into error when one is given; on success error is left as
// it was.
bool exec(QSqlQuery &q, QString *error)
{
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

enum class PersonTemplates { Done, Failed };

// Fetches templates 1..count of a person (or only the flagged ones); a "no such template" answer ends
// that person's templates, any other answer of the terminal passes over that one template.
PersonTemplates fetchTemplates(const CommandContext &ctx, QSqlDatabase db, quint64 userId, int count,
                               std::optional<quint16> flags, const TransferTexts &t)
{
    const QString &model = ctx.machine.Model;
    // Bit i-1 of flags marks template i: flags 0b101 reads templates 1 and 3 only. Without flags
    // every number is tried.
    for (int i = 1; i <= count; ++i) {
        if (flags && !((*flags >> (i - 1)) & 1))
            continue;
        QByteArray bytes;
        const int rc = ReadTemplate(ctx, userId, i, bytes);
        // kNoTemplate ends this person's templates without any line, and the person still counts
        // as Done.
        if (rc == kNoTemplate)
            break;
        QString error;
        // Answer 0 fails the person; answer 1 stores the bytes under the finger id derived from
        // the model's wire number; any other answer passes over this template. error is filled
        // only by a failed store, so an answer of 0 prints no parenthesis.
        if (rc == 0 || (rc == 1 && !StoreUserTemplate(db, idText(userId), FingerIdFor(model, WireTemplateNumber(model, i)), bytes, error))) {
            ctx.line(idText(userId) + core::FormatLangText(t.Msg20, {i}) + (error.isEmpty() ? QString() : QStringLiteral(" (") + error + QLatin1Char(')')));
            return PersonTemplates::Failed;
        }
    }
    return PersonTemplates::Done;
}

// Empty for any other result; writePeople calls this only for refusals that are neither Accepted
// nor RefusedByTerminal.
QString refusalText(UserWriteResult r, const TransferTexts &t)
{
    switch (r) {
    case UserWriteResult::BadPassword: return t.BadPassword;
    case UserWriteResult::BadCard: return t.BadCard;
    case UserWriteResult::BadUserId: return t.BadUserId;
    default: return {};
    }
}

// Sends the stored templates of one person; a too-short template is reported and skipped, an empty
// row is dropped. A person with nothing to send still counts as sent, but gets one line, so that an
// upload "with templates" does not look complete for someone the terminal will not recognise.
bool sendTemplates(const CommandContext &ctx, QSqlDatabase db, quint64 userId, const TransferTexts &t)
{
    const QString &model = ctx.machine.Model;
    const QString id = idText(userId);
    const bool face = model.startsWith(QLatin1String("FACE"));
    bool sentOrReported = false;
    for (int n = 1; n <= TemplatesToUpload(model); ++n) {
        // For models whose name starts with FACE every pass looks up the row of
        // kFaceTemplateNumber, while the number sent to the terminal is still n.
        const int fingerId = FingerIdFor(model, face ? kFaceTemplateNumber : n);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT FPTemplate FROM UserFinger WHERE Userid = :u AND Fingerid = :f"));
        q.bindValue(QStringLiteral(":u"), id);
        q.bindValue(QStringLiteral(":f"), fingerId);
        // A failed query or a missing row moves on to the next number without a line.
        if (!q.exec() || !q.next())
            continue;
        const QByteArray bytes = q.value(0).toByteArray();
        // Releases the result set before a DELETE may run on the same connection.
        q.finish();
        // An empty stored template is removed so that it is not found again and is not sent.
        if (bytes.isEmpty()) {
            QSqlQuery drop(db);
            drop.prepare(QStringLiteral("DELETE FROM UserFinger WHERE Userid = :u AND Fingerid = :f"));
            drop.bindValue(QStringLiteral(":u"), id);
            drop.bindValue(QStringLiteral(":f"), fingerId);
            drop.exec();
            continue;
        }
        // A too-short template is reported but still counts as handled; a Failed write ends this
        // person and makes writePeople fail.
        switch (WriteTemplate(ctx, userId, n, bytes)) {
        case TemplateWrite::Sent: break;
        case TemplateWrite::TooShort: ctx.line(id + core::FormatLangText(t.TemplateTooShort, {n})); break;
        case TemplateWrite::Failed: ctx.line(id + core::FormatLangText(t.Msg35, {n})); return false;
        }
        sentOrReported = true;
    }
    // Still returns true: the person stays counted as sent, with one line saying nothing could be
    // sent.
    if (!sentOrReported)
        ctx.line(id + t.NoTemplate);
    return true;
}

// A person as a row of Userinfo (or V_UserClient) gives them: columns Userid, Pwd, Cardnum, Name,
// Deptid, Groupid, UserFlag, admingroupid, MgFlag.
std::optional<TerminalUser> personFromRow(const QSqlQuery &q, bool withDept)
{
    bool ok = false;
    TerminalUser u;
    // The id must parse as an unsigned 64-bit number after trimming, e.g. " 00123" gives 123;
    // "A12" gives nullopt and the caller lists it as a bad id.
    u.userId = q.value(0).toString().trimmed().toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    u.password = q.value(1).toString();
    u.card = q.value(2).toString();
    u.name = q.value(3).toString();
    // Department and group are cut to 8 bits, so 300 becomes 44; restore passes withDept false and
    // sends department 0.
    u.dept = withDept ? quint8(q.value(4).toInt()) : 0;
    u.group = quint8(q.value(5).toInt());
    u.userFlag = q.value(6).toInt();
    u.adminGroup = q.value(7).toInt();
    u.administrator = q.value(8).toInt() == kAdministratorRole;
    return u;
}

bool hasStoredTemplates(QSqlDatabase db, const QString &id)
{
    QSqlQuery q(db);
    // Any UserFinger row of the person counts here, including one with an empty template.
    q.prepare(QStringLiteral("SELECT 1 FROM UserFinger WHERE Userid = :u"));
    q.bindValue(QStringLiteral(":u"), id);
    return q.exec() && q.next();
}

// Writes the people batch by batch; with templates, each accepted person's templates follow their
// batch. failedText: the line of a failed request; refusedKey: the start of a refused person's line.
OperationOutcome writePeople(const CommandContext &ctx, QSqlDatabase db, const std::vector<TerminalUser> &people,
                             const std::vector<QString> &badIds, bool withTemplates, const QString &failedText,
                             const TransferTexts &t, int *accepted = nullptr)
{
    // Bad ids are reported before anything is sent to the terminal.
    for (const QString &id : badIds)
        ctx.line(id + t.BadUserId);
    const UserCodecContext codec = UserCodecFor(ctx.machine);
    // Batch size from the user layout: with 25 people and 10 per request the batches are 0-9,
    // 10-19 and 20-24.
    const int perRequest = UserLayoutFor(codec.model, codec.firmware, codec.extraUserBytes).perRequest;
    // Models that cannot read templates get none sent even when withTemplates is set.
    const bool templates = withTemplates && !ModelHasFeature(ctx.machine.Model, feature::NoTemplateRead);
    for (size_t first = 0; first < people.size(); first += size_t(perRequest)) {
        // Stop is checked only between batches; a batch already started is finished, templates
        // included.
        if (stopped(ctx))
            return OperationOutcome::Failed;
        const std::vector<TerminalUser> batch(people.begin() + qsizetype(first),
                                              people.begin() + qsizetype(std::min(people.size(), first + perRequest)));
        std::vector<UserWriteResult> results;
        // A failed request ends the whole operation with failedText; otherwise results holds one
        // entry per person of the batch, in batch order.
        if (!WriteTerminalUsers(ctx, batch, results)) {
            ctx.line(failedText);
            return OperationOutcome::Failed;
        }
        for (size_t h = 0; h < batch.size(); ++h) {
            const QString id = idText(batch[h].userId);
            // A terminal refusal reads as failedText with the id in parentheses; a refusal of the
            // record's own fields reads as the id followed by its reason.
            if (results[h] == UserWriteResult::RefusedByTerminal)
                ctx.line(failedText + QLatin1Char('(') + id + QLatin1Char(')'));
            else if (results[h] != UserWriteResult::Accepted)
                ctx.line(id + refusalText(results[h], t));
            else if (templates && !sendTemplates(ctx, db, batch[h].userId, t))
                return OperationOutcome::Failed;
            // Only accepted people are counted; a person whose templates fail has already
            // returned, so is never counted.
            if (accepted && results[h] == UserWriteResult::Accepted)
                ++*accepted;
            gaugeStep(ctx);
        }
    }
    return OperationOutcome::Done;
}

} // namespace

// The rights set carried by the selection is used when present; otherwise UserPower is queried per
// person, and a failed query counts as no right.
bool CountsForTerminal(const CommandContext &ctx, QSqlDatabase db, const PeopleSelection &people, const QString &id)
{
    if (people.rights)
        return people.rights->count({id, ctx.machine.ClientNumber}) > 0;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM UserPower WHERE Userid = :u AND ClientNumber = :c"));
    q.bindValue(QStringLiteral(":u"), id);
    q.bindValue(QStringLiteral(":c"), ctx.machine.ClientNumber);
    return q.exec() && q.next();
}

void SkipWithoutRight(const CommandContext &ctx, QSqlDatabase db, PeopleTally &tally, const QString &id,
                      const TransferTexts &t)
{
    // The person is counted as skipped even when the name lookup below fails; the line then shows
    // only the id.
    ++tally.skipped;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Name FROM Userinfo WHERE Userid = :u"));
    q.bindValue(QStringLiteral(":u"), id);
    const QString name = q.exec() && q.next() ? q.value(0).toString().trimmed() : QString();
    ctx.line((name.isEmpty() ? id : id + QLatin1Char(' ') + name) + t.NoRightHere);
}

OperationOutcome FinishPeople(const CommandContext &ctx, const PeopleTally &tally, const QString &doneText,
                              const QString &countPattern, const TransferTexts &t)
{
    // Nothing handled gives NothingDone: NobodyHasRight when someone was skipped, else
    // NobodyHandled. With 5 handled and 2 skipped, doneText is followed by the count line filled
    // with 5 and 2.
    if (tally.handled == 0) {
        ctx.line(tally.skipped > 0 ? t.NobodyHasRight : t.NobodyHandled);
        return OperationOutcome::NothingDone;
    }
    ctx.line(doneText);
    ctx.line(core::FormatLangText(countPattern, {tally.handled, tally.skipped}));
    return OperationOutcome::Done;
}

// One person read from a terminal, with their right on it, in one transaction.
bool StoreTerminalPerson(QSqlDatabase db, int clientNumber, const TerminalUser &u, QString &error, bool withTerminalFields)
{
    const QString id = idText(u.userId);
    // The same role goes into Userinfo.MgFlag and into UserPower.PowerFlag of this terminal.
    const int role = u.administrator ? kAdministratorRole : kUserRole;
    if (!db.transaction()) {
        error = db.lastError().text();
        return false;
    }
    QSqlQuery find(db);
    find.prepare(QStringLiteral("SELECT Userid FROM Userinfo WHERE Userid = :u"));
    find.bindValue(QStringLiteral(":u"), id);
    // A failed lookup leaves ok false, so no statement runs and the transaction is rolled back.
    bool ok = exec(find, &error);
    const bool exists = ok && find.next();
    find.finish();
    // A new person always gets the terminal's password, group, role, flag and admin group; an
    // existing one only when withTerminalFields is set.
    const bool terminalFields = !exists || withTerminalFields;
    QSqlQuery q(db);
    if (ok && exists) {
        QStringList sets;
        if (terminalFields)
            sets << QStringLiteral("Pwd = :p, Groupid = :g, MgFlag = :m, UserFlag = :f, admingroupid = :a");
        // A name already in the database is kept; the terminal's name only fills an empty one.
        sets << QStringLiteral("Name = CASE WHEN Name IS NULL OR Name = '' THEN :n ELSE Name END");
        if (!u.card.isEmpty())
            sets << QStringLiteral("Cardnum = :card");
        q.prepare(QStringLiteral("UPDATE Userinfo SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE Userid = :u"));
    } else if (ok) {
        q.prepare(QStringLiteral("INSERT INTO Userinfo (Userid, UserCode, Name, Cardnum, Pwd, Groupid, MgFlag, UserFlag, "
                                 "admingroupid) VALUES (:u, :code, :n, :card, :p, :g, :m, :f, :a)"));
        q.bindValue(QStringLiteral(":code"), id);
    }
    if (ok) {
        q.bindValue(QStringLiteral(":u"), id);
        q.bindValue(QStringLiteral(":n"), u.name);
        // :card is in the statement only for a new person or when the terminal gave a card, so an
        // empty card never clears a stored one.
        if (!exists || !u.card.isEmpty())
            q.bindValue(QStringLiteral(":card"), u.card);
        if (terminalFields) {
            q.bindValue(QStringLiteral(":p"), u.password);
            q.bindValue(QStringLiteral(":g"), int(u.group));
            q.bindValue(QStringLiteral(":m"), role);
            q.bindValue(QStringLiteral(":f"), u.userFlag);
            // The admin group is stored only for administrators; everyone else gets 0.
            q.bindValue(QStringLiteral(":a"), u.administrator ? u.adminGroup : 0);
        }
        ok = exec(q, &error);
    }
    if (ok) {
        QSqlQuery right(db);
        // Insert-if-missing followed by an update gives the right whether or not a row already
        // existed, with PowerFlag set to the current role either way.
        right.prepare(core::Dialect::of(db).insertIgnore(QStringLiteral("UserPower"),
                                                          {QStringLiteral("Userid"), QStringLiteral("ClientNumber"),
                                                           QStringLiteral("PowerFlag")}));
        right.bindValue(QStringLiteral(":Userid"), id);
        right.bindValue(QStringLiteral(":ClientNumber"), clientNumber);
        right.bindValue(QStringLiteral(":PowerFlag"), role);
        ok = exec(right, &error);
        QSqlQuery flag(db);
        flag.prepare(QStringLiteral("UPDATE UserPower SET PowerFlag = :f WHERE Userid = :u AND ClientNumber = :c"));
        flag.bindValue(QStringLiteral(":f"), role);
        flag.bindValue(QStringLiteral(":u"), id);
        flag.bindValue(QStringLiteral(":c"), clientNumber);
        ok = ok && exec(flag, &error);
    }
    // A failed commit also ends in the rollback; error keeps the first failing statement's text
    // and falls back to the database's own error.
    if (ok && db.commit())
        return true;
    if (error.isEmpty())
        error = db.lastError().text();
    db.rollback();
    return false;
}

bool StoreUserTemplate(QSqlDatabase db, const QString &id, int fingerId, const QByteArray &bytes, QString &error)
{
    QSqlQuery add(db);
    add.prepare(core::Dialect::of(db).insertIgnore(
        QStringLiteral("UserFinger"), {QStringLiteral("Userid"), QStringLiteral("Fingerid"), QStringLiteral("FPTemplate")}));
    add.bindValue(QStringLiteral(":Userid"), id);
    add.bindValue(QStringLiteral(":Fingerid"), fingerId);
    add.bindValue(QStringLiteral(":FPTemplate"), bytes);
    QSqlQuery set(db);
    set.prepare(QStringLiteral("UPDATE UserFinger SET FPTemplate = :t WHERE Userid = :u AND Fingerid = :f"));
    set.bindValue(QStringLiteral(":t"), bytes);
    set.bindValue(QStringLiteral(":u"), id);
    set.bindValue(QStringLiteral(":f"), fingerId);
    // The update runs only when the insert-if-missing succeeded; together they add the template or
    // replace the stored one.
    return exec(add, &error) && exec(set, &error);
}

OperationOutcome BackupUsers(const CommandContext &ctx, QSqlDatabase db, bool withTemplates, const TransferTexts &t)
{
    std::vector<TerminalUser> users;
    int announced = 0;
    // No users is a finished backup with its own line; failed counts and Stop end the backup
    // without a line from this function.
    switch (ReadTerminalUsers(ctx, users, announced)) {
    case UserReadOutcome::NoUsers:
        ctx.line(t.Msg49);
        return OperationOutcome::Done;
    case UserReadOutcome::CountsFailed:
    case UserReadOutcome::Stopped:
        return OperationOutcome::Failed;
    case UserReadOutcome::ReadFailed:
        ctx.line(t.Msg17);
        return OperationOutcome::Failed;
    case UserReadOutcome::Read:
        break;
    }
    // Msg18 gets the count the terminal announced and the count actually read.
    ctx.line(core::FormatLangText(t.Msg18, {announced, int(users.size())}));
    ctx.line(t.Msg19);
    gaugeStart(ctx, int(users.size()));
    const bool templates = withTemplates && !ModelHasFeature(ctx.machine.Model, feature::NoTemplateRead);
    for (const TerminalUser &u : users) {
        if (stopped(ctx))
            return OperationOutcome::Failed;
        QString error;
        // Each person has a transaction of their own, so people stored before a failure stay
        // stored.
        if (!StoreTerminalPerson(db, ctx.machine.ClientNumber, u, error)) {
            ctx.line(t.Msg17 + QStringLiteral(" (") + error + QLatin1Char(')'));
            return OperationOutcome::Failed;
        }
        // Up to 15 templates per person, limited to those the terminal flagged when it gave flags.
        if (templates && fetchTemplates(ctx, db, u.userId, 15, u.templateFlags, t) == PersonTemplates::Failed)
            return OperationOutcome::Failed;
        gaugeStep(ctx);
    }
    ctx.line(t.Msg22);
    return OperationOutcome::Done;
}

OperationOutcome UploadUsers(const CommandContext &ctx, QSqlDatabase db, const PeopleSelection &people,
                             bool withTemplates, const TransferTexts &t)
{
    // The gauge covers every selected id, and each path below steps it once, skipped people
    // included.
    gaugeStart(ctx, int(people.userids.size()));
    std::vector<TerminalUser> chosen;
    std::vector<QString> badIds;
    PeopleTally tally;
    // For models whose name starts with Z2 or H8, hasTemplates is set from whether the database
    // holds any template of the person.
    const bool derivesMode = ctx.machine.Model.startsWith(QLatin1String("Z2")) || ctx.machine.Model.startsWith(QLatin1String("H8"));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Userid, Pwd, Cardnum, Name, Deptid, Groupid, UserFlag, admingroupid, MgFlag "
                             "FROM Userinfo WHERE Userid = :u"));
    for (const QString &id : people.userids) {
        if (!CountsForTerminal(ctx, db, people, id)) {
            SkipWithoutRight(ctx, db, tally, id, t);
            gaugeStep(ctx);
            continue;
        }
        q.bindValue(QStringLiteral(":u"), id);
        // An id with no Userinfo row is passed over silently and counted neither as handled nor as
        // skipped.
        if (!q.exec() || !q.next()) {
            gaugeStep(ctx);
            continue;
        }
        std::optional<TerminalUser> u = personFromRow(q, true);
        q.finish();
        if (!u) {
            badIds.push_back(id);
            gaugeStep(ctx);
            continue;
        }
        if (derivesMode)
            u->hasTemplates = hasStoredTemplates(db, id);
        chosen.push_back(*u);
    }
    // tally.handled becomes the number of people the terminal accepted; refused people count as
    // neither handled nor skipped.
    const OperationOutcome outcome = writePeople(ctx, db, chosen, badIds, withTemplates, t.Msg121, t, &tally.handled);
    if (outcome != OperationOutcome::Done)
        return outcome;
    return FinishPeople(ctx, tally, withTemplates ? t.Msg33 : t.Msg34, t.SentCount, t);
}

OperationOutcome RestoreUsers(const CommandContext &ctx, QSqlDatabase db, bool withTemplates, const TransferTexts &t)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Userid, Pwd, Cardnum, Name, Deptid, Groupid, UserFlag, admingroupid, MgFlag "
                             "FROM V_UserClient WHERE ClientNumber = :c ORDER BY ")
              + core::Dialect::of(db).numeric(QStringLiteral("Userid")));
    q.bindValue(QStringLiteral(":c"), ctx.machine.ClientNumber);
    if (!q.exec()) {
        ctx.line(t.Msg120 + QStringLiteral(" (") + q.lastError().text() + QLatin1Char(')'));
        return OperationOutcome::Failed;
    }
    std::vector<TerminalUser> chosen;
    std::vector<QString> badIds;
    while (q.next()) {
        if (const std::optional<TerminalUser> u = personFromRow(q, false))
            chosen.push_back(*u);
        else
            badIds.push_back(q.value(0).toString());
    }
    // No people of this terminal in the view is a finished restore with one line naming the
    // terminal, and nothing is sent.
    if (chosen.empty() && badIds.empty()) {
        ctx.line(ctx.caption + t.Msg101);
        return OperationOutcome::Done;
    }
    // The gauge counts only the people to send; bad ids were reported without a step.
    gaugeStart(ctx, int(chosen.size()));
    const OperationOutcome outcome = writePeople(ctx, db, chosen, badIds, withTemplates, t.Msg120, t);
    // Restore keeps no tally; Msg39 is written only when every batch went through.
    if (outcome == OperationOutcome::Done)
        ctx.line(t.Msg39);
    return outcome;
}

OperationOutcome DeleteUsers(const CommandContext &ctx, QSqlDatabase db, const PeopleSelection &people,
                             const TransferTexts &t)
{
    gaugeStart(ctx, int(people.userids.size()));
    PeopleTally tally;
    for (const QString &id : people.userids) {
        if (stopped(ctx))
            return OperationOutcome::Failed;
        bool ok = false;
        const quint64 userId = id.trimmed().toULongLong(&ok);
        if (!CountsForTerminal(ctx, db, people, id)) {
            SkipWithoutRight(ctx, db, tally, id, t);
        } else {
            quint8 rc = 0;
            // An unparsable id that holds a right here ends the whole delete with Msg26, like a
            // failed request.
            if (!ok || !DeleteMachineUser(ctx, userId, rc)) {
                ctx.line(id + t.Msg26);
                return OperationOutcome::Failed;
            }
            // A nonzero answer is reported, yet the person still loses the right here and counts
            // as handled.
            if (rc != 0)
                ctx.line(id + core::FormatLangText(t.DeleteCode, {int(rc)}));
            // Only this terminal's right is removed; the Userinfo row and the person's templates
            // stay.
            QSqlQuery q(db);
            q.prepare(QStringLiteral("DELETE FROM UserPower WHERE Userid = :u AND ClientNumber = :c"));
            q.bindValue(QStringLiteral(":u"), id);
            q.bindValue(QStringLiteral(":c"), ctx.machine.ClientNumber);
            if (!q.exec()) {
                ctx.line(id + t.Msg26 + QStringLiteral(" (") + q.lastError().text() + QLatin1Char(')'));
                return OperationOutcome::Failed;
            }
            ++tally.handled;
        }
        gaugeStep(ctx);
    }
    return FinishPeople(ctx, tally, t.Msg27, t.DeletedCount, t);
}

OperationOutcome DownloadTemplates(const CommandContext &ctx, QSqlDatabase db, const PeopleSelection &people,
                                   const TransferTexts &t)
{
    // Models that cannot read templates end at once as Done, with no line and no gauge.
    if (ModelHasFeature(ctx.machine.Model, feature::NoTemplateRead))
        return OperationOutcome::Done;
    gaugeStart(ctx, int(people.userids.size()));
    const int perPerson = TemplatesPerPerson(ctx.machine.Model);
    PeopleTally tally;
    for (const QString &id : people.userids) {
        if (stopped(ctx))
            return OperationOutcome::Failed;
        bool ok = false;
        const quint64 userId = id.trimmed().toULongLong(&ok);
        if (!CountsForTerminal(ctx, db, people, id)) {
            SkipWithoutRight(ctx, db, tally, id, t);
        } else if (ok) {
            // No flags here: template numbers 1 to perPerson are tried until the terminal says
            // there is no such template.
            if (fetchTemplates(ctx, db, userId, perPerson, std::nullopt, t) == PersonTemplates::Failed)
                return OperationOutcome::Failed;
            ++tally.handled;
        }
        gaugeStep(ctx);
    }
    return FinishPeople(ctx, tally, t.Msg25, t.ReadCount, t);
}

} // namespace terminals
