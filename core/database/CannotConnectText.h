#pragma once

#include "core/database/ConnectFailure.h"
#include "core/database/DbConnection.h"

#include <QString>
#include <QStringList>

namespace core {

// The operator's message for a database that cannot be opened, in the chosen language: what
// happened ([Resource] LinkDBError, or LinkDBErrorKept when the database is there and may hold
// data), which database (LinkDBErrorWhere, when the string can be read), and why
// (connectFailureText; the driver's own words, password masked, only when the cause is none the
// program knows). The start-up, the database page and the setup wizard all say it so.
QString cannotConnectText(const QString &dbConnStr, ConnectFailure failure, const QStringList &causePaths,
                          const QString &driverWords);

// The same for what openDatabase returned for `info`.
QString cannotConnectText(const DbConnectionInfo &info, const DbOpenResult &result);

} // namespace core
