/*
 * Brings an older database up to the current schema. UpgradeDatabase first probes each feature
 * with a query that returns no rows. Only if something is missing does it run the needed
 * statements through StepRunner, which puts each one behind a savepoint so that a failure is
 * recorded and the later steps still run. Applied and failed statements are collected in the
 * UpgradeReport. With UpgradeTransaction::Own the function opens and commits its own transaction;
 * otherwise it works inside the caller's.
 */
#include "core/database/SchemaUpgrade.h"

#include "core/database/Dialect.h"
#include "core/database/SchemaText.h"
#include "core/database/SqlScript.h"

#include <QSqlError>
#include <QSqlQuery>

namespace core {

namespace {

// Every probe uses "where 1=0", so it returns no rows: success means only that the table or column
// exists.
bool probeStatement(QSqlDatabase &db, const QString &sql, UpgradeTransaction transaction)
{
    if (transaction == UpgradeTransaction::Own)
        return QSqlQuery(db).exec(sql);
    // Inside the caller's transaction a failed statement must not end it (PostgreSQL).
    return execBehindSavepoint(db, sql);
}

// Runs statements inside the upgrade's transaction, each behind a savepoint.
class StepRunner {
public:
    StepRunner(QSqlDatabase &db, UpgradeReport &report) : m_q(db), m_report(report) {}

