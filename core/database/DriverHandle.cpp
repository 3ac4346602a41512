/*
 * Takes the C library connection out of a Qt SQL driver's handle variant. The variant's type name
 * must match before its stored pointer is read, so a closed connection or one of the other
 * database gives null instead of a wrong cast.
 */
#include "core/database/DriverHandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

namespace core {

namespace {

template <typename Handle> Handle *driverHandle(const QSqlDatabase &db, const char *name, const char *alias = nullptr)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid())
        return nullptr;
    // The PostgreSQL pointer may be registered under either type name.
    if (qstrcmp(handle.typeName(), name) != 0 && (!alias || qstrcmp(handle.typeName(), alias) != 0))
        return nullptr;
    return *static_cast<Handle *const *>(handle.constData());
}

} // namespace

sqlite3 *sqliteHandleOf(const QSqlDatabase &db)
{
    return driverHandle<sqlite3>(db, "sqlite3*");
}

PGconn *pgConnOf(const QSqlDatabase &db)
{
    return driverHandle<PGconn>(db, "PGconn*", "pg_conn*");
}

} // namespace core
