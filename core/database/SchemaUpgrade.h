#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace core {

struct UpgradeReport {
    QStringList applied; // statements that ran
    QStringList failed;  // statements that failed (ignored: the database keeps what it has)
    bool committed = true;
};

// Brings a database made from an older base schema to the current one. Each later addition is
// probed ("select <column> from <table> where 1=0") and added when missing: DeviceGroup with its five
// groups, the user-id columns as varchar(20) with BasePara.databasever, FingerClient.deviceflag and
// timezone, the nine overtime caps, V_Record, Userinfo.admingroupid, V_UserClient and MemStat.
// Probes run first; the changes then run in one transaction, each statement behind a savepoint so
// that a failing one is skipped without undoing the others. A current database is left untouched.
// With Caller, the caller's open transaction holds it all: the upgrade neither begins nor commits
// one, and its probes run behind savepoints as well.
enum class UpgradeTransaction { Own, Caller };
UpgradeReport UpgradeDatabase(QSqlDatabase &db, UpgradeTransaction transaction = UpgradeTransaction::Own);

// Creates the statistics work table MemStat when it is missing. False when it cannot be created.
bool EnsureMemStatTable(QSqlDatabase &db);

} // namespace core
