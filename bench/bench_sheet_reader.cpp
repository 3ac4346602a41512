// The workbook reader on crafted .xlsx files of under 1 MB each: a value in column XFD on 100,000
// rows, 500 MB of white space, 78 million empty shared texts, one shared text of 500 MB, and a
// real people sheet of 100,000 rows (2 MB) for comparison. Each is read or refused; printed: the file's size, the time and the peak
// memory of the read (goal: under 2 s and 200 MB each). The people import on such files too: rows
// that share one date of a million characters, read and imported into SQLite (the same goal, for
// the read and the import together). Run by hand: build/bench/bench_sheet_reader.

#include "personnel/excel/PeopleImport.h"
#include "personnel/excel/PeopleSheetRead.h"
#include "platform/spreadsheet/SheetReader.h"
#include "support/CraftedZip.h"
#include "support/PeakMemory.h"
#include "support/SchemaDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using testsupport::ZipEntry;

const QByteArray kWorkbook = R"(<workbook xmlns:r="r"><sheets><sheet name="A" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const QByteArray kRels = R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)";

ZipEntry rows(const QByteArray &unit, int count)
{
    QByteArray text;
    for (int r = 1; r <= count; ++r)
        text += QByteArray(unit).replace("#", QByteArray::number(r));
    return {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + text, {}, 0, "</sheetData></worksheet>"};
}

void readCrafted(benchmark::State &state, std::vector<ZipEntry> parts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crafted.xlsx"));
    parts.insert(parts.begin(), {ZipEntry::text("xl/workbook.xml", kWorkbook), ZipEntry::text("xl/_rels/workbook.xml.rels", kRels)});
    if (!testsupport::writeZip(path, parts)) {
        state.SkipWithError("the crafted file cannot be written");
        return;
    }
    for (auto _ : state) {
        testsupport::resetPeakMemory();
        const qint64 before = testsupport::peakMemoryBytes();
        QElapsedTimer timer;
        timer.start();
        QString error;
        platform::spreadsheet::SheetRefusal refusal = platform::spreadsheet::SheetRefusal::None;
        const auto sheet = platform::spreadsheet::readFirstSheet(path, error, {}, &refusal);
        state.counters["ms"] = double(timer.elapsed());
        state.counters["peak_mb"] = double(testsupport::peakMemoryBytes() - before) / (1024 * 1024);
        state.counters["file_kb"] = double(QFileInfo(path).size()) / 1024;
        state.counters["read"] = sheet ? 1 : 0;
        state.counters["refusal"] = double(int(refusal));
    }
}

void BM_FarColumnOnEveryRow(benchmark::State &state)
{
    readCrafted(state, {rows(R"(<row r="#"><c r="A#"><v>1</v></c><c r="XFD#"><v>1</v></c></row>)", 100000)});
}
BENCHMARK(BM_FarColumnOnEveryRow)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WhiteSpaceBomb(benchmark::State &state)
{
    readCrafted(state,
                {{"xl/worksheets/sheet1.xml", "<worksheet><sheetData>", QByteArray(1000, ' '), qint64{500} * 1000,
                  "</sheetData></worksheet>"}});
}
BENCHMARK(BM_WhiteSpaceBomb)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EmptySharedTexts(benchmark::State &state)
{
    readCrafted(state, {{"xl/sharedStrings.xml", "<sst>", "<si/>", 78'000'000, "</sst>"},
                        rows(R"(<row r="#"><c r="A#" t="s"><v>0</v></c></row>)", 1)});
}
BENCHMARK(BM_EmptySharedTexts)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OneHugeSharedText(benchmark::State &state)
{
    readCrafted(state,
                {{"xl/sharedStrings.xml", "<sst><si><t>", QByteArray(1000, 'x'), qint64{500} * 1000, "</t></si></sst>"},
                 rows(R"(<row r="#"><c r="A#" t="s"><v>0</v></c></row>)", 1)});
}
BENCHMARK(BM_OneHugeSharedText)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PeopleSheetOf100000Rows(benchmark::State &state)
{
    readCrafted(state, {rows(R"(<row r="#"><c r="B#"><v>#</v></c><c r="D#" t="inlineStr"><is><t>Person #</t></is></c>)"
                             R"(<c r="E#" t="inlineStr"><is><t>Sales</t></is></c><c r="H#"><v>32874</v></c></row>)",
                             100000)});
}
BENCHMARK(BM_PeopleSheetOf100000Rows)->Unit(benchmark::kMillisecond)->Iterations(1);

// Rows of people whose birthday (column H) is the one shared text of a million characters.
void BM_ImportRowsSharingAHugeDate(benchmark::State &state)
{
    const int people = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("people.xlsx"));
    std::vector<ZipEntry> parts{
        ZipEntry::text("xl/workbook.xml", kWorkbook),
        ZipEntry::text("xl/_rels/workbook.xml.rels", kRels),
        {"xl/sharedStrings.xml", "<sst><si><t>", QByteArray(1000, '7'), 1000, "</t></si></sst>"},
        rows(R"(<row r="#"><c r="B#"><v>#</v></c><c r="D#" t="inlineStr"><is><t>P#</t></is></c>)"
             R"(<c r="H#" t="s"><v>0</v></c></row>)",
             people)};
    testsupport::SchemaDatabase schema(testsupport::Backend::Sqlite);
    if (!testsupport::writeZip(path, parts) || !schema.ok()) {
        state.SkipWithError("the crafted file or the database cannot be made");
        return;
    }
    personnel::PeopleImportOptions options;
    options.operatorDeptList = QStringLiteral("0,1");
    for (auto _ : state) {
        testsupport::resetPeakMemory();
        const qint64 before = testsupport::peakMemoryBytes();
        QElapsedTimer timer;
        timer.start();
        QString error;
        const auto sheet = platform::spreadsheet::readFirstSheet(path, error, personnel::peopleSheetLimits(0));
        const auto result =
            sheet ? personnel::importPeopleSheet(schema.db(), *sheet, options) : personnel::PeopleImportResult{};
        state.counters["ms"] = double(timer.elapsed());
        state.counters["peak_mb"] = double(testsupport::peakMemoryBytes() - before) / (1024 * 1024);
        state.counters["file_kb"] = double(QFileInfo(path).size()) / 1024;
        state.counters["rows"] = result.total;
        state.counters["problems_listed"] = double(result.problems.size());
    }
}
BENCHMARK(BM_ImportRowsSharingAHugeDate)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
