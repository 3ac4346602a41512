// The records tab with 1,000,000 punches of 1,000 people over a year, on SQLite and (with PGHOST)
// PostgreSQL: the time until a whole-company query shows its first rows (goal well under 1 s), a jump
// to the last row (goal under 100 ms) and to the middle, 200-row pages after persons 2, 500 and 999
// (goal under 100 ms each), scrolling 10,000 rows, export rows per second beside a plain SQLite C
// API loop writing the same CSV from one SELECT (goal: ratio at least 0.5) and the peak memory (goal
// under 100 MB). Then jumps across the whole grid (goal under 300 ms each) with the pages scrolled up
// and down from each (goal under 100 ms each), and one month exported to a workbook beside a Python
// script writing the same cells from the same SELECT with xlsxwriter (goal: at most 1.5 times its
// time; skipped with a note where /usr/bin/python3 has no xlsxwriter). Run by hand:
// build/bench/bench_records. Prints every figure.

#include "attendance/records/RecordExportFile.h"
#include "attendance/records/RecordGridModel.h"
#include "attendance/records/RecordPageReader.h"
#include "support/SchemaDatabase.h"

#include "platform/spreadsheet/SheetReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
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

// A scrollbar jump to `row`, then `pages` 200-row pages scrolled up and as many down from it, as
// the grid asks for them: the jump's time and the slowest page each way.
struct JumpFigures {
    qint64 jump = 0, up = 0, down = 0;
};

JumpFigures jumpAndScroll(const RecordGridModel &model, int row, int pages)
{
    QElapsedTimer t;
    t.start();
    JumpFigures f;
    model.data(model.index(row, 0), Qt::DisplayRole);
    f.jump = t.elapsed();
    for (int k = 1; k <= pages; ++k) {
        t.restart();
        model.data(model.index(std::max(0, row - k * RecordGridModel::kPageSize), 0), Qt::DisplayRole);
        f.up = std::max(f.up, t.elapsed());
        t.restart();
        model.data(model.index(std::min(model.rowCount() - 1, row + k * RecordGridModel::kPageSize), 0),
                   Qt::DisplayRole);
        f.down = std::max(f.down, t.elapsed());
    }
    return f;
}

void printJumps(QSqlDatabase db, const RecordQuery &query)
{
    RecordGridModel model;
    model.setQuery(db, query);
    const int rows = model.rowCount();
    qint64 worstJump = 0, worstPage = 0;
    QString figures;
    for (int row : {250000, rows / 2, 750000, rows - 30000, rows - 100000, 100, rows - 1}) {
        const JumpFigures f = jumpAndScroll(model, std::clamp(row, 0, rows - 1), 10);
        figures += QStringLiteral("%1row %2: %3 ms, up %4, down %5")
                       .arg(figures.isEmpty() ? "" : "; ")
                       .arg(row)
                       .arg(f.jump)
                       .arg(f.up)
                       .arg(f.down);
        worstJump = std::max(worstJump, f.jump);
        worstPage = std::max({worstPage, f.up, f.down});
    }
    std::printf("  jumps, then the slowest of 10 pages up and of 10 down (ms): %s\n", qPrintable(figures));
    std::printf("  slowest jump %lld ms (goal under 300 ms), slowest page %lld ms (goal under 100 ms)\n", worstJump,
                worstPage);
}

const char *kPeerPython = "/usr/bin/python3";

