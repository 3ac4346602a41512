#pragma once

#include "core/jobs/Job.h"
#include "platform/spreadsheet/SheetReader.h"

#include <QString>
#include <functional>
#include <optional>

namespace personnel {

// What reading a people sheet may cost: its fixed columns and one per custom field are read, the
// reader's caps hold for the rest.
platform::spreadsheet::SheetLimits peopleSheetLimits(int customFieldCount);

// The texts of reading a people sheet, taken on the user-interface thread before the job is posted.
struct PeopleSheetTexts {
    QString title;          // the progress window's caption and first line
    QString failed;         // ErrorExcel
    QString stopped;        // CommProcess3
    QString tooManyRows;    // ExcelTooManyRows ("%d")
    QString tooManyCells;   // ExcelTooManyCells ("%d")
    QString tooMuchData;    // ExcelTooMuchData ("%d" megabytes)
    QString tooManyStrings; // ExcelTooManyStrings ("%d")
    static PeopleSheetTexts current();
};

// Why a sheet was not read, in the language file's words: ErrorExcel and the cause.
QString sheetReadCause(const QString &error, platform::spreadsheet::SheetRefusal refusal,
                       const platform::spreadsheet::SheetLimits &limits, const PeopleSheetTexts &texts);

struct PeopleSheetRead {
    std::optional<platform::spreadsheet::SheetRows> rows; // nullopt: not read (cause) or stopped
    QString cause;
    bool stopped = false;
    bool hasExistingPeople = false; // checked when the job was posted with a database
};

// Reads and checks a people sheet on the long-work runner, with progress and Stop; when posted with
// a database it also finds whether the sheet names people already stored (the overwrite question is
// asked afterwards, on the user-interface thread). `ended` gets the result there.
class PeopleSheetReadJob final : public core::Job {
public:
    PeopleSheetReadJob(QString path, platform::spreadsheet::SheetLimits limits, PeopleSheetTexts texts,
                       std::function<void(PeopleSheetRead &)> ended);
    void run(core::JobContext &context) override;
    void finished(const core::JobEnd &end) override;

private:
    QString m_path;
    platform::spreadsheet::SheetLimits m_limits;
    PeopleSheetTexts m_texts;
    std::function<void(PeopleSheetRead &)> m_ended;
    PeopleSheetRead m_result;
};

} // namespace personnel
