#pragma once

#include <QSqlDatabase>
#include <QString>

namespace terminals {

// The people the message dialog names. Ids are bound, never put into the SQL text.
bool PersonExists(QSqlDatabase db, const QString &userId);
struct MessagePerson {
    QString name;
    QString department;
};
// Name and department of a message's person; both empty for "0" or when not exactly one person.
MessagePerson LookUpMessagePerson(QSqlDatabase db, const QString &userId);

} // namespace terminals
