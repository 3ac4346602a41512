/*
 * Moves people between the database and a face terminal. Backup lists the terminal's users into
 * Userinfo and UserPower with photos and, optionally, templates. Upload and restore send database
 * people with or without their face template. Delete removes people from the terminal and then
 * their right, and template download stores templates in UserFinger. Every transfer walks its
 * people through forEachPerson, which drives the gauge and ends at Stop or at the first failure.
 * Each terminal request goes through its own FaceChannel. FaceUserOf, CardOfFaceText and
 * FacePhotoJpeg convert cards, names and photos between the database's form and the terminal's.
 */
#include "terminals/face/FaceUsers.h"

#include "core/database/Dialect.h"
#include "core/language/LangFormat.h"
#include "terminals/face/FaceChannel.h"
#include "terminals/face/IFaceServer.h"

#include <QBuffer>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

namespace terminals {

namespace {

constexpr int kNameLimit = 30;
constexpr int kVerifyCard = 2;
constexpr int kVerifyFace = 1;
constexpr unsigned long kPauseBeforeUploadMs = 100;
const QChar kIdeographicSpace(0x3000);

// Without a report there is no Stop to honour.
bool stopped(const CommandContext &ctx) { return ctx.report && ctx.report->stopRequested(); }

// Runs `each` for every item under the progress gauge; false at Stop or at the first item that
// fails (it has said why).
template <typename Items, typename Each>
bool forEachPerson(const CommandContext &ctx, const Items &items, Each each)
{
    // The gauge is sized to the item count and advances only after an item succeeds.
    if (ctx.report)
        ctx.report->gaugeStart(int(items.size()));
    for (const auto &item : items) {
        if (stopped(ctx) || !each(item))
            return false;
        if (ctx.report)
            ctx.report->gaugeAdvance(1);
    }
    return true;
}

// The memo line of a template that did not arrive.
QString templateMissing(const TransferTexts &t, const QString &id, const QString &error)
{
    // For example, id 17 with error "timeout" gives "17 ", then Msg20 filled with 10, then "
    // (timeout)". An empty error adds nothing.
    return id + QLatin1Char(' ') + core::FormatLangText(t.Msg20, {kFaceTemplateFingerId}) +
           (error.isEmpty() ? QString() : QStringLiteral(" (") + error + QLatin1Char(')'));
}
bool done(FaceResult r) { return r == FaceResult::Done; }

// A template failure, or a missing user or template on the terminal, which counts as done.
bool absentOnTerminal(const CommandContext &ctx)
{
    // Callers rule out Cancelled before asking, since a cancelled wait leaves no answer to judge.
    const int e = ctx.face.server->lastError(ctx.face.serial);
    return e == kFaceUserAbsent || e == kFaceTemplateAbsent;
}

bool fetchTemplate(const CommandContext &ctx, QSqlDatabase db, qint64 userId, QString &error)
{
    FaceChannel channel(ctx.face);
    bool stored = true;
    channel.onFeature = [&](const FaceUserFeature &f) {
        // The decoded bytes are cut to the announced featureLen before being stored under Fingerid
        // 10.
        const QByteArray bytes = QByteArray::fromBase64(f.base64Feature.toLatin1()).left(f.featureLen);
        stored = StoreUserTemplate(db, QString::number(f.userId), kFaceTemplateFingerId, bytes, error);
    };
    const FaceResult r = channel.request([userId](IFaceServer &s, const QString &sn) { return s.getUserFeature(sn, userId, 0); });
    // A storage failure outranks the request's result and leaves its reason in error.
    if (!stored)
        return false;
    // A user or template missing on the terminal counts as fetched, so a person without a template
    // does not end the run.
    return done(r) || (r != FaceResult::Cancelled && absentOnTerminal(ctx));
}

// The photo of a person who has none yet.
bool storePhoto(QSqlDatabase db, const QString &id, const QByteArray &jpeg, QString &error)
{
    // An empty JPEG means no photo or an unreadable one, and counts as stored.
    if (jpeg.isEmpty())
        return true;
    QSqlQuery q(db);
    // Only an empty or NULL Picture is filled, so a photo already in the database is kept. An id
    // with no Userinfo row updates nothing and still succeeds.
    q.prepare(QStringLiteral("UPDATE Userinfo SET Picture = :p WHERE Userid = :u "
                             "AND (Picture IS NULL OR length(Picture) = 0)"));
    q.bindValue(QStringLiteral(":p"), jpeg);
    q.bindValue(QStringLiteral(":u"), id);
    if (q.exec())
        return true;
    error = q.lastError().text();
    return false;
}

struct PersonRow {
    QString id;
    QString cardnum;
    QString name;
    QByteArray picture;
};

std::optional<PersonRow> readPerson(QSqlDatabase db, const QString &id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Userid, Cardnum, Name, Picture FROM Userinfo WHERE Userid = :u"));
    q.bindValue(QStringLiteral(":u"), id);
    // None when the query fails or finds no row. UploadFaceUsers then skips the person without a
    // line or a count.
    if (!q.exec() || !q.next())
        return std::nullopt;
    return PersonRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toByteArray()};
}

QByteArray faceTemplate(QSqlDatabase db, const QString &id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT FPTemplate FROM UserFinger WHERE Userid = :u AND Fingerid = :f"));
    q.bindValue(QStringLiteral(":u"), id);
    q.bindValue(QStringLiteral(":f"), kFaceTemplateFingerId);
    // Empty when the person has no face template row. uploadOne then sends the person without one.
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toByteArray();
}

bool uploadOne(const CommandContext &ctx, QSqlDatabase db, const PersonRow &p, bool withTemplate,
               const TransferTexts &t)
{
    bool numeric = false;
    // A non-numeric id returns false, which the callers report as a failed send and which ends
    // their run.
    const qint64 userId = p.id.toLongLong(&numeric);
    if (!numeric)
        return false;
    const FaceUser user = FaceUserOf(userId, p.cardnum, p.name, p.picture);
    // This 100 ms pause comes before every person's add request.
    QThread::msleep(kPauseBeforeUploadMs);
    FaceChannel channel(ctx.face);
    if (withTemplate) {
        const QByteArray bytes = faceTemplate(db, p.id);
        // Only a whole face template is sent; the person goes without one otherwise.
        const QString feature = bytes.size() == kFaceTemplateLength ? QString::fromLatin1(bytes.toBase64()) : QString();
        if (feature.isEmpty())
            ctx.line(p.id + t.NoTemplate);
        return done(channel.request([&](IFaceServer &s, const QString &sn) { return s.addUserWithFeature(sn, user, feature); }));
    }
    return done(channel.request([&](IFaceServer &s, const QString &sn) { return s.addUser(sn, user); }));
}

} // namespace

