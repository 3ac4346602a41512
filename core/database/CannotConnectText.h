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
//
// Where the SQLite file is not there yet (and not because it went: FileMissing, FolderMissing), the
// first line says that the database cannot be made there (LinkDBCannotMake): nothing was kept.
enum class CannotConnectLead {
    Start,         // the start and the database page: LinkDBError / LinkDBErrorKept
    ChooseAgain,   // the setup wizard's choice: "the database does not match; choose again" (Msg223)
    NoDatabaseYet, // no database was ever chosen and the default one is not there (LinkDBNoneYet)
};
QString cannotConnectText(const QString &dbConnStr, ConnectFailure failure, const QStringList &causePaths,
                          const QString &driverWords, CannotConnectLead lead = CannotConnectLead::Start);

// A text whose three %s are the way to the database page, as the main window captions it in the
// chosen language: the ribbon's tab, its button and the page's Apply.
QString withDatabasePageWay(const QString &pattern);

// The same for what openDatabase returned for `info`.
QString cannotConnectText(const DbConnectionInfo &info, const DbOpenResult &result,
                          CannotConnectLead lead = CannotConnectLead::Start);

} // namespace core
