// A whole-company monthly report: 31,000 rows (1,000 people x 31 days) with a group head and sums
// per person, laid out into pages and rendered to PDF. Prints the pages, the seconds of the layout
// and of the PDF, and the peak memory; the goal is well under 5 s for both together.
// PALVENORA_REPORT_PDF=<file> keeps the PDF (the peer's as <file>.peer.pdf, its input as
// <file>.prf). Also prints the time to wrap a 20,000-character word (goal under 50 ms).
// The same pages, saved as a prepared report, are then written by a peer PDF library (reportlab,
// bench/peers/report_pdf_peer.py, with the same font file) when /usr/bin/python3 has it; the goal
// is at least 0.8 of the peer's pages per second.

#include "platform/report/PreparedReportFile.h"
#include "platform/report/ReportFonts.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/TextMeasure.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <optional>

using namespace platform::report;

namespace {

// 1,000 people times 31 days gives 31,000 rows, and with one group per person that makes 1,000
// groups, which is the figure main prints.
constexpr int kPeople = 1000;
constexpr int kDays = 31;

// Returns the process's peak resident size as getrusage reports it, which on Linux is in
// kilobytes; main divides by 1024 to print megabytes.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Rows are computed on demand from their index, so nothing is stored. A person's 31 days sit in
// consecutive rows, which lets the template's group bands on Ucode break once every 31 rows.
class MonthRows : public ReportDataSource {
public:
    int fieldCount() const override { return int(m_fields.size()); }
    QString fieldName(int field) const override { return m_fields[field]; }
    int rowCount() const override { return kPeople * kDays; }
    QVariant value(int row, int field) const override
    {
        // Row 62 is person 2 on day 1, printed with code 00003. Row 30 is person 0 on day 31.
        const int person = row / kDays, day = row % kDays + 1;
        switch (field) {
        // Every 50 people share one department: people 0 to 49 are in department 1 and person 50
        // starts department 2.
        case 0: return QStringLiteral("部门%1").arg(person / 50 + 1);
        // The code is zero-padded to five digits, so person 0 gives "00001". Text order then
        // matches numeric order up to 99999, which keeps each person's rows together under the
        // Ucode group.
        case 1: return QStringLiteral("%1").arg(person + 1, 5, 10, QLatin1Char('0'));
        case 2: return QStringLiteral("员工%1").arg(person + 1);
        case 3: return QStringLiteral("2024-05-%1").arg(day, 2, 10, QLatin1Char('0'));
        // The minute digit follows the day modulo 10, so day 13 gives 08:53.
        case 4: return QStringLiteral("08:5%1").arg(day % 10);
        case 5: return QStringLiteral("18:0%1").arg(day % 10);
        // WorkTime steps through 8.0, 8.25, 8.5 and 8.75 (day 5 gives 8.25). The default case is
        // field 7, fLateTime, which is 12.0 on days 7, 14, 21 and 28 and 0 on every other day.
        case 6: return 8.0 + (day % 4) * 0.25;
        default: return day % 7 == 0 ? 12.0 : 0.0;
        }
    }

private:
    // These names are the ones the template's bracketed texts refer to, and their positions must
    // match the cases in value().
    QStringList m_fields{"Udept", "Ucode", "Uname", "Udate", "CheckTime1", "CheckTime2", "WorkTime", "fLateTime"};
};

// Builds one framed text box, 6 high, at offset x within its band. A decimals value of -1 is
// passed through unchanged for plain texts; the numeric cells pass 2.
TextObject cell(const QString &name, double x, double w, const QString &text, int decimals = -1, bool bold = false)
{
    TextObject o;
    o.name = name;
    o.rect = QRectF(x, 0, w, 6);
    o.text = text;
    o.font = {QStringLiteral("宋体"), 9, bold};
    o.frame = Frame::all();
    o.decimals = decimals;
    return o;
}

// Lays out five columns, each 38 wide, so 5 × 38 = 190, the same width as the title, group and
// page-footer boxes. The footer's first box is 114 wide (3 × 38), which places the two sums at x
// 114 and x 152, under the WorkTime and fLateTime columns.
ReportTemplate monthTemplate()
{
    ReportTemplate t;
    t.page.paper = Paper::A4;
    Band title{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 14};
    title.objects.push_back(cell(QStringLiteral("Memo1"), 0, 190, QStringLiteral("月考勤明细表"), -1, true));
    Band head{BandKind::PageHeader, QStringLiteral("PageHeader1"), 6};
    const char *captions[] = {"日期", "上班", "下班", "工作时间", "迟到"};
    for (int i = 0; i < 5; ++i)
        head.objects.push_back(cell(QStringLiteral("Memo%1").arg(10 + i), i * 38, 38, QString::fromUtf8(captions[i]), -1, true));
    // The group is keyed on Ucode and repeats on each new page, so a person whose 31 rows spill
    // onto a second page gets the header again there.
    Band group{BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 6, QStringLiteral("Ucode")};
    group.repeatOnNewPage = true;
    group.objects.push_back(cell(QStringLiteral("Memo20"), 0, 190, QStringLiteral("[Udept]  [Ucode]  [Uname]")));
    Band data{BandKind::MasterData, QStringLiteral("MasterData1"), 6};
    const char *fields[] = {"[Udate]", "[CheckTime1]", "[CheckTime2]", "[WorkTime]", "[fLateTime]"};
    for (int i = 0; i < 5; ++i)
        data.objects.push_back(cell(QStringLiteral("Memo%1").arg(30 + i), i * 38, 38, QLatin1String(fields[i]), i >= 3 ? 2 : -1));
    Band foot{BandKind::GroupFooter, QStringLiteral("GroupFooter1"), 6, QStringLiteral("Ucode")};
    foot.objects.push_back(cell(QStringLiteral("Memo40"), 0, 114, QStringLiteral("合计 [COUNT] 天")));
    foot.objects.push_back(cell(QStringLiteral("Memo41"), 114, 38, QStringLiteral("[SUM(WorkTime)]"), 2));
    foot.objects.push_back(cell(QStringLiteral("Memo42"), 152, 38, QStringLiteral("[SUM(fLateTime)]"), 2));
    Band pageFoot{BandKind::PageFooter, QStringLiteral("PageFooter1"), 8};
    pageFoot.objects.push_back(cell(QStringLiteral("Memo50"), 0, 190, QStringLiteral("[DATE] [TIME]  第[PAGE#]页")));
    Band summary{BandKind::ReportSummary, QStringLiteral("ReportSummary1"), 6};
    summary.objects.push_back(cell(QStringLiteral("Memo60"), 0, 114, QStringLiteral("总计 [COUNT]")));
    summary.objects.push_back(cell(QStringLiteral("Memo61"), 114, 38, QStringLiteral("[SUM(WorkTime)]"), 2));
    t.bands = {title, head, group, data, foot, pageFoot, summary};
    return t;
}

// The benchmarks write these and main reads them after RunSpecifiedBenchmarks returns. g_report
// keeps the last run's pages for printPeer.
double g_layoutSeconds = 0, g_pdfSeconds = 0;
std::size_t g_pages = 0;
qint64 g_pdfBytes = 0;
std::optional<PreparedReport> g_report; // for the peer

// Times the layout and the PDF writing separately with a steady clock. The layout figure is taken
// from the last run, while the PDF figure is the best of the runs.
void LayoutAndPdf(benchmark::State &state)
{
    const ReportTemplate t = monthTemplate();
    const MonthRows rows;
    QTemporaryDir dir;
    for (auto _ : state) {
        g_report.reset(); // not alive beside the next run's pages, so not in the peak
        const auto start = std::chrono::steady_clock::now();
        LayoutRequest request;
        request.tmpl = &t;
        request.data = &rows;
        LayoutResult result = layoutReport(request);
        const auto laid = std::chrono::steady_clock::now();
        // PALVENORA_REPORT_PDF keeps the PDF for a look at it.
        const QString keep = qEnvironmentVariable("PALVENORA_REPORT_PDF");
        const QString path = keep.isEmpty() ? dir.filePath(QStringLiteral("month.pdf")) : keep;
        writePdf(result.report, path);
        const auto written = std::chrono::steady_clock::now();
        g_layoutSeconds = std::chrono::duration<double>(laid - start).count();
        const double pdfSeconds = std::chrono::duration<double>(written - laid).count();
        g_pdfSeconds = g_pdfSeconds > 0 ? std::min(g_pdfSeconds, pdfSeconds) : pdfSeconds; // the best of the runs
        g_pages = result.report.pages.size();
        g_pdfBytes = QFileInfo(path).size();
        // The file size is read before the pages are moved out. The last iteration's pages are the
        // ones the peer later writes.
        g_report = std::move(result.report);
    }
}
// Two iterations give the two runs the PDF figure takes its best from.
BENCHMARK(LayoutAndPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

// A word of 20,000 characters without a break, wrapped to a 90 mm memo with the installed fonts.
double g_wrapSeconds = 0;
qsizetype g_wrapLines = 0;

// The word cycles through a to z with no break, so every line split has to fall inside the word.
// g_wrapSeconds holds the time of the last of the three runs.
void WrapLongWord(benchmark::State &state)
{
    QString word;
    for (int i = 0; i < 20000; ++i)
        word += QChar(u'a' + i % 26);
    FontSpec font;
    font.family = QStringLiteral("DejaVu Sans");
    font.pointSize = 9;
    for (auto _ : state) {
        const FontMetricsMeasurer measurer; // no metrics cached from the run before
        const auto start = std::chrono::steady_clock::now();
        g_wrapLines = wrapText(word, font, 90.0, measurer).size();
        g_wrapSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}
BENCHMARK(WrapLongWord)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer's figures: the best of two runs of the script on the same prepared pages.
struct PeerRun {
    // Filled from the four figures the peer script prints on its standard output.
    int pages = 0;
    double seconds = 0, fontSeconds = 0;
    qint64 bytes = 0;
};

const char *kPeerPython = "/usr/bin/python3";

// Python exits with 0 only when the import succeeds.
bool peerAvailable()
{
    return QProcess::execute(QString::fromLatin1(kPeerPython), {QStringLiteral("-c"), QStringLiteral("import reportlab")}) == 0;
}

// Saves the pages as a prepared report, then runs the script twice with the report file, the
// output path and the font family, and keeps the faster run. Any failure returns nothing and fills
// in the note. When PALVENORA_REPORT_PDF is set, both files sit beside the kept PDF rather than in
// the temporary folder.
std::optional<PeerRun> runPeer(const PreparedReport &report, QString &note)
{
    QTemporaryDir dir;
    const QString keep = qEnvironmentVariable("PALVENORA_REPORT_PDF");
    const QString prf = keep.isEmpty() ? dir.filePath(QStringLiteral("month.prf")) : keep + QStringLiteral(".prf");
    TemplateError error;
    if (!savePreparedReport(report, prf, error)) {
        note = QStringLiteral("cannot save the prepared report");
        return std::nullopt;
    }
    const QString script = QStringLiteral(PALVENORA_BENCH_PEERS_DIR "/report_pdf_peer.py");
    // Uses the report's first font; printPeer returns early when the font list is empty, so
    // front() always has an element here.
    const QString family = mappedFamily(report.fonts.front().family);
    // All four figures must appear in this order on the peer's output for a run to count.
    static const QRegularExpression figures(QStringLiteral("pages=(\\d+) seconds=([0-9.]+) font_seconds=([0-9.]+) bytes=(\\d+)"));
    const QString out = keep.isEmpty() ? dir.filePath(QStringLiteral("peer.pdf")) : keep + QStringLiteral(".peer.pdf");
    std::optional<PeerRun> best;
    for (int run = 0; run < 2; ++run) {
        QProcess peer;
        peer.start(QString::fromLatin1(kPeerPython), {script, prf, out, family});
        peer.waitForFinished(600000);
        const QString said = QString::fromUtf8(peer.readAllStandardOutput());
        const auto m = figures.match(said);
        if (peer.exitCode() != 0 || !m.hasMatch()) {
            note = QStringLiteral("the peer failed: ") + said + QString::fromUtf8(peer.readAllStandardError());
            return std::nullopt;
        }
        // The captures fill the fields in declaration order: pages, seconds, fontSeconds, bytes.
        const PeerRun r{m.captured(1).toInt(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toLongLong()};
        if (!best || r.seconds < best->seconds)
            best = r;
    }
    return best;
}

// Prints nothing when there is no report, no font or no PDF time to compare against.
void printPeer()
{
    if (!g_report || g_report->fonts.empty() || g_pdfSeconds <= 0)
        return;
    if (!peerAvailable()) {
        std::printf("Peer (reportlab): skipped, %s has no reportlab (apt-get install python3-reportlab)\n", kPeerPython);
        return;
    }
    QString note;
    const std::optional<PeerRun> peer = runPeer(*g_report, note);
    if (!peer) {
        std::printf("Peer (reportlab): %s\n", qPrintable(note));
        return;
    }
    // Both speeds are in pages per second. For example, 2,000 pages in 0.5 s is 4,000 pages/s, so
    // against a peer at 4,500 pages/s the ratio is 0.89.
    const double ours = double(g_pages) / g_pdfSeconds, theirs = double(peer->pages) / peer->seconds;
    std::printf("PDF writing, best of two runs each (pages per second, file size):\n");
    std::printf("  ours: %zu pages in %.3f s = %.0f pages/s, %.2f MB\n", g_pages, g_pdfSeconds, ours, double(g_pdfBytes) / 1048576.0);
    std::printf("  peer (reportlab): %d pages in %.3f s = %.0f pages/s, %.2f MB (its font loading %.3f s apart)\n",
                peer->pages, peer->seconds, theirs, double(peer->bytes) / 1048576.0, peer->fontSeconds);
    std::printf("  ratio of speeds ours/peer: %.2f (goal at least 0.8)\n", ours / theirs);
}

} // namespace

// Uses the offscreen platform unless one was chosen, so the GUI application can start without a
// display.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after every benchmark, so the globals hold their final figures.
    std::printf("\nMonthly report of %d people x %d days (%d rows, %d groups):\n", kPeople, kDays, kPeople * kDays, kPeople);
    std::printf("  pages: %zu, PDF %.1f MB\n", g_pages, double(g_pdfBytes) / 1048576.0);
    std::printf("  layout: %.3f s, PDF: %.3f s, together %.3f s (goal well under 5 s)\n", g_layoutSeconds, g_pdfSeconds,
                g_layoutSeconds + g_pdfSeconds);
    std::printf("  peak memory: %.1f MB\n", double(peakKilobytes()) / 1024.0);
    std::printf("Word wrap of a 20,000-character word: %lld lines in %.1f ms (goal under 50 ms)\n",
                static_cast<long long>(g_wrapLines), g_wrapSeconds * 1000.0);
    printPeer();
    return 0;
}
