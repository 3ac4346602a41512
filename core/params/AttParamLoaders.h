#pragma once

#include "core/params/AttParams.h"

#include <QSqlDatabase>
#include <QString>

// Loading BasePar, StatRules and StatusList from their tables. A missing row is created, so a new
// database ends up with one parameter row, nine item rows and sixteen status rows. A database
// error ends the loader with false and the error text; what was read before stays.
namespace core {

// Status rows 0-15 into StatusList; a missing row n is created as "In" (0), "Out" (1) or n.
bool LoadStatusTable(QSqlDatabase db, QString *error = nullptr);
// The Statitems row of the item (created with only its name when missing) into StatRules[index].
bool LoadStatRule(QSqlDatabase db, int index, const QString &itemName, QString *error = nullptr);
// The BasePara row (created with the language's company name when the table is empty) into
// BasePar, then the nine rules.
bool LoadBasePara(QSqlDatabase db, QString *error = nullptr);

// The same on the data module's connection.
bool LoadStatusTable(QString *error = nullptr);
bool LoadStatRule(int index, const QString &itemName, QString *error = nullptr);
bool LoadBasePara(QString *error = nullptr);

} // namespace core
