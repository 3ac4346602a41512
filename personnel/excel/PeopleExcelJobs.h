#pragma once

#include "core/jobs/Job.h"
#include "personnel/excel/PeopleImport.h"
#include "personnel/excel/PeopleWorkbook.h"

#include <QStringList>
#include <functional>

namespace personnel {

// The texts the personnel jobs show, read on the user-interface thread before posting.
struct PeopleJobTexts {
    QString title;    // "导出人员资料" / "导入人员资料"
    QString done;     // CommProcess2 (export)
    QString stopped;  // CommProcess3
    QString failed;   // ErrorExcel (export)
    QString existing; // ImportUserProcess4 (import)
    QString rowError; // ImportUserRowError (import, "%d %s %s")
    QString moreRows; // ImportMoreProblems (import, "%d"): the rows not stored beyond those listed
    QString summary;  // ImportUserProcess2 (import, "%d %d")
    static PeopleJobTexts current();
};

// Writes the people to the workbook on the long-work runner's connection, Stop between rows;
// `ended` gets the result on the user-interface thread.
class PeopleExportJob final : public core::Job {
public:
    PeopleExportJob(QStringList userids, QString path, PeopleSheetHeadings headings, PeopleJobTexts texts,
                    std::function<void(const PeopleExportResult &)> ended);
    void run(core::JobContext &context) override;
    void finished(const core::JobEnd &end) override;

private:
    QStringList m_userids;
    QString m_path;
    PeopleSheetHeadings m_headings;
    PeopleJobTexts m_texts;
    std::function<void(const PeopleExportResult &)> m_ended;
    PeopleExportResult m_result;
};

// Stores the sheet's rows on the long-work runner's connection, Stop between rows, each row
// reported that could not be stored; `ended` gets the result on the user-interface thread.
class PeopleImportJob final : public core::Job {
public:
    PeopleImportJob(platform::spreadsheet::SheetRows rows, PeopleImportOptions options, PeopleJobTexts texts,
                    std::function<void(const PeopleImportResult &)> ended);
    void run(core::JobContext &context) override;
    void finished(const core::JobEnd &end) override;

private:
    platform::spreadsheet::SheetRows m_rows;
    PeopleImportOptions m_options;
    PeopleJobTexts m_texts;
    std::function<void(const PeopleImportResult &)> m_ended;
    PeopleImportResult m_result;
};

} // namespace personnel
