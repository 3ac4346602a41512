// The records tab with 1,000,000 punches of 1,000 people over a year, on SQLite and (with PGHOST)
// PostgreSQL: the time until a whole-company query shows its first rows (goal well under 1 s), a jump
// to the last row, scrolling 10,000 rows, export rows per second and the peak memory (goal under
// 100 MB). Run by hand: build/bench/bench_records. Prints every figure.

#include "attendance/records/RecordExportFile.h"
#include "attendance/records/RecordGridModel.h"
#include "support/SchemaDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace attendance;
using testsupport::Backend;

namespace {

constexpr int People = 1000;
constexpr int PerPerson = 1000;

bool fill(QSqlDatabase db, Backend backend)
{
    QSqlQuery q(db);
    if (!q.exec("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (2, 'Plant', 1)"))
        return false;
    const QString people = backend == Backend::Sqlite
        ? "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
          "INSERT INTO Userinfo (Userid, Name, Deptid) SELECT CAST(i AS TEXT), 'P' || i, 1 + i % 2 FROM n"
        : "INSERT INTO Userinfo (Userid, Name, Deptid) SELECT i::text, 'P' || i, 1 + i % 2 FROM generate_series(1, %1) i";
    const QString punches = backend == Backend::Sqlite
        ? "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
          "INSERT INTO Checkinout (Userid, Checktime, Sensorid) SELECT CAST(1 + i % %2 AS TEXT), "
          "datetime('2025-01-01', '+' || (i / %2 * 31500) || ' seconds'), 1 FROM n"
        : "INSERT INTO Checkinout (Userid, Checktime, Sensorid) SELECT (1 + i % %2)::text, "
          "to_char(timestamp '2025-01-01' + (i / %2 * 31500) * interval '1 second', 'YYYY-MM-DD HH24:MI:SS'), 1 "
          "FROM generate_series(0, %1 - 1) i";
    if (!q.exec(people.arg(People)) || !q.exec(punches.arg(People * PerPerson).arg(People))) {
        std::fprintf(stderr, "fill: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return q.exec(backend == Backend::Sqlite ? "ANALYZE" : "ANALYZE Checkinout");
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void run(Backend backend)
{
    testsupport::SchemaDatabase schema(backend);
    if (!schema.ok() || !fill(schema.db(), backend)) {
        std::printf("%s: no database\n", testsupport::backendName(backend).c_str());
        return;
    }
    const auto query = buildRecordQuery({QString(), {0, 1, 2}, RecordKindAll, QString(), QDate(2025, 1, 1), QDate(2025, 12, 31)});
    RecordGridModel model;
    QElapsedTimer t;
    t.start();
    model.setQuery(schema.db(), *query);
    model.data(model.index(0, 0), Qt::DisplayRole);
    const qint64 first = t.elapsed();
    t.restart();
    model.data(model.index(model.rowCount() - 1, 0), Qt::DisplayRole);
    const qint64 last = t.elapsed();
    t.restart();
    for (int r = 0; r < 10000; ++r)
        model.data(model.index(r, 3), Qt::DisplayRole);
    const qint64 scroll = t.elapsed();

    QTemporaryDir dir;
    ExportSettings settings;
    settings.formatIndex = ExportCsv;
    t.restart();
    const ExportOutcome outcome = ExportRecordsToFile(schema.db(), *query, settings, {}, dir.filePath("r.csv"), {});
    const double seconds = t.elapsed() / 1000.0;
    std::printf("%s: %d rows; first rows %lld ms; last row %lld ms; 10,000 rows scrolled %lld ms; "
                "export %d rows at %.0f rows/s%s; peak memory %ld MB\n",
                testsupport::backendName(backend).c_str(), model.rowCount(), first, last, scroll, outcome.rows,
                seconds > 0 ? outcome.rows / seconds : 0.0, outcome.error.isEmpty() ? "" : " (failed)", peakMegabytes());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    run(Backend::Sqlite);
    if (!qEnvironmentVariableIsEmpty("PGHOST"))
        run(Backend::Postgres);
    return 0;
}
