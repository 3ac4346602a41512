/*
 * Reads and writes Userinfo and its dependent rows over the connection the store holds. load maps
 * one row to a Person. insert and update share savedColumns and bindSaved, so both write the same
 * columns. Every write goes through run, which turns a failed exec into a StoreResult holding the
 * database message and whether it was a unique violation. deletePerson clears the dependent tables
 * and then the person in one transaction. The DefineField helpers keep the lists of values offered
 * for a field.
 */
#include "personnel/people/PersonStore.h"

#include "core/database/Dialect.h"
#include "core/database/SqlErrors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace personnel {

namespace {

using core::bindBool;
using core::bindDateTime;

// The columns every save writes, in one place for insert and update.
const QStringList &savedColumns()
{
    // Each name here must have a matching bind in bindSaved. insert adds Userid and ClassFlag, so
    // update never changes those two.
    static const QStringList columns{
        "Deptid",  "Cardnum", "Pwd",       "IDCard",      "Name",    "Sex",        "Nation",       "Polity",
        "Groupid", "MgFlag",  "admingroupid", "UserFlag", "Birthday", "EmployDate", "Duty",        "Educated",
        "Specialty", "Telephone", "Mobile", "NativePlace", "Address", "IsAtt",      "Isovertime",   "Isrest",
        "UserCode", "OtherInfo", "Picture"};
    return columns;
}

QVariant nullableBytes(const QByteArray &bytes)
{
    // An empty array is bound as a typed null, so the column stores NULL rather than empty bytes.
    return bytes.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(bytes);
}

void bindSaved(QSqlQuery &q, const Person &p)
{
    q.bindValue(":Deptid", p.Deptid);
    q.bindValue(":Cardnum", p.CardNum);
    q.bindValue(":Pwd", p.Pwd);
    q.bindValue(":IDCard", p.IDCard);
    q.bindValue(":Name", p.Name);
    q.bindValue(":Sex", p.Sex);
    q.bindValue(":Nation", p.Nation);
    q.bindValue(":Polity", p.Polity);
    q.bindValue(":Groupid", p.Groupid);
    q.bindValue(":MgFlag", p.MgFlag);
    q.bindValue(":admingroupid", p.AdminGroupId);
    q.bindValue(":UserFlag", p.UserFlag);
    bindDateTime(q, ":Birthday", p.Birthday);
    bindDateTime(q, ":EmployDate", p.EmployDate);
    q.bindValue(":Duty", p.Duty);
    q.bindValue(":Educated", p.Educated);
    q.bindValue(":Specialty", p.Specialty);
    q.bindValue(":Telephone", p.Telephone);
    q.bindValue(":Mobile", p.Mobile);
    q.bindValue(":NativePlace", p.NativePlace);
    q.bindValue(":Address", p.Address);
    bindBool(q, ":IsAtt", p.IsAtt);
    bindBool(q, ":Isovertime", p.IsOverTime);
    bindBool(q, ":Isrest", p.IsRest);
    // A blank UserCode is stored as the Userid, so Userid "12" with no code saves code "12".
    q.bindValue(":UserCode", p.UserCode.isEmpty() ? p.Userid : p.UserCode);
    // OtherInfo is stored as UTF-8 bytes, and empty text becomes NULL.
    q.bindValue(":OtherInfo", nullableBytes(p.OtherInfo.toUtf8()));
    q.bindValue(":Picture", nullableBytes(p.Picture));
}

StoreResult run(QSqlQuery &q)
{
    if (q.exec())
        return {true, {}};
    // The unique flag lets callers tell a duplicate key apart from other failures.
    return {false, q.lastError().text(), core::IsUniqueViolation(q.lastError())};
}

QString text(const QSqlRecord &r, const char *name)
{
    return r.value(QLatin1String(name)).toString();
}

// OtherInfo is a binary column; its text is UTF-8.
QString bytesText(const QVariant &value)
{
    // A byte value is decoded as UTF-8. Any other type is read with toString.
    return value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
}

} // namespace

