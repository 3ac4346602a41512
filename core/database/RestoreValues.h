#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace core {

// What a column of the program's own schema takes, read from the live database's catalog.
struct RestoreColumn {
    enum class Kind { Integer, Real, Text, Time, Blob };
    QString name; // lower case
    Kind kind = Kind::Text;
    qint64 minimum = 0; // Integer
    qint64 maximum = 0;
    int maxLength = 0; // Text: characters; 0 when unbounded
    bool notNull = false;
    bool numericText = false; // a text id that an index casts to a number
};

// The columns of one of our tables in the live database, in their order. Empty when unreadable.
std::vector<RestoreColumn> restoreColumnsOf(const QSqlDatabase &db, const QString &table, QString *error);

// Why a value does not fit its column; each names the [Resource] key of its text.
enum class ValueProblem { None, Null, NotNumber, OutOfRange, NotTime, TooLong, NotText, NotBinary };

// Checks a backup value against its column and gives it typed for the writer (null, qlonglong,
// double, QString or QByteArray).
ValueProblem checkRestoreValue(const RestoreColumn &column, const QVariant &value, QVariant *typed);

// The operator's words for a problem, in the chosen language.
QString valueProblemText(ValueProblem problem, const RestoreColumn &column);

} // namespace core