QString CardOfFaceText(const QString &cardText)
{
    const QString t = cardText.trimmed();
    // Only ten characters after trimming are read. Anything shorter or longer gives no card.
    if (t.isEmpty() || t == QStringLiteral("0000000000") || t.size() != 10)
        return {};
    // For example, "00001" and "00002" give (1 << 16) | 2 = 65538. Each half is masked to 16 bits,
    // so "99999" contributes 34463.
    const quint32 high = t.left(5).toUInt();
    const quint32 low = t.right(5).toUInt();
    return QString::number((quint64(high & 0xFFFF) << 16) | (low & 0xFFFF));
}

FaceUser FaceUserOf(qint64 userId, const QString &cardnum, const QString &name, const QByteArray &picture)
{
    FaceUser u;
    u.userId = userId;
    bool ok = false;
    // For example, card 65538 gives "0000100002" with the card mode. An empty or non-numeric card,
    // or one beyond 32 bits, gives ten zeros and the face mode.
    const quint32 card = cardnum.trimmed().toUInt(&ok);
    if (ok && !cardnum.trimmed().isEmpty()) {
        u.cardNo = QStringLiteral("%1%2").arg(card >> 16, 5, 10, QLatin1Char('0')).arg(card & 0xFFFF, 5, 10, QLatin1Char('0'));
        u.verifyMode = kVerifyCard;
    } else {
        u.cardNo = QStringLiteral("0000000000");
        u.verifyMode = kVerifyFace;
    }
    // BackupFaceUsers removes this full-width space again when reading users back.
    u.userName = name.left(kNameLimit) + kIdeographicSpace;
    // A photo is attached only when it has 1 to 32768 bytes; otherwise the photo fields stay
    // unset.
    if (!picture.isEmpty() && picture.size() <= kFacePhotoLimit) {
        u.base64Photo = QString::fromLatin1(picture.toBase64());
        u.photoLen = int(picture.size());
    }
    return u;
}

