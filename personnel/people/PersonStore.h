#pragma once

#include "personnel/people/Person.h"

#include <QSqlDatabase>
#include <QStringList>
#include <optional>

namespace personnel {

// The result of a write: ok, or the database's own message.
struct StoreResult {
    bool ok = false;
    QString error;
    bool duplicate = false; // a unique key of the table already holds the value (another writer's row)
};

// People in Userinfo and the rows that hang on them. Every value is bound.
class PersonStore {
public:
    explicit PersonStore(QSqlDatabase db) : m_db(db) {}

    std::optional<Person> load(const QString &userid) const;
    StoreResult insert(const Person &person);
    // Every column but Userid and ClassFlag.
    StoreResult update(const Person &person);

    bool exists(const QString &userid) const;
    // Whether another person than exceptUserid holds the card / personnel number.
    bool cardTaken(const QString &card, const QString &exceptUserid) const;
    bool userCodeTaken(const QString &userCode, const QString &exceptUserid) const;

    // The numeric maximum of the Userids plus one, as an integer text; "1" without people.
    QString nextUserid() const;

    // Removes the person's punches, logs, shifts, leave, terminal rights, templates and automatic
    // shifts, then the person, in one transaction: either all of it goes or none.
    StoreResult deletePerson(const QString &userid);
    // Moves the person to the leaving-staff department (-1).
    StoreResult markLeft(const QString &userid);
    // Templates typed for a number that belongs to nobody (a new person's enrolment given up); the
    // templates of an existing person stay.
    StoreResult deleteOrphanTemplates(const QString &userid);

    // The value list of a DefineField field ("Field1" ...), in table order.
    QStringList fieldValues(const QString &fieldName) const;
    // Adds a typed value the list does not hold yet.
    StoreResult addFieldValue(const QString &fieldName, const QString &value);

private:
    bool anyRow(const QString &sql, const QList<std::pair<QString, QVariant>> &binds) const;
    QSqlDatabase m_db;
};

} // namespace personnel
