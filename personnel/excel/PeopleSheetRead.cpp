/*
 * Reads the first sheet of a people workbook as a background job and turns a refusal into the
 * language file's message. peopleSheetLimits sets the column cap from the custom-field count and
 * PeopleSheetTexts::current takes the texts from the language table. PeopleSheetReadJob::run reads
 * the file with progress and Stop, then asks sheetHasExistingPeople when the job has an open
 * database; finished settles exceptions and stops and hands the result to the callback.
 */
#include "personnel/excel/PeopleSheetRead.h"

#include "core/dialogs/ProgressRun.h"
#include "core/jobs/JobContext.h"
#include "core/language/LangFormat.h"
#include "core/language/LangTextTable.h"
#include "personnel/excel/PeopleImport.h"
#include "personnel/excel/PeopleWorkbook.h"

namespace personnel {

using platform::spreadsheet::SheetRefusal;

namespace {

} // namespace

platform::spreadsheet::SheetLimits peopleSheetLimits(int customFieldCount)
{
    platform::spreadsheet::SheetLimits limits;
    // Only the column cap is set, a negative count counting as zero: 3 custom fields allow 15
    // columns; the other caps keep their SheetLimits defaults.
    limits.maxColumns = kPeopleSheetFixedColumns + qMax(0, customFieldCount);
    return limits;
}

// Where each text lives in the language file, and its built-in text.
constexpr core::LangTextEntry<PeopleSheetTexts> kPeopleSheetTexts[] = {
    {&PeopleSheetTexts::failed, "Resource", "ErrorExcel", "不能正确操作Excel文件。可能是该文件已被其他程序打开,或系统错误！"},
    {&PeopleSheetTexts::stopped, "Resource", "CommProcess3", "操作被终止"},
    {&PeopleSheetTexts::tooManyRows, "Resource", "ExcelTooManyRows", "工作表第 %d 行以下还有数据，超出人员表的容量，不予读取。"},
    {&PeopleSheetTexts::tooManyCells, "Resource", "ExcelTooManyCells", "工作表的单元格超过 %d 个，超出人员表的容量，不予读取。"},
    {&PeopleSheetTexts::tooMuchData, "Resource", "ExcelTooMuchData", "工作簿解压后超过 %d MB，不予读取。"},
    {&PeopleSheetTexts::tooManyStrings, "Resource", "ExcelTooManyStrings", "工作簿的文本超过 %d 个，多于工作表能用的，不予读取。"},
};

PeopleSheetTexts PeopleSheetTexts::current()
{
    return core::loadLangTexts(kPeopleSheetTexts);
}

// A stop returns only the stopped text; every other case puts ErrorExcel on its own line above the
// cause. The data cap is shown in whole megabytes by integer division: 209715200 bytes shows as
// 200. The strings refusal quotes the cell cap.
QString sheetReadCause(const QString &error, SheetRefusal refusal, const platform::spreadsheet::SheetLimits &limits,
                       const PeopleSheetTexts &texts)
{
    QString cause;
    switch (refusal) {
    case SheetRefusal::None:
        cause = error;
        break;
    case SheetRefusal::TooManyRows:
        cause = core::FormatLangText(texts.tooManyRows, {limits.maxRows});
        break;
    case SheetRefusal::TooManyCells:
        cause = core::FormatLangText(texts.tooManyCells, {limits.maxCells});
        break;
    case SheetRefusal::TooMuchData:
        cause = core::FormatLangText(texts.tooMuchData, {limits.maxInflatedBytes / (qint64(1024) * 1024)});
        break;
    case SheetRefusal::TooManyStrings:
        cause = core::FormatLangText(texts.tooManyStrings, {limits.maxCells});
        break;
    case SheetRefusal::Stopped:
        return texts.stopped;
    }
    return texts.failed + QLatin1Char('\n') + cause;
}

PeopleSheetReadJob::PeopleSheetReadJob(QString path, platform::spreadsheet::SheetLimits limits, PeopleSheetTexts texts,
                                       std::function<void(PeopleSheetRead &)> ended)
    : m_path(std::move(path)), m_limits(limits), m_texts(std::move(texts)), m_ended(std::move(ended))
{
}

void PeopleSheetReadJob::run(core::JobContext &context)
{
    context.progressText(m_texts.title);
    context.progressLine(core::ProgressMemoLine(m_texts.title, m_path));
    QString error;
    SheetRefusal refusal = SheetRefusal::None;
    // The callback reports the percentage and returns false once Stop is asked, which tells the
    // reader to stop.
    m_result.rows = platform::spreadsheet::readFirstSheet(m_path, error, m_limits, &refusal, [&context](int percent) {
        context.progressPercent(percent);
        return !context.stopRequested();
    });
    // A read that gave no rows records whether it was stopped and shows the cause both in the
    // progress log and as the progress text.
    if (!m_result.rows) {
        m_result.stopped = refusal == SheetRefusal::Stopped;
        m_result.cause = sheetReadCause(error, refusal, m_limits, m_texts);
        context.progressLine(core::ProgressMemoLine(QString(), m_result.cause));
        context.progressText(m_result.cause);
        return;
    }
    QSqlDatabase db = context.database();
    // Without an open database the check is skipped and hasExistingPeople stays false.
    if (db.isValid() && db.isOpen())
        m_result.hasExistingPeople = sheetHasExistingPeople(db, *m_result.rows);
    context.progressPercent(100);
}

// An error from the job replaces the cause and drops the rows; a stop drops rows even if they were
// read in full; the callback, when set, receives the result in every case.
void PeopleSheetReadJob::finished(const core::JobEnd &end)
{
    if (!end.error.isEmpty()) { // an exception (std::bad_alloc) left the reader
        m_result.rows.reset();
        m_result.cause = m_texts.failed + QLatin1Char('\n') + end.error;
    }
    if (end.stopped) { // Stop pressed while reading: nothing follows
        m_result.rows.reset();
        m_result.stopped = true;
    }
    if (m_ended)
        m_ended(m_result);
}

} // namespace personnel