// The best of two runs of the peer on the month's SELECT in the workbook's order; 0 with a note.
double peerWorkbookSeconds(const QString &databaseFile, const RecordQuery &query, const QString &out, int &rows,
                           QString &note)
{
    if (QProcess::execute(QString::fromLatin1(kPeerPython), {QStringLiteral("-c"), QStringLiteral("import xlsxwriter")})
        != 0) {
        note = QStringLiteral("skipped, %1 has no xlsxwriter (apt-get install python3-xlsxwriter)").arg(kPeerPython);
        return 0;
    }
    const QString sql = QStringLiteral("SELECT Userid, CheckTime, Sensorid, StatusChar FROM V_Record WHERE ")
        + query.where + QStringLiteral(" ORDER BY COALESCE(usercode, ''), ")
        + recordOrderBy(core::Dialect(core::Dialect::Kind::Sqlite));
    QJsonArray values;
    for (const QVariant &v : query.values)
        values.append(QJsonValue::fromVariant(v));
    static const QRegularExpression said(QStringLiteral("rows=(\\d+) seconds=([0-9.]+)"));
    double best = 0;
    for (int run = 0; run < 2; ++run) {
        QProcess peer;
        peer.start(QString::fromLatin1(kPeerPython),
                   {QStringLiteral(PALVENORA_BENCH_PEERS_DIR "/record_xlsx_peer.py"), databaseFile, sql,
                    QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)), out});
        peer.waitForFinished(600000);
        const auto m = said.match(QString::fromUtf8(peer.readAllStandardOutput()));
        if (peer.exitCode() != 0 || !m.hasMatch()) {
            note = QStringLiteral("the peer failed: ") + QString::fromUtf8(peer.readAllStandardError());
            return 0;
        }
        rows = m.captured(1).toInt();
        const double seconds = m.captured(2).toDouble();
        best = best > 0 ? std::min(best, seconds) : seconds;
    }
    return best;
}

QString sameCells(const QString &a, const QString &b)
{
    platform::spreadsheet::SheetLimits limits;
    limits.maxRows = 10000000;
    limits.maxCells = 100000000;
    limits.maxInflatedBytes = qint64(4) * 1024 * 1024 * 1024;
    QString error;
    const auto ours = platform::spreadsheet::readFirstSheet(a, error, limits);
    const auto theirs = platform::spreadsheet::readFirstSheet(b, error, limits);
    if (!ours || !theirs)
        return QStringLiteral("not read: ") + error;
    return *ours == *theirs ? QStringLiteral("same cells") : QStringLiteral("CELLS DIFFER");
}

// One month of the whole company to a workbook (fields id, time, terminal number, status), the best
// of two runs, beside the peer on SQLite.
void printMonthWorkbook(QSqlDatabase db, Backend backend, const QString &sqliteFile)
{
    const auto month =
        buildRecordQuery({QString(), {0, 1, 2}, RecordKindAll, QString(), QDate(2025, 3, 1), QDate(2025, 3, 31)});
    QTemporaryDir dir;
    ExportSettings settings;
    settings.formatIndex = ExportWorkbook;
    double ours = 0;
    ExportOutcome outcome;
    for (int run = 0; run < 2; ++run) {
        QElapsedTimer t;
        t.start();
        outcome = ExportRecordsToFile(db, *month, settings, {}, dir.filePath("month.xlsx"), {});
        const double seconds = t.elapsed() / 1000.0;
        ours = ours > 0 ? std::min(ours, seconds) : seconds;
    }
    std::printf("  one month to a workbook: %d rows in %.3f s%s\n", outcome.rows, ours,
                outcome.error.isEmpty() ? "" : qPrintable(QStringLiteral(" (failed: %1)").arg(outcome.error)));
    if (backend != Backend::Sqlite)
        return;
    int peerRows = 0;
    QString note;
    const double peer = peerWorkbookSeconds(sqliteFile, *month, dir.filePath("peer.xlsx"), peerRows, note);
    if (peer <= 0) {
        std::printf("  peer (python3-xlsxwriter): %s\n", qPrintable(note));
        return;
    }
    std::printf("  peer (python3-xlsxwriter, the same SELECT and cells): %d rows in %.3f s (%s); ours / peer = %.2f "
                "(goal at most 1.5)\n",
                peerRows, peer, qPrintable(sameCells(dir.filePath("month.xlsx"), dir.filePath("peer.xlsx"))),
                ours / peer);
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
        const double plain = plainSqliteCsv(schema.info().sqliteFilePath(), *query, dir.filePath("plain.csv"));
        std::printf("SQLite C API loop, one SELECT to the same CSV: %.0f rows/s (%s); export / loop = %.2f "
                    "(goal at least 0.5)\n",
                    plain, sameFile(dir.filePath("r.csv"), dir.filePath("plain.csv")) ? "same bytes" : "FILES DIFFER",
                    plain > 0 ? rate / plain : 0.0);
    }
    printJumps(schema.db(), *query);
    printMonthWorkbook(schema.db(), backend, schema.info().sqliteFilePath());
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