QByteArray FacePhotoJpeg(const QString &base64, int length)
{
    // The bytes are decoded, cut to length and loaded in any format QImage reads, then saved again
    // as JPEG. A failure at any step gives empty, and storePhoto then writes nothing.
    if (length <= 0)
        return {};
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1()).left(length);
    QImage image;
    if (!image.loadFromData(bytes))
        return {};
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG"))
        return {};
    return jpeg;
}

OperationOutcome BackupFaceUsers(const CommandContext &ctx, QSqlDatabase db, bool withTemplates, const TransferTexts &t)
{
    std::vector<FaceUser> users; // MemUser
    FaceResult listed = FaceResult::Refused;
    int announced = 0;
    {
        // The list's channel goes before the template requests: it would keep their answers.
        FaceChannel channel(ctx.face);
        // Users are held in memory until the list is complete; storing starts only afterwards.
        channel.onUser = [&](const FaceUserItem &item) {
            FaceUser u = item.user;
            u.userName.remove(kIdeographicSpace);
            users.push_back(u);
        };
        channel.onListProgress = [&](int current, int total) {
            if (ctx.report) {
                if (current <= 1)
                    ctx.report->gaugeStart(total);
                ctx.report->gaugeAdvance(1);
            }
        };
        listed = channel.request([](IFaceServer &s, const QString &sn) { return s.listUsers(sn); });
        // The terminal's announced total may differ from the users that arrived, and Msg18 shows
        // both.
        announced = channel.RecTotal();
    }
    // A cancelled list ends without a line.
    if (listed == FaceResult::Cancelled)
        return OperationOutcome::Failed;
    if (!done(listed)) {
        ctx.line(t.Msg17);
        return OperationOutcome::Failed;
    }
    // An announced total of zero ends with Msg49 as success.
    if (announced == 0) {
        ctx.line(t.Msg49);
        return OperationOutcome::Done;
    }
    ctx.line(core::FormatLangText(t.Msg18, {announced, int(users.size())}));
    ctx.line(t.Msg19);
    const bool stored = forEachPerson(ctx, users, [&](const FaceUser &f) {
        TerminalUser u;
        u.userId = quint64(f.userId);
        u.name = f.userName;
        u.card = CardOfFaceText(f.cardNo);
        QString error;
        const QString id = QString::number(f.userId);
        // The person is stored before the photo. Either failure ends the backup with Msg17 and the
        // reason.
        if (!StoreTerminalPerson(db, ctx.machine.ClientNumber, u, error, false) ||
            !storePhoto(db, id, FacePhotoJpeg(f.base64Photo, f.photoLen), error)) {
            ctx.line(t.Msg17 + QStringLiteral(" (") + error + QLatin1Char(')'));
            return false;
        }
        // A template is requested only when templates were asked for and the terminal marks the
        // user with regStatus 1.
        if (withTemplates && f.regStatus == 1 && !fetchTemplate(ctx, db, f.userId, error)) {
            ctx.line(templateMissing(t, id, error));
            return false;
        }
        return true;
    });
    if (!stored)
        return OperationOutcome::Failed; // stopped or failed: not every person was stored
    ctx.line(t.Msg22);
    return OperationOutcome::Done;
}

OperationOutcome UploadFaceUsers(const CommandContext &ctx, QSqlDatabase db, const PeopleSelection &people,
                                 bool withTemplates, const TransferTexts &t)
{
    PeopleTally tally;
    // People without a right are counted by SkipWithoutRight and the run goes on.
    const bool sent = forEachPerson(ctx, people.userids, [&](const QString &id) {
        if (!CountsForTerminal(ctx, db, people, id)) {
            SkipWithoutRight(ctx, db, tally, id, t);
            return true;
        }
        const auto person = readPerson(db, id);
        if (!person)
            return true;
        if (!uploadOne(ctx, db, *person, withTemplates, t)) {
            ctx.line(t.Msg121 + QLatin1Char('(') + id + QLatin1Char(')'));
            return false;
        }
        ++tally.handled;
        return true;
    });
    if (!sent)
        return OperationOutcome::Failed;
    // The closing line is Msg33 with templates, Msg34 without.
    return FinishPeople(ctx, tally, withTemplates ? t.Msg33 : t.Msg34, t.SentCount, t);
}

