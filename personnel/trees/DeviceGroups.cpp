/*
 * Reads and edits the DeviceGroup table. Names are compared without regard to case through the
 * database's dialect. Add and rename first check the name's form, then check that no other group
 * holds the name, and only then write. Delete resolves the name to the lowest matching id, then
 * detaches that group's terminals and removes its row inside one transaction. Failures pass the
 * driver's text out through the optional error pointer. The display helpers translate the shipped
 * group names without touching what is stored.
 */
#include "personnel/trees/DeviceGroups.h"

#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include "core/database/Dialect.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace personnel {

namespace {

// Upper bound on a name's length as QString::size counts it; a 161-character name is refused as
// Empty.
constexpr int kNameWidth = 160;

// A name of only spaces fails, while a name with surrounding spaces passes and is stored
// untrimmed; the length check uses the untrimmed size.
bool validName(const QString &name)
{
    return !name.trimmed().isEmpty() && name.size() <= kNameWidth;
}

// Copies the driver text into error when one is given and always answers DatabaseError, so callers
// can return its result directly.
GroupEdit failed(const QSqlError &e, QString *error)
{
    if (error)
        *error = e.text();
    return GroupEdit::DatabaseError;
}

// Another group than `except` carries the name.
std::optional<bool> nameTaken(QSqlDatabase db, const QString &name, int except, QString *error)
{
    QSqlQuery q(db);
    // Rename passes the group's own id, so keeping the same name or changing only its case is not
    // refused; add passes -1.
    q.prepare(QStringLiteral("select count(*) from DeviceGroup where %1 and devicegroupid <> :id")
                  .arg(core::Dialect::of(db).equalsNoCase(QStringLiteral("devicegroupname"), QStringLiteral(":name"))));
    q.bindValue(QStringLiteral(":name"), name);
    q.bindValue(QStringLiteral(":id"), except);
    // A failed query gives nullopt rather than false, so callers report DatabaseError instead of
    // accepting the name.
    if (!q.exec() || !q.next()) {
        failed(q.lastError(), error);
        return std::nullopt;
    }
    return q.value(0).toInt() > 0;
}

} // namespace

std::optional<int> DeviceGroupId(QSqlDatabase db, const QString &name)
{
    QSqlQuery q(db);
    // Ordering by id makes the lowest id win when several rows match the name without regard to
    // case.
    q.prepare(QStringLiteral("select devicegroupid from DeviceGroup where %1 order by devicegroupid")
                  .arg(core::Dialect::of(db).equalsNoCase(QStringLiteral("devicegroupname"), QStringLiteral(":name"))));
    q.bindValue(QStringLiteral(":name"), name);
    // A failed query and no match both give nullopt, so callers report NotFound in either case.
    if (q.exec() && q.next())
        return q.value(0).toInt();
    return std::nullopt;
}

GroupEdit AddDeviceGroup(QSqlDatabase db, const QString &name, QString *error)
{
    if (!validName(name))
        return GroupEdit::Empty;
    const auto taken = nameTaken(db, name, -1, error);
    if (!taken)
        return GroupEdit::DatabaseError;
    if (*taken)
        return GroupEdit::Exists;
    // The new id is left to the database; nothing here reads it back.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into DeviceGroup (devicegroupname) values (:name)"));
    q.bindValue(QStringLiteral(":name"), name);
    return q.exec() ? GroupEdit::Done : failed(q.lastError(), error);
}

GroupEdit RenameDeviceGroup(QSqlDatabase db, const QString &oldName, const QString &newName, QString *error)
{
    if (!validName(newName))
        return GroupEdit::Empty;
    // The old name is resolved without regard to case, so "deviceGroup1" finds a row stored as
    // "DeviceGroup1".
    const auto id = DeviceGroupId(db, oldName);
    if (!id)
        return GroupEdit::NotFound;
    const auto taken = nameTaken(db, newName, *id, error);
    if (!taken)
        return GroupEdit::DatabaseError;
    if (*taken)
        return GroupEdit::Exists;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update DeviceGroup set devicegroupname = :name where devicegroupid = :id"));
    q.bindValue(QStringLiteral(":name"), newName);
    q.bindValue(QStringLiteral(":id"), *id);
    return q.exec() ? GroupEdit::Done : failed(q.lastError(), error);
}

GroupEdit DeleteDeviceGroup(QSqlDatabase db, const QString &name, QString *error)
{
    const auto id = DeviceGroupId(db, name);
    if (!id)
        return GroupEdit::NotFound;
    // Both statements share one transaction, so a failure leaves the terminals in the group and
    // the group's row in place.
    if (!db.transaction())
        return failed(db.lastError(), error);
    // Terminals are detached first, while the group row still exists; FloorID holds the group id,
    // and -1 means no group.
    for (const QString &sql : {QStringLiteral("update FingerClient set FloorID = -1 where FloorID = :id"),
                               QStringLiteral("delete from DeviceGroup where devicegroupid = :id")}) {
        QSqlQuery q(db);
        q.prepare(sql);
        q.bindValue(QStringLiteral(":id"), *id);
        if (!q.exec()) {
            // The statement's error is taken before the rollback, so the reported text is the
            // statement's own failure.
            const QSqlError e = q.lastError();
            db.rollback();
            return failed(e, error);
        }
    }
    return db.commit() ? GroupEdit::Done : failed(db.lastError(), error);
}

QStringList DeviceGroupNames(QSqlDatabase db)
{
    QStringList names;
    QSqlQuery q(db);
    // A failed query yields an empty list rather than an error; id order keeps a combo's index
    // equal to the group's position.
    if (q.exec(QStringLiteral("SELECT devicegroupname FROM DeviceGroup ORDER BY devicegroupid")))
        while (q.next())
            names << q.value(0).toString();
    return names;
}

QString DeviceGroupDisplayName(const QString &storedName)
{
    // The names the schema scripts and the upgrade insert, exactly as they insert them.
    static const QRegularExpression shipped(QStringLiteral("^DeviceGroup([1-5])$"));
    // The match is anchored and case-sensitive: "DeviceGroup3" shows as the translated text with 3
    // filled in, while "devicegroup3" or "DeviceGroup6" show as stored.
    const QRegularExpressionMatch m = shipped.match(storedName);
    if (!m.hasMatch())
        return storedName;
    // The captured digit fills the %d of the [Resource] DefaultDeviceGroup text.
    return core::FormatLangText(core::GetLangText("Resource", "DefaultDeviceGroup", "设备组%d"), {m.captured(1).toInt()});
}

QString DeviceGroupRootText()
{
    return core::GetLangText("FrmMain", "cxTreeview2.Items[0].Text", "全部设备组");
}

} // namespace personnel
