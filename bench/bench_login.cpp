// One login check against the shipped administrator on SQLite: the password hash dominates and
// must keep a login well under 100 ms. Run by hand: build/bench/bench_login.

#include "core/operators/Login.h"
#include "core/security/PasswordHash.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_VerifyPassword(benchmark::State &state)
{
    const QString stored = core::HashPassword(QStringLiteral("407316"));
    for (auto _ : state)
        benchmark::DoNotOptimize(core::VerifyPassword(QStringLiteral("407316"), stored));
}
BENCHMARK(BM_VerifyPassword)->Unit(benchmark::kMillisecond);

void BM_LoginCheck(benchmark::State &state)
{
    testsupport::SchemaDatabase schema(testsupport::Backend::Sqlite);
    testsupport::ScriptedOperatorUi ui;
    core::ProvisionMissingPasswords(schema.db(), QStringLiteral("407316"));
    for (auto _ : state) {
        core::TLoginCheck check(schema.db());
        if (check.attempt(QStringLiteral("admin"), QStringLiteral("407316")) != core::LoginOutcome::LoggedOn)
            state.SkipWithError("login failed");
    }
}
BENCHMARK(BM_LoginCheck)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