std::optional<Person> PersonStore::load(const QString &userid) const
{
    QSqlQuery q(m_db);
    q.prepare("SELECT * FROM Userinfo WHERE Userid = :Userid");
    q.bindValue(":Userid", userid);
    // Gives none both when the query fails and when no row has this Userid.
    if (!q.exec() || !q.next())
        return std::nullopt;
    const QSqlRecord r = q.record();
    Person p;
    p.Userid = text(r, "Userid");
    p.UserCode = text(r, "UserCode");
    p.Name = text(r, "Name");
    p.Sex = text(r, "Sex");
    p.Pwd = text(r, "Pwd");
    p.Deptid = r.value("Deptid").toInt();
    p.Nation = text(r, "Nation");
    p.Birthday = core::DbDateTime::fromDb(r.value("Birthday"));
    p.EmployDate = core::DbDateTime::fromDb(r.value("EmployDate"));
    p.Telephone = text(r, "Telephone");
    p.Duty = text(r, "Duty");
    p.NativePlace = text(r, "NativePlace");
    p.IDCard = text(r, "IDCard");
    p.Address = text(r, "Address");
    p.Mobile = text(r, "Mobile");
    p.Educated = text(r, "Educated");
    p.Polity = text(r, "Polity");
    p.Specialty = text(r, "Specialty");
    p.IsAtt = core::boolFromDb(r.value("IsAtt"));
    p.IsOverTime = core::boolFromDb(r.value("Isovertime"));
    p.IsRest = core::boolFromDb(r.value("Isrest"));
    p.MgFlag = r.value("MgFlag").toInt();
    p.CardNum = text(r, "Cardnum");
    p.Picture = r.value("Picture").toByteArray();
    p.UserFlag = r.value("UserFlag").toInt();
    p.Groupid = r.value("Groupid").toInt();
    p.OtherInfo = bytesText(r.value("OtherInfo"));
    p.ClassFlag = r.value("ClassFlag").toInt();
    p.AdminGroupId = r.value("admingroupid").toInt();
    return p;
}

StoreResult PersonStore::insert(const Person &person)
{
    QStringList columns = savedColumns();
    // Only an insert writes these two columns.
    columns << "Userid" << "ClassFlag";
    QStringList placeholders;
    for (const QString &c : columns)
        placeholders << QLatin1Char(':') + c;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO Userinfo (%1) VALUES (%2)").arg(columns.join(','), placeholders.join(',')));
    bindSaved(q, person);
    q.bindValue(":Userid", person.Userid);
    q.bindValue(":ClassFlag", person.ClassFlag);
    return run(q);
}

StoreResult PersonStore::update(const Person &person)
{
    QStringList sets;
    for (const QString &c : savedColumns())
        sets << c + QStringLiteral(" = :") + c;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE Userinfo SET %1 WHERE Userid = :Userid").arg(sets.join(',')));
    bindSaved(q, person);
    q.bindValue(":Userid", person.Userid);
    StoreResult result = run(q);
    // An update that matched no row is reported as a failure naming the missing Userid, and the
    // unique flag stays false.
    if (result.ok && q.numRowsAffected() == 0)
        return {false, QStringLiteral("no person %1").arg(person.Userid)};
    return result;
}

// Gives false both when no row is found and when the query fails.
bool PersonStore::anyRow(const QString &sql, const QList<std::pair<QString, QVariant>> &binds) const
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const auto &[name, value] : binds)
        q.bindValue(name, value);
    return q.exec() && q.next();
}

bool PersonStore::exists(const QString &userid) const
{
    return anyRow("SELECT 1 FROM Userinfo WHERE Userid = :Userid", {{":Userid", userid}});
}

bool PersonStore::cardTaken(const QString &card, const QString &exceptUserid) const
{
    // Rows of exceptUserid are skipped, so the person being edited does not collide with his own
    // card.
    return anyRow("SELECT 1 FROM Userinfo WHERE Userid <> :Userid AND Cardnum = :Cardnum",
                  {{":Userid", exceptUserid}, {":Cardnum", card}});
}

