// The records tab with 1,000,000 punches of 1,000 people over a year, on SQLite and (with PGHOST)
// PostgreSQL: the time until a whole-company query shows its first rows (goal well under 1 s), a jump
// to the last row (goal under 100 ms) and to the middle (no goal), 200-row pages after persons 2, 500
// and 999 (goal under 100 ms each), scrolling 10,000 rows, export rows per second beside a plain
// SQLite C API loop writing the same CSV from one SELECT (goal: ratio at least 0.5) and the peak
// memory (goal under 100 MB). Run by hand: build/bench/bench_records. Prints every figure.

#include "attendance/records/RecordExportFile.h"
#include "attendance/records/RecordGridModel.h"
#include "attendance/records/RecordPageReader.h"
#include "support/SchemaDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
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

// The same rows and CSV bytes as the export with default settings (id, time, terminal, status), from
// one SELECT through the SQLite C API, written in 64 KiB blocks. Rows per second, 0 on an error.
double plainSqliteCsv(const QString &databaseFile, const RecordQuery &query, const QString &csvFile)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 0;
    const QByteArray sql = ("SELECT Userid, CheckTime, Sensorid, StatusChar FROM V_Record WHERE " + query.where
                            + " ORDER BY " + recordOrderBy(core::Dialect(core::Dialect::Kind::Sqlite))).toUtf8();
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &select, nullptr);
    std::vector<QByteArray> values; // kept alive while bound
    for (int i = 0; i < query.values.size(); ++i) {
        const QVariant &v = query.values.at(i);
        if (v.typeId() == QMetaType::QString) {
            values.push_back(v.toString().toUtf8());
            sqlite3_bind_text(select, i + 1, values.back().constData(), int(values.back().size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_int64(select, i + 1, v.toLongLong());
        }
    }
    FILE *out = std::fopen(csvFile.toLocal8Bit().constData(), "wb");
    std::setvbuf(out, nullptr, _IOFBF, 1 << 16);
    std::fputs("\r\n", out); // the header line of no item texts
    long rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (int c = 0; c < 4; ++c) {
            if (c > 0)
                std::fputc(',', out);
            const unsigned char *text = sqlite3_column_text(select, c);
            if (text)
                std::fputs(reinterpret_cast<const char *>(text), out);
        }
        std::fputs("\r\n", out);
        ++rows;
    }
    std::fclose(out);
    sqlite3_finalize(select);
    sqlite3_close(db);
    const double seconds = t.elapsed() / 1000.0;
    return seconds > 0 ? rows / seconds : 0.0;
}

bool sameFile(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    return fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly) && fa.readAll() == fb.readAll();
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
    model.data(model.index(model.rowCount() / 2, 0), Qt::DisplayRole);
    const qint64 middle = t.elapsed();
    // The grid's 200-row page after a person's last punch, as scrolling reaches it.
    RecordPageReader reader(schema.db(), *query);
    std::vector<RecordRow> rows;
    QString deepPages;
    for (int person : {2, 500, 999}) {
        t.restart();
        reader.readAfter(RecordKey{QString::number(person), QStringLiteral("9999"), 0}, 200, rows);
        deepPages += QStringLiteral("%1after person %2 %3 ms").arg(deepPages.isEmpty() ? "" : ", ").arg(person).arg(t.elapsed());
    }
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
    const double rate = seconds > 0 ? outcome.rows / seconds : 0.0;
    std::printf("%s: %d rows; first rows %lld ms; last row %lld ms (goal under 100 ms); middle row %lld ms; "
                "200-row pages %s (goal under 100 ms); 10,000 rows scrolled %lld ms; "
                "export %d rows at %.0f rows/s%s; peak memory %ld MB\n",
                testsupport::backendName(backend).c_str(), model.rowCount(), first, last, middle,
                qPrintable(deepPages), scroll, outcome.rows, rate, outcome.error.isEmpty() ? "" : " (failed)",
                peakMegabytes());
    if (backend == Backend::Sqlite) {
        const double plain = plainSqliteCsv(schema.db().databaseName(), *query, dir.filePath("plain.csv"));
        std::printf("SQLite C API loop, one SELECT to the same CSV: %.0f rows/s (%s); export / loop = %.2f "
                    "(goal at least 0.5)\n",
                    plain, sameFile(dir.filePath("r.csv"), dir.filePath("plain.csv")) ? "same bytes" : "FILES DIFFER",
                    plain > 0 ? rate / plain : 0.0);
    }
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
