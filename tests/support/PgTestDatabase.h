#pragma once

#include "core/settings/ConnectionString.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace testsupport {

// A PostgreSQL database of its own for one test, on the server that PGHOST/PGPORT (and PGUSER,
// PGPASSWORD) name: created with a random name, dropped (with its connections) afterwards.
//
//   TEST(Thing, WorksOnPostgres) {
//       PALVENORA_REQUIRE_POSTGRES();             // skips without PGHOST; fails under CI=true
//       testsupport::PgTestDatabase pg;
//       ASSERT_TRUE(pg.ok()) << pg.error().toStdString();
//       QSqlDatabase db = pg.open("conn");          // or core::openDatabase(pg.info(), ...)
//   }
class PgTestDatabase {
public:
    PgTestDatabase();
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase &) = delete;
    PgTestDatabase &operator=(const PgTestDatabase &) = delete;

    // PGHOST is set.
    static bool serverGiven();
    // CI=true: a test that needs the server fails instead of skipping.
    static bool underCi();
    // The server's settings with the given database (the maintenance database "postgres" by default).
    static core::DbConnectionInfo serverInfo(const QString &database = QStringLiteral("postgres"));

    bool ok() const { return m_ok; }
    const QString &error() const { return m_error; }
    const QString &name() const { return m_name; }
    core::DbConnectionInfo info() const { return serverInfo(m_name); }

    // A plain QPSQL connection to the database under connectionName, closed by the destructor.
    QSqlDatabase open(const QString &connectionName);

private:
    QString m_name;
    bool m_ok = false;
    QString m_error;
    QStringList m_connections;
};

// A QPSQL connection to `info`'s server and database added under `connectionName`, not yet open.
QSqlDatabase addPgConnection(const QString &connectionName, const core::DbConnectionInfo &info);

// Another workstation's connection to `info`'s database: over TCP on 127.0.0.1, as the program
// `applicationName`, added under `connectionName` (the caller closes it). Not open when it failed.
QSqlDatabase openOtherWorkstation(const QString &connectionName, const core::DbConnectionInfo &info,
                                  const QString &applicationName);

} // namespace testsupport

// Skips the test without a server, or fails it under CI=true.
#define PALVENORA_REQUIRE_POSTGRES()                                                                 \
    do {                                                                                             \
        if (!testsupport::PgTestDatabase::serverGiven()) {                                           \
            if (testsupport::PgTestDatabase::underCi())                                              \
                FAIL() << "PGHOST is not set, but CI=true requires the PostgreSQL tests to run";     \
            GTEST_SKIP() << "PGHOST is not set: no PostgreSQL server for this test";                 \
        }                                                                                            \
    } while (0)
