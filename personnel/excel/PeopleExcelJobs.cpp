/*
 * Runs the personnel sheet export and import as jobs of the long-work runner. The constructor
 * takes everything the job needs, texts included, so run() works only from its members and the
 * JobContext. run() opens the context's database and calls ExportUsersToExcel or importPeopleSheet
 * with a callback that reports percent and returns false once Stop is requested. It then writes
 * the outcome to the progress memo and text. finished() comes after run(): it folds any runner
 * error into the stored result and hands that result to the ended callback.
 */
#include "personnel/excel/PeopleExcelJobs.h"

#include "core/dialogs/ProgressRun.h"
#include "core/jobs/JobContext.h"
#include "core/language/LangFormat.h"
#include "core/language/LangTextTable.h"

namespace personnel {

namespace {

// Integer percent, rounded down: 3 of 8 gives 37; with nothing to do it reports 100 instead of
// dividing by zero.
int percent(int done, int total)
{
    return total > 0 ? done * 100 / total : 100;
}

// The job's connection, or the reason it has none (said in the window).
bool openDatabase(core::JobContext &context, QSqlDatabase &db)
{
    // Takes the job context's connection; an invalid or closed one puts the context's error into
    // the progress window and returns false.
    db = context.database();
    if (db.isValid() && db.isOpen())
        return true;
    context.progressLine(context.databaseError());
    return false;
}

} // namespace

// Where each text lives in the language file, and its built-in text.
constexpr core::LangTextEntry<PeopleJobTexts> kPeopleJobTexts[] = {
    {&PeopleJobTexts::done, "Resource", "CommProcess2", "操作完成"},
    {&PeopleJobTexts::stopped, "Resource", "CommProcess3", "操作被终止"},
    {&PeopleJobTexts::failed, "Resource", "ErrorExcel",
     "不能正确操作Excel文件。可能是该文件已被其他程序打开,或系统错误！"},
    {&PeopleJobTexts::existing, "Resource", "ImportUserProcess4", "人员已存在:"},
    {&PeopleJobTexts::rowError, "Resource", "ImportUserRowError", "第 %d 行（%s）未导入：%s"},
    {&PeopleJobTexts::moreRows, "Resource", "ImportMoreProblems", "另有 %d 行未导入（未逐一列出）"},
    {&PeopleJobTexts::summary, "Resource", "ImportUserProcess2", "人员资料总数：%d ；导入成功：%d"},
};

PeopleJobTexts PeopleJobTexts::current()
{
    return core::loadLangTexts(kPeopleJobTexts);
}

PeopleExportJob::PeopleExportJob(QStringList userids, QString path, PeopleSheetHeadings headings, PeopleJobTexts texts,
                                 std::function<void(const PeopleExportResult &)> ended)
    : m_userids(std::move(userids)), m_path(std::move(path)), m_headings(std::move(headings)), m_texts(std::move(texts)),
      m_ended(std::move(ended))
{
}

void PeopleExportJob::run(core::JobContext &context)
{
    context.progressText(m_texts.title);
    context.progressLine(core::ProgressMemoLine(m_texts.title, QStringLiteral("...")));
    QSqlDatabase db;
    if (!openDatabase(context, db)) {
        // The export ends here with the database error as its result, so finished() still has one
        // to pass to the ended callback.
        m_result.error = context.databaseError();
        context.progressText(m_texts.failed);
        return;
    }
    const int total = int(m_userids.size());
    // total counts the Userids; when Stop is requested, the callback returns false, which asks the
    // export to stop between rows.
    m_result = ExportUsersToExcel(db, m_userids, m_path, m_headings, [&context, total](int written) {
        context.progressPercent(percent(written, total));
        return !context.stopRequested();
    });
    // A failure takes precedence over a stop, and only a run that neither failed nor stopped
    // reports done.
    const QString end = !m_result.ok ? m_texts.failed + QLatin1Char(' ') + m_result.error
        : m_result.stopped           ? m_texts.stopped
                                     : m_texts.done;
    context.progressPercent(100);
    context.progressLine(core::ProgressMemoLine(QString(), end));
    context.progressText(end);
}

void PeopleExportJob::finished(const core::JobEnd &end)
{
    // An error reported by the runner overrides whatever run() produced, a success included.
    if (!end.error.isEmpty()) {
        m_result.ok = false;
        m_result.error = end.error;
    }
    if (m_ended)
        m_ended(m_result);
}

PeopleImportJob::PeopleImportJob(platform::spreadsheet::SheetRows rows, PeopleImportOptions options, PeopleJobTexts texts,
                                 std::function<void(const PeopleImportResult &)> ended)
    : m_rows(std::move(rows)), m_options(std::move(options)), m_texts(std::move(texts)), m_ended(std::move(ended))
{
}

void PeopleImportJob::run(core::JobContext &context)
{
    context.progressText(m_texts.title);
    context.progressLine(core::ProgressMemoLine(m_texts.title, QStringLiteral("...")));
    QSqlDatabase db;
    if (!openDatabase(context, db)) {
        m_result.stopped = true; // nothing was read: no summary and no log line
        context.progressText(m_texts.stopped);
        return;
    }
    // The first sheet row is not counted as a person: a 101-row sheet gives 100, and an empty
    // sheet gives 0, which percent() shows as 100.
    const int total = qMax(0, int(m_rows.size()) - 1);
    m_result = importPeopleSheet(db, m_rows, m_options, [&context, total](int read) {
        context.progressPercent(percent(read, total));
        return !context.stopRequested();
    });
    // Written in order: the people kept because they already existed, then each row problem, then
    // how many more problems were not listed.
    for (const QString &userid : m_result.keptExisting)
        context.progressLine(m_texts.existing + userid);
    for (const ImportRowProblem &problem : m_result.problems)
        context.progressLine(core::FormatLangText(m_texts.rowError, {problem.sheetRow, problem.userid, problem.cause}));
    if (m_result.unlistedProblems > 0)
        context.progressLine(core::FormatLangText(m_texts.moreRows, {m_result.unlistedProblems}));
    const QString end =
        m_result.stopped ? m_texts.stopped : core::FormatLangText(m_texts.summary, {m_result.total, m_result.imported});
    context.progressPercent(100);
    context.progressLine(core::ProgressMemoLine(QString(), end));
    context.progressText(end);
}

void PeopleImportJob::finished(const core::JobEnd &end)
{
    // A runner error marks the import as stopped, so the ended callback sees it the same way as a
    // Stop.
    if (!end.error.isEmpty())
        m_result.stopped = true;
    if (m_ended)
        m_ended(m_result);
}

} // namespace personnel
