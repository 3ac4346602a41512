#pragma once

#include "core/settings/ConnectionString.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace core {

// What checking the server database asks of the operator; the forms answer through message boxes,
// tests through fakes. An empty hook counts as "no".
struct ServerDbPrompts {
    // The server cannot be reached: [Resource] "LinkDBError2", picture 3.
    std::function<void()> cannotReachServer;
    // The database does not exist: [Resource] "LinkDBError3"; true when the operator confirms.
    std::function<bool()> confirmCreate;
};

struct ServerDbResult {
    bool ok = false;
    QString databaseName; // the name as the server spells it (found without regard to case)
    QString error;        // technical reason, for the log; never the password
    QString said;         // what the operator is told, where there is more to say than the failure
};

// Checks that the PostgreSQL database of the settings exists on its server and, when the operator
// agrees, creates it and fills it from the creation script "sql/createdb.sql" (in one transaction; a
// database whose filling fails is dropped again). The name must be letters, digits and "_" (up to 63,
// not starting with a digit). Uses a connection of its own; the data module reconnects afterwards.
ServerDbResult OpenServerDatabase(const DbConnectionInfo &wanted, const ServerDbPrompts &prompts);

// The databases on the server of `server` (its host, port, user and password), templates left out,
// sorted; nullopt with the reason in `error` when the server cannot be reached or asked.
std::optional<QStringList> ListServerDatabases(const DbConnectionInfo &server, QString *error);

} // namespace core
