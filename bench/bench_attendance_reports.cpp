// The attendance reports of a whole company: the engine benchmarks' month of 1,000 people run
// through the statistics (in memory), then report 4 (the day-by-day detail, one row per person and
// day) and report 5 (the totals with department subtotals) laid out from their built-in templates
// and rendered to PDF. Prints pages and seconds per report; the goal is well under 5 s each.
// PALVENORA_REPORT_PDF=<folder> keeps the PDFs.

#include "attendance/engine/CalcTables.h"
#include "attendance/engine/StatisticsRun.h"
#include "attendance/reports/AttendanceReportCatalog.h"
#include "attendance/reports/AttendanceReportData.h"
#include "bench/BenchCompany.h"
#include "bench/EngineBench.h"
#include "core/language/LanguageTexts.h"
#include "platform/report/ReportFonts.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/TemplateFile.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace attendance;
using namespace platform::report;

namespace {

// Size of the generated company; main also prints it in the summary.
constexpr int kPeople = 1000;

// Figures of the last timed iteration of one report, kept for the summary main prints after all
// benchmarks: the data source's row count, the laid-out page count, and the two timings.
struct Figures {
    int rows = 0;
    std::size_t pages = 0;
    double layoutSeconds = 0, pdfSeconds = 0;
};
// Index 0 is the day-detail report and index 1 the statistics report, matching the names array in
// main.
Figures g_figures[2];

// Builds the company and runs the month's statistics once, on the first call, keeping only the
// result tables; the repository and run are locals of the lambda. The first call comes from a
// benchmark body before its timed loop, so the statistics run never counts toward a report's time.
attendance::CalcTables &company()
{
    static attendance::CalcTables *calc = [] {
        auto *d = new attendance::CalcTables;
        MemoryAttendanceRepository repo = enginebench::makeCompany(kPeople);
        StatisticsRun run(repo, ResultTables::of(*d));
        enginebench::runMonth(run);
        return d;
    }();
    return *calc;
}

void renderReport(benchmark::State &state, AttendanceReport report, const ReportDataSource &rows, Figures &figures)
{
    TemplateError error;
    // A template that cannot be parsed leaves tmpl empty and skips the benchmark instead of timing
    // it.
    const std::optional<ReportTemplate> tmpl = templateFromJson(builtInReportTemplate(report), QStringLiteral("built-in"), error);
    if (!tmpl) {
        state.SkipWithError("the built-in template cannot be read");
        return;
    }
    // Every value the template can reference is gathered once, outside the timed loop, so only
    // layout and PDF writing are measured.
    ReportValues values = sharedReportValues(QStringLiteral("admin"), QDate(2024, 5, 1), QDate(2024, 5, 31));
    addReportTexts(report, values);
    addDayDetailTexts(personnel::StatRules, values);
    addStatisticsUnits(personnel::StatRules, values);
    QTemporaryDir dir;
    const QString keep = qEnvironmentVariable("PALVENORA_REPORT_PDF");
    // The file goes into the folder named by the environment variable when it is set, otherwise
    // into the temporary directory, which is removed when this function returns. The name carries
    // the report's enum value, so the two reports never share a file.
    const QString path = (keep.isEmpty() ? dir.path() : keep) + QStringLiteral("/frReport%1.pdf").arg(int(report));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        LayoutRequest request;
        request.tmpl = &*tmpl;
        request.data = &rows;
        request.values = values.callback();
        // Layout and writing are timed separately: start to laid is layout, laid to written is the
        // PDF. Each iteration overwrites figures, so the summary shows the last one.
        const LayoutResult result = layoutReport(request);
        const auto laid = std::chrono::steady_clock::now();
        if (result.error || !writePdf(result.report, path))
            state.SkipWithError("the report failed");
        const auto written = std::chrono::steady_clock::now();
        figures.rows = rows.rowCount();
        figures.pages = result.report.pages.size();
        figures.layoutSeconds = std::chrono::duration<double>(laid - start).count();
        figures.pdfSeconds = std::chrono::duration<double>(written - laid).count();
    }
}

void DayDetailReport(benchmark::State &state)
{
    // The day-detail report reads MemDayList2, one row per person and day; the statistics report
    // below reads MemStat.
    renderReport(state, AttendanceReport::DayDetail, MemTableSource(company().MemDayList2), g_figures[0]);
}
BENCHMARK(DayDetailReport)->Unit(benchmark::kMillisecond)->Iterations(2);

void StatisticsReport(benchmark::State &state)
{
    renderReport(state, AttendanceReport::Statistics, MemTableSource(company().MemStat), g_figures[1]);
}
BENCHMARK(StatisticsReport)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform, set unless the caller already chose one, lets the QGuiApplication
    // start without a display.
    QGuiApplication app(argc, argv);
    testsupport::TempProgramFolder folder;
    core::setCurrentLanguage(QString());
    enginebench::setCompanyParameters();
    InstallFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const char *names[] = {"report 4 (day-by-day detail)", "report 5 (totals per person)"};
    // The together column is layout plus PDF seconds of the last iteration; for example, 1.200 +
    // 0.800 prints 2.000 s.
    std::printf("\nAttendance reports of %d people x 31 days, to PDF (goal well under 5 s each):\n", kPeople);
    for (int i = 0; i < 2; ++i)
        std::printf("  %s: %d rows, %zu pages, layout %.3f s, PDF %.3f s, together %.3f s\n", names[i], g_figures[i].rows,
                    g_figures[i].pages, g_figures[i].layoutSeconds, g_figures[i].pdfSeconds,
                    g_figures[i].layoutSeconds + g_figures[i].pdfSeconds);
    return 0;
}
