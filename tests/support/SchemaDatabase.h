#pragma once

#include "core/database/Dialect.h"
#include "core/settings/ConnectionString.h"
#include "support/PgTestDatabase.h"
#include "support/TempProgramFolder.h"

#include <QSqlDatabase>
#include <memory>
#include <ostream>
#include <string>

namespace testsupport {

// The two databases every database test runs on.
enum class Backend { Sqlite, Postgres };

std::string backendName(Backend b);
inline void PrintTo(Backend b, std::ostream *os) { *os << backendName(b); }
// For INSTANTIATE_TEST_SUITE_P(..., ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendParamName).
std::string BackendParamName(const ::testing::TestParamInfo<Backend> &info);

// A database of either kind with the current schema made from the shipped creation scripts, in a
// temporary program folder (SQLite: "DB/Palvenora.db" there) or a throwaway PostgreSQL database.
// The connection is core::openDatabase's, so WAL and the other connection settings apply.
//
//   class MyTest : public ::testing::TestWithParam<testsupport::Backend> {};
//   TEST_P(MyTest, X) {
//       PALVENORA_REQUIRE_BACKEND(GetParam());
//       testsupport::SchemaDatabase s(GetParam());
//       ASSERT_TRUE(s.ok()) << s.error().toStdString();
//       QSqlDatabase db = s.db();
//   }
class SchemaDatabase {
public:
    // withSchema false: an empty database (SQLite: no file; PostgreSQL: no tables) and no connection.
    explicit SchemaDatabase(Backend backend, bool withSchema = true);
    ~SchemaDatabase();
    SchemaDatabase(const SchemaDatabase &) = delete;
    SchemaDatabase &operator=(const SchemaDatabase &) = delete;

    bool ok() const { return m_ok; }
    const QString &error() const { return m_error; }
    Backend backend() const { return m_backend; }
    core::Dialect dialect() const;
    core::DbConnectionInfo info() const;
    QString connectionString() const { return core::toConnectionString(info()); }
    QSqlDatabase db() const;
    const QString &connectionName() const { return m_connection; }
    TempProgramFolder &folder() { return m_folder; }

private:
    Backend m_backend;
    TempProgramFolder m_folder;
    std::unique_ptr<PgTestDatabase> m_pg;
    QString m_connection;
    bool m_ok = false;
    QString m_error;
};

// A database of the backend made in a fixture's constructor, before the test can skip: none for
// PostgreSQL when no server is given (PALVENORA_REQUIRE_BACKEND then skips the test).
std::unique_ptr<SchemaDatabase> schemaDatabaseIfGiven(Backend backend);

} // namespace testsupport

#define PALVENORA_REQUIRE_BACKEND(backend)                                                           \
    do {                                                                                             \
        if ((backend) == testsupport::Backend::Postgres)                                             \
            PALVENORA_REQUIRE_POSTGRES();                                                            \
    } while (0)
