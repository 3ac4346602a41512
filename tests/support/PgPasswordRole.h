#pragma once

#include "core/settings/ConnectionString.h"

#include <QString>
#include <functional>

namespace testsupport {

// A login role of its own on the test server (PGHOST) whose password the server really checks:
// the throwaway server trusts everyone, so one line for this role alone is put before the others in
// its pg_hba.conf (scram-sha-256 over TCP) and the configuration reloaded. Both are undone by the
// destructor, which takes out this role's lines alone (other tests may have put theirs meanwhile).
// Needs the server's superuser, as scripts/pg-throwaway.sh gives.
class PgPasswordRole {
public:
    PgPasswordRole();
    ~PgPasswordRole();
    PgPasswordRole(const PgPasswordRole &) = delete;
    PgPasswordRole &operator=(const PgPasswordRole &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    // The role's settings for the maintenance database, with the given password.
    core::DbConnectionInfo info(const QString &password) const;
    static QString rightPassword() { return QStringLiteral("Right-Pw-7319"); }

private:
    bool run(const QString &sql, QString *value = nullptr, const QString &bound = {});
    bool editHba(const std::function<QString(const QString &)> &change);

    QString m_connection;
    QString m_role;
    QString m_hbaFile;
    QString m_ourLines; // what this role put into pg_hba.conf
    QString m_error;
};

} // namespace testsupport