OperationOutcome RestoreFaceUsers(const CommandContext &ctx, QSqlDatabase db, const TransferTexts &t)
{
    QSqlQuery q(db);
    // Only people with a UserPower row for this terminal are chosen. The Dialect's numeric
    // ordering puts "9" before "10".
    q.prepare(QStringLiteral("SELECT Userinfo.Userid, Userinfo.Cardnum, Userinfo.Name, Userinfo.Picture FROM UserPower "
                             "INNER JOIN Userinfo ON UserPower.Userid = Userinfo.Userid WHERE UserPower.ClientNumber = :c "
                             "ORDER BY ") + core::Dialect::of(db).numeric(QStringLiteral("Userinfo.Userid")));
    q.bindValue(QStringLiteral(":c"), ctx.machine.ClientNumber);
    if (!q.exec()) {
        ctx.line(t.Msg120 + QStringLiteral(" (") + q.lastError().text() + QLatin1Char(')'));
        return OperationOutcome::Failed;
    }
    std::vector<PersonRow> rows;
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toByteArray()});
    // All rows are read and the query is finished before any upload, since uploadOne runs its own
    // template query on the same connection.
    q.finish();
    if (rows.empty()) {
        ctx.line(t.Msg101);
        return OperationOutcome::Done;
    }
    const bool restored = forEachPerson(ctx, rows, [&](const PersonRow &p) {
        // A restore always tries to send the face template.
        if (uploadOne(ctx, db, p, true, t))
            return true;
        ctx.line(t.Msg120 + QLatin1Char('(') + p.id + QLatin1Char(')'));
        return false;
    });
    if (!restored)
        return OperationOutcome::Failed;
    ctx.line(t.Msg39);
    return OperationOutcome::Done;
}

OperationOutcome DeleteFaceUsers(const CommandContext &ctx, QSqlDatabase db, const PeopleSelection &people,
                                 const TransferTexts &t)
{
    PeopleTally tally;
    const bool deletedAll = forEachPerson(ctx, people.userids, [&](const QString &id) {
        bool numeric = false;
        // The id is parsed before the right check. A non-numeric id that has a right is skipped
        // without being counted.
        const qint64 userId = id.toLongLong(&numeric);
        if (!CountsForTerminal(ctx, db, people, id)) {
            SkipWithoutRight(ctx, db, tally, id, t);
            return true;
        }
        if (!numeric)
            return true;
        FaceChannel channel(ctx.face);
        const FaceResult r = channel.request([userId](IFaceServer &s, const QString &sn) { return s.deleteUser(sn, userId, 0); });
        // A user already missing on the terminal counts as deleted, but a cancelled wait never
        // does.
        const bool deleted =
            done(r) || (r != FaceResult::Cancelled && ctx.face.server->lastError(ctx.face.serial) == kFaceUserAbsent);
        if (!deleted) {
            ctx.line(id + QLatin1Char(' ') + t.Msg26);
            return false;
        }
        // The right is removed only after the terminal deletion. If this query fails, the run
        // stops with the reason while the user is already gone from the terminal.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM UserPower WHERE Userid = :u AND ClientNumber = :c"));
        q.bindValue(QStringLiteral(":u"), id);
        q.bindValue(QStringLiteral(":c"), ctx.machine.ClientNumber);
        if (!q.exec()) {
            ctx.line(id + QLatin1Char(' ') + t.Msg26 + QStringLiteral(" (") + q.lastError().text() + QLatin1Char(')'));
            return false;
        }
        ++tally.handled;
        return true;
    });
    if (!deletedAll)
        return OperationOutcome::Failed;
    return FinishPeople(ctx, tally, t.Msg27, t.DeletedCount, t);
}

OperationOutcome DownloadFaceTemplates(const CommandContext &ctx, QSqlDatabase db, const PeopleSelection &people,
                                       const TransferTexts &t)
{
    PeopleTally tally;
    const bool fetched = forEachPerson(ctx, people.userids, [&](const QString &id) {
        bool numeric = false;
        const qint64 userId = id.toLongLong(&numeric);
        if (!CountsForTerminal(ctx, db, people, id)) {
            SkipWithoutRight(ctx, db, tally, id, t);
            return true;
        }
        QString error;
        // A non-numeric id is skipped without a request or a count.
        if (!numeric)
            return true;
        if (!fetchTemplate(ctx, db, userId, error)) {
            ctx.line(templateMissing(t, id, error));
            return false;
        }
        ++tally.handled;
        return true;
    });
    if (!fetched)
        return OperationOutcome::Failed;
    return FinishPeople(ctx, tally, t.Msg25, t.ReadCount, t);
}

} // namespace terminals