    // An empty statement counts as success and never reaches the database. The single savepoint
    // name is released before the next step, so steps never nest.
    bool run(const QString &sql)
    {
        if (sql.isEmpty())
            return true;
        m_q.exec(QStringLiteral("SAVEPOINT upgrade_step"));
        const bool ok = m_q.exec(sql);
        if (ok) {
            m_q.exec(QStringLiteral("RELEASE SAVEPOINT upgrade_step"));
            m_report.applied << sql;
        } else {
            m_report.failed << sql + QStringLiteral(" -- ") + m_q.lastError().text();
            // Rolling back to the savepoint undoes only this statement and, on PostgreSQL, lets
            // the transaction accept further statements. The release then drops the savepoint.
            m_q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT upgrade_step"));
            m_q.exec(QStringLiteral("RELEASE SAVEPOINT upgrade_step"));
        }
        return ok;
    }
    bool runAll(const QStringList &statements)
    {
        bool all = true;
        // The order `run(s) && all` runs every statement even after a failure; `all && run(s)`
        // would skip the rest.
        for (const QString &s : statements)
            all = run(s) && all;
        return all;
    }

private:
    QSqlQuery m_q;
    UpgradeReport &m_report;
};

// The tables whose user-id column became varchar(20), and that column.
const char *const kUserIdColumns[][2] = {
    {"checkinout", "userid"}, {"checklog", "userid"},  {"userautoclass", "userid"}, {"userfinger", "userid"},
    {"userinfo", "userid"},   {"userleave", "userid"}, {"userpower", "userid"},     {"usershift", "userid"},
    {"usertempshift", "userid"}, {"z_memabnor", "uid"}, {"z_memrecord", "uid"},     {"z_memuclass", "uid"}};

} // namespace

UpgradeReport UpgradeDatabase(QSqlDatabase &db, UpgradeTransaction transaction)
{
    const auto probe = [transaction](QSqlDatabase &on, const QString &sql) {
        return probeStatement(on, sql, transaction);
    };
    UpgradeReport report;
    const Dialect d = Dialect::of(db);

    // Probes first, outside the transaction: in PostgreSQL a failed statement would end it.
    const bool needDeviceGroup = !probe(db, QStringLiteral("Select * from DeviceGroup where 1=0"));
    const bool needUserIdConversion = !probe(db, QStringLiteral("Select databasever from basepara where 1=0"));
    const bool needDeviceFlag = !probe(db, QStringLiteral("Select deviceflag from fingerclient where 1=0"));
    const bool needTimezone = !probe(db, QStringLiteral("Select timezone from fingerclient where 1=0"));
    const bool needCaps = !probe(db, QStringLiteral("Select gw_leave1 from basepara where 1=0"));
    bool needVRecord = !probe(db, QStringLiteral("select deviceflag from v_record where 1=0"));
    const bool needAdminGroup = !probe(db, QStringLiteral("Select admingroupid from userinfo where 1=0"));
    bool needVUserClient = !probe(db, QStringLiteral("select admingroupid from V_userclient where 1=0"));
    const bool needMemStat = !probe(db, QStringLiteral("select Lsh from MemStat where 1=0"));

    // PostgreSQL cannot change the type of a column that a view reads: the two views go first and
    // are made again afterwards.
    const bool dropViewsForTypes = needUserIdConversion && d.isPostgres();
    // Forcing both flags makes the dropped views be created again after the type changes, even
    // when their probes passed.
    if (dropViewsForTypes)
        needVRecord = needVUserClient = true;

    // When every probe passes, an empty report returns without a transaction being opened.
    if (!(needDeviceGroup || needUserIdConversion || needDeviceFlag || needTimezone || needCaps || needVRecord
          || needAdminGroup || needVUserClient || needMemStat))
        return report;

    // inTransaction stays false both for a caller's transaction and when beginning one fails; only
    // then is the commit below skipped.
    const bool inTransaction = transaction == UpgradeTransaction::Own && db.transaction();
    StepRunner r(db, report);

    // The five seed groups and the floorid shift (for example 0 to 1) run only if the table was
    // just created.
    if (needDeviceGroup && r.run(SchemaText::createDeviceGroup(d))) {
        for (int i = 1; i <= 5; ++i)
            r.run(QStringLiteral("insert into DeviceGroup(devicegroupname) values('DeviceGroup%1')").arg(i));
        r.run(QStringLiteral("update fingerclient set floorid=floorid+1"));
    }

    if (needUserIdConversion) {
        if (dropViewsForTypes) {
            r.run(d.dropViewIfExists(QStringLiteral("V_Record")));
            r.run(d.dropViewIfExists(QStringLiteral("V_UserClient")));
        }
        r.run(d.alterColumnType(QStringLiteral("fingerclient"), QStringLiteral("ipaddress"), QStringLiteral("varchar(255)")));
        for (const auto &tc : kUserIdColumns) {
            const QString table = QString::fromLatin1(tc[0]), column = QString::fromLatin1(tc[1]);
            // On PostgreSQL, NOT NULL is set again only after that column's type change succeeded.
            if (r.run(d.alterColumnType(table, column, QStringLiteral("varchar(20)"))) && d.isPostgres())
                r.run(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET NOT NULL").arg(table, column));
        }
        // databasever is also the probe marker for this conversion, so once the column exists
        // later upgrades skip the whole block.
        if (r.runAll(d.addColumns(QStringLiteral("basepara"), {QStringLiteral("databasever integer DEFAULT 1")})))
            r.run(QStringLiteral("update basepara set databasever=1"));
    }

    if (needDeviceFlag
        && r.runAll(d.addColumns(QStringLiteral("fingerclient"), {QStringLiteral("deviceflag integer DEFAULT 2")})))
        r.run(QStringLiteral("update fingerclient set deviceflag=2"));

    if (needTimezone)
        r.runAll(d.addColumns(QStringLiteral("fingerclient"), {QStringLiteral("timezone varchar(255)")}));

    // Nine columns are added: gw_leave1 to 3, gr_leave1 to 3 and gh_leave1 to 3.
    if (needCaps) {
        QStringList caps;
        for (const char *level : {"gw", "gr", "gh"})
            for (int i = 1; i <= 3; ++i)
                caps << QStringLiteral("%1_leave%2 double precision DEFAULT 0").arg(QLatin1String(level)).arg(i);
        // The other six caps take the default 0 (level not used).
        if (r.runAll(d.addColumns(QStringLiteral("basepara"), caps)))
            r.run(QStringLiteral("update basepara set gw_leave1=24,gr_leave2=24,gh_leave3=24"));
    }

    // The view is dropped first because the CREATE VIEW text fails when a view of that name
    // exists.
    if (needVRecord) {
        r.run(d.dropViewIfExists(QStringLiteral("V_Record")));
        r.run(SchemaText::vRecord());
    }

    if (needAdminGroup
        && r.runAll(d.addColumns(QStringLiteral("userinfo"), {QStringLiteral("admingroupid integer DEFAULT 0")}))) {
        // Rows with mgflag 1 get 0, rows with mgflag 3 get 1, and all others keep the default 0.
        r.run(QStringLiteral("update userinfo set admingroupid=0 where mgflag=1"));
        r.run(QStringLiteral("update userinfo set admingroupid=1 where mgflag=3"));
    }

    if (needVUserClient) {
        r.run(d.dropViewIfExists(QStringLiteral("V_UserClient")));
        r.run(SchemaText::vUserClient());
    }

    if (needMemStat)
        r.run(SchemaText::createMemStat(d));

    // On a failed commit every step is rolled back, although report.applied still lists the
    // statements that ran.
    if (inTransaction && !db.commit()) {
        report.committed = false;
        report.failed << QStringLiteral("COMMIT -- ") + db.lastError().text();
        db.rollback();
    }
    return report;
}

// Returns true when MemStat exists or was just created. The probe runs as a bare statement, as
// under UpgradeTransaction::Own.
bool EnsureMemStatTable(QSqlDatabase &db)
{
    if (probeStatement(db, QStringLiteral("select Lsh from MemStat where 1=0"), UpgradeTransaction::Own))
        return true;
    QSqlQuery q(db);
    return q.exec(SchemaText::createMemStat(Dialect::of(db)));
}

} // namespace core
