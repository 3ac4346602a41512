// The personnel grid on SQLite with 10,000 people in 50 departments, each with terminal rights and
// templates: opening the page (every department of the operator) and filtering by a name must each
// stay under 300 ms, the model reset and the terminal and template maps included.
// Run by hand: build/bench/bench_personnel_page.

#include "personnel/people/PeopleQuery.h"
#include "personnel/people/PeopleTableModel.h"
#include "support/SchemaDatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

constexpr int People = 10000;
constexpr int Departments = 50;

// Builds departments 2 to 51 under department 1; person i goes to department 2 + i % 50, so each
// holds 200 people.
bool fill(QSqlDatabase db)
{
    if (!db.transaction())
        return false;
    QSqlQuery dept(db), person(db), right(db), finger(db);
    dept.prepare("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (:id, :name, 1)");
    person.prepare("INSERT INTO Userinfo (Userid, UserCode, Name, Deptid, Cardnum) VALUES (:id, :id2, :name, :dept, :card)");
    right.prepare("INSERT INTO UserPower (Userid, ClientNumber) VALUES (:id, :client)");
    finger.prepare("INSERT INTO UserFinger (Userid, Fingerid) VALUES (:id, :finger)");
    for (int d = 2; d < Departments + 2; ++d) {
        dept.bindValue(":id", d);
        dept.bindValue(":name", QStringLiteral("Dept %1").arg(d));
        if (!dept.exec())
            return false;
    }
    for (int i = 1; i <= People; ++i) {
        const QString id = QString::number(i);
        person.bindValue(":id", id);
        person.bindValue(":id2", id);
        person.bindValue(":name", QStringLiteral("Person %1").arg(i));
        person.bindValue(":dept", 2 + i % Departments);
        person.bindValue(":card", QString::number(100000 + i));
        if (!person.exec())
            return false;
        // Terminal 1 plus one of 2 to 6 (person 5 gets 2, person 4 gets 6), so the two rights
        // never coincide.
        for (int client : {1, 2 + i % 5}) {
            right.bindValue(":id", id);
            right.bindValue(":client", client);
            if (!right.exec())
                return false;
        }
        // Two template rows per person, so the template map has 20,000 entries to gather.
        for (int f : {0, 1}) {
            finger.bindValue(":id", id);
            finger.bindValue(":finger", f);
            if (!finger.exec())
                return false;
        }
    }
    return db.commit();
}

// Every department the people can be in: 0, 1 and the 50 filled ones, 52 ids in all.
QList<int> allDepartments()
{
    QList<int> ids{0, 1};
    for (int d = 2; d < Departments + 2; ++d)
        ids << d;
    return ids;
}

// The database and the search condition are built once; each iteration times only the model's
// requery, and a row count other than expectedRows skips the run.
void run(benchmark::State &state, const personnel::PeopleSearch &search, int expectedRows)
{
    testsupport::SchemaDatabase schema(testsupport::Backend::Sqlite);
    if (!schema.ok() || !fill(schema.db())) {
        state.SkipWithError("no database");
        return;
    }
    const personnel::SqlCondition condition = personnel::PeopleSearchCondition(allDepartments(), search);
    personnel::PeopleTableModel model;
    for (auto _ : state) {
        if (!model.requery(schema.db(), condition) || model.rowCount() != expectedRows)
            state.SkipWithError("wrong rows");
    }
}

void BM_OpenPersonnelPage(benchmark::State &state)
{
    // An empty search keeps every person, so all 10,000 rows must come back.
    run(state, {}, People);
}
BENCHMARK(BM_OpenPersonnelPage)->Unit(benchmark::kMillisecond);

void BM_FilterByName(benchmark::State &state)
{
    run(state, {QString(), QStringLiteral("Person 99"), QString()}, 111); // 99, 990-999, 9900-9999
}
BENCHMARK(BM_FilterByName)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
