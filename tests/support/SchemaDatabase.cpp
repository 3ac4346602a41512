/*
 * Builds a test database on SQLite or PostgreSQL and gives out its connection. For PostgreSQL, a
 * PgTestDatabase supplies the server database, and the schema is first created over a separate
 * connection that is then closed. For either backend, core::openDatabase then opens the object's
 * uniquely named connection from info(). The destructor closes that connection by name.
 */
#include "support/SchemaDatabase.h"

#include "core/database/DbConnection.h"

#include <QUuid>

namespace testsupport {

std::string backendName(Backend b)
{
    return b == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

std::string BackendParamName(const ::testing::TestParamInfo<Backend> &info)
{
    return backendName(info.param);
}

// Returns null only for PostgreSQL without a configured server. A fixture constructor can
// therefore build it before PALVENORA_REQUIRE_BACKEND skips the test, while SQLite is always made.
std::unique_ptr<SchemaDatabase> schemaDatabaseIfGiven(Backend backend)
{
    if (backend == Backend::Postgres && !PgTestDatabase::serverGiven())
        return nullptr;
    return std::make_unique<SchemaDatabase>(backend);
}

SchemaDatabase::SchemaDatabase(Backend backend, bool withSchema)
    : m_backend(backend), m_connection(QStringLiteral("schema-test-") + QUuid::createUuid().toString(QUuid::Id128))
{
    if (backend == Backend::Postgres) {
        m_pg = std::make_unique<PgTestDatabase>();
        if (!m_pg->ok()) {
            m_error = m_pg->error();
            return;
        }
        if (withSchema) {
            const QString fill = m_connection + QStringLiteral("-fill");
            {
                QSqlDatabase db = m_pg->open(fill);
                if (!core::createSchema(db, &m_error))
                    return;
            }
            core::closeDatabase(fill);
        }
    }
    // An empty database skips openDatabase entirely, so db() then returns a connection name that
    // was never registered.
    if (!withSchema) {
        m_ok = true;
        return;
    }
    const core::DbOpenResult r = core::openDatabase(info(), m_connection);
    m_ok = r.ok;
    m_error = r.error;
}

SchemaDatabase::~SchemaDatabase()
{
    core::closeDatabase(m_connection);
}

core::Dialect SchemaDatabase::dialect() const
{
    return core::Dialect(m_backend == Backend::Sqlite ? core::Dialect::Kind::Sqlite : core::Dialect::Kind::Postgres);
}

core::DbConnectionInfo SchemaDatabase::info() const
{
    if (m_backend == Backend::Postgres)
        return m_pg ? m_pg->info() : core::DbConnectionInfo{};
    core::DbConnectionInfo i;
    i.database = m_folder.path() + QStringLiteral("DB/Palvenora.db");
    return i;
}

QSqlDatabase SchemaDatabase::db() const
{
    return QSqlDatabase::database(m_connection, false);
}

} // namespace testsupport
