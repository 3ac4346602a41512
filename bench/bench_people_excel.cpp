// The personnel sheet on SQLite with 10,000 people, each with two terminal rights and three custom
// fields: the export must stay under 3 s and the import of that file (overwriting everyone) under
// 10 s. Run by hand: build/bench/bench_people_excel.

#include "personnel/excel/PeopleImport.h"
#include "personnel/excel/PeopleWorkbook.h"
#include "support/SchemaDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Also the count the import must report as imported, or the run is skipped.
constexpr int People = 10000;

// Writes every row in one transaction; the first failed insert returns false without committing.
bool fill(QSqlDatabase db)
{
    if (!db.transaction())
        return false;
    QSqlQuery q(db), person(db), right(db);
    // Five terminals, numbers 1 to 5, so that every right written below names an existing
    // terminal.
    for (int c = 1; c <= 5; ++c)
        if (!q.exec(QStringLiteral("INSERT INTO FingerClient (ClientNumber, Clientid) VALUES (%1, 'T%1')").arg(c)))
            return false;
    // Each person gets three values in OtherInfo, one for each of the three custom fields named in
    // the headings.
    person.prepare("INSERT INTO Userinfo (Userid, UserCode, Name, Deptid, Cardnum, Birthday, OtherInfo) "
                   "VALUES (:id, :id2, :name, 1, :card, '1990-01-02 00:00:00', 'a,b,c,')");
    right.prepare("INSERT INTO UserPower (Userid, ClientNumber) VALUES (:id, :client)");
    for (int i = 1; i <= People; ++i) {
        const QString id = QString::number(i);
        person.bindValue(":id", id);
        person.bindValue(":id2", id);
        person.bindValue(":name", QStringLiteral("Person %1").arg(i));
        person.bindValue(":card", QString::number(100000 + i));
        if (!person.exec())
            return false;
        // Terminal 1 plus one of 2 to 5: person 1 gets 3, person 3 gets 5, person 4 gets 2, so the
        // two rights never repeat.
        for (int client : {1, 2 + i % 4}) {
            right.bindValue(":id", id);
            right.bindValue(":client", client);
            if (!right.exec())
                return false;
        }
    }
    return db.commit();
}

void BM_ExportAndImport(benchmark::State &state)
{
    testsupport::SchemaDatabase schema(testsupport::Backend::Sqlite);
    if (!schema.ok() || !fill(schema.db())) {
        state.SkipWithError("database");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("people.xlsx"));
    personnel::PeopleSheetHeadings headings = personnel::peopleSheetHeadings(QStringLiteral("F1,F2,F3,"));
    // Everyone is filled into department 1, so this lists all 10,000 people.
    const QStringList ids = personnel::peopleOfDepartments(schema.db(), QStringLiteral("1"));
    personnel::PeopleImportOptions options;
    options.overwrite = true;
    // The operator's departments include department 1, where every imported person belongs.
    options.operatorDeptList = QStringLiteral("0,1");
    options.customFieldNames = headings.customFields;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto exported = personnel::ExportUsersToExcel(schema.db(), ids, path, headings);
        // restart() returns the export's time and starts again, so the import time also includes
        // reading the file back.
        const qint64 exportMs = timer.restart();
        QString error;
        const auto rows = platform::spreadsheet::readFirstSheet(path, error);
        // When the file cannot be read, no import runs.
        const auto imported = rows ? personnel::importPeopleSheet(schema.db(), *rows, options) : personnel::PeopleImportResult{};
        const qint64 importMs = timer.elapsed();
        if (!exported.ok || imported.imported != People) {
            state.SkipWithError("export or import failed");
            return;
        }
        state.counters["export_ms"] = double(exportMs);
        state.counters["import_ms"] = double(importMs);
    }
}
// A single iteration: the sheet is written, read back and imported, overwriting everyone.
BENCHMARK(BM_ExportAndImport)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