bool PersonStore::userCodeTaken(const QString &userCode, const QString &exceptUserid) const
{
    return anyRow("SELECT 1 FROM Userinfo WHERE Userid <> :Userid AND UserCode = :UserCode",
                  {{":Userid", exceptUserid}, {":UserCode", userCode}});
}

// Returns the highest numeric Userid plus one, so a maximum of 41 gives "42". An empty table,
// which returns a NULL maximum, or a failed query gives "1".
QString PersonStore::nextUserid() const
{
    QSqlQuery q(m_db);
    const QString maximum = core::Dialect::of(m_db).numeric("Userid");
    if (!q.exec(QStringLiteral("SELECT MAX(%1) FROM Userinfo").arg(maximum)) || !q.next() || q.value(0).isNull())
        return QStringLiteral("1");
    // Userids are digits only, at most 12 of them: a double holds them exactly.
    return QString::number(qint64(q.value(0).toDouble()) + 1);
}

StoreResult PersonStore::deletePerson(const QString &userid)
{
    // Dependent rows are deleted before the Userinfo row. Any failure rolls back, so a person is
    // removed whole or not at all.
    static const char *const dependents[] = {"Checkinout", "CheckLog",  "Usershift",  "UserTempshift",
                                             "UserLeave",  "UserPower", "UserFinger", "UserAutoClass"};
    if (!m_db.transaction())
        return {false, m_db.lastError().text()};
    QSqlQuery q(m_db);
    for (const char *table : dependents) {
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE Userid = :Userid").arg(QLatin1String(table)));
        q.bindValue(":Userid", userid);
        if (StoreResult r = run(q); !r.ok) {
            m_db.rollback();
            return r;
        }
    }
    q.prepare("DELETE FROM Userinfo WHERE Userid = :Userid");
    q.bindValue(":Userid", userid);
    StoreResult result = run(q);
    // The last statement is finished before the commit.
    q.finish();
    if (!result.ok || !m_db.commit()) {
        // The error comes from the commit when the delete itself succeeded, and from the delete
        // otherwise.
        const QString error = result.ok ? m_db.lastError().text() : result.error;
        m_db.rollback();
        return {false, error};
    }
    return result;
}

StoreResult PersonStore::markLeft(const QString &userid)
{
    QSqlQuery q(m_db);
    // Deptid -1 marks a person as having left, and all his rows stay. Unlike update, matching no
    // row still counts as success.
    q.prepare("UPDATE Userinfo SET Deptid = -1 WHERE Userid = :Userid");
    q.bindValue(":Userid", userid);
    return run(q);
}

StoreResult PersonStore::deleteOrphanTemplates(const QString &userid)
{
    QSqlQuery q(m_db);
    // Templates are removed only when no Userinfo row exists for the Userid. The same id is bound
    // to both placeholders.
    q.prepare("DELETE FROM UserFinger WHERE Userid = :Userid "
              "AND NOT EXISTS (SELECT 1 FROM Userinfo WHERE Userid = :Owner)");
    q.bindValue(":Userid", userid);
    q.bindValue(":Owner", userid);
    return run(q);
}

QStringList PersonStore::fieldValues(const QString &fieldName) const
{
    QStringList values;
    QSqlQuery q(m_db);
    // Values come in Fieldid order. A failed query gives an empty list.
    q.prepare("SELECT FieldValue FROM DefineField WHERE Fieldname = :Fieldname ORDER BY Fieldid");
    q.bindValue(":Fieldname", fieldName);
    if (q.exec())
        while (q.next())
            values << q.value(0).toString();
    return values;
}

StoreResult PersonStore::addFieldValue(const QString &fieldName, const QString &value)
{
    // An empty or already listed value counts as success and writes nothing.
    if (value.isEmpty() || fieldValues(fieldName).contains(value))
        return {true, {}};
    QSqlQuery q(m_db);
    q.prepare("INSERT INTO DefineField (FieldValue, Fieldname) VALUES (:FieldValue, :Fieldname)");
    q.bindValue(":FieldValue", value);
    q.bindValue(":Fieldname", fieldName);
    return run(q);
}

} // namespace personnel
