#pragma once

#include "personnel/params/AttParams.h"

#include <QSqlDatabase>
#include <QString>

// Loading BasePar and StatRules from their tables. A missing row is created, so a new database
// ends up with one parameter row and nine item rows. A database error ends the loader with false
// and the error text; what was read before stays.
namespace personnel {

// The Statitems row of the item (created with only its name when missing) into StatRules[index].
bool LoadStatRule(QSqlDatabase db, int index, const QString &itemName, QString *error = nullptr);
// The BasePara row (created with the language's company name when the table is empty) into
// BasePar, then the nine rules.
bool LoadBasePara(QSqlDatabase db, QString *error = nullptr);

// The same on the data module's connection.
bool LoadStatRule(int index, const QString &itemName, QString *error = nullptr);
bool LoadBasePara(QString *error = nullptr);

} // namespace personnel
