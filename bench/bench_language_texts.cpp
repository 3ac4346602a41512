// A lookup per row of a statistics run must not touch the language file.

#include "core/language/LanguageTexts.h"
#include "support/TempProgramFolder.h"

#include <benchmark/benchmark.h>

// The language is set once before the loop, so each iteration times the lookup alone, against
// which the next benchmark compares.
static void GetLangTextCached(benchmark::State &state)
{
    testsupport::TempProgramFolder folder;
    core::setCurrentLanguage(QStringLiteral("English"));
    for (auto _ : state)
        benchmark::DoNotOptimize(core::GetLangText("Resource", "Hour", "小时"));
}
BENCHMARK(GetLangTextCached);

// Setting the language inside the loop makes every iteration pay for the switch as well as the
// first lookup after it.
static void GetLangTextAfterLanguageChange(benchmark::State &state)
{
    testsupport::TempProgramFolder folder;
    for (auto _ : state) {
        core::setCurrentLanguage(QStringLiteral("English"));
        benchmark::DoNotOptimize(core::GetLangText("Resource", "Hour", "小时"));
    }
}
BENCHMARK(GetLangTextAfterLanguageChange);

BENCHMARK_MAIN();
