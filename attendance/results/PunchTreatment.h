#pragma once

#include "attendance/engine/MemoryTables.h"

#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>
#include <vector>

// Manual treatment of evaluated punches: a plan written into the memory rows, then carried out on
// the record table with a row in the record edit log.
namespace attendance {

inline constexpr int kPlanDelete = 50;
inline constexpr int kPlanNone = 51;

struct TreatmentTexts {
    std::array<QString, 16> statusNames; // StatusText of statuses 0 ... 15
    QString deletion;   // the deletion plan (DisposeRecordText)
    QString normal;     // [Resource] RecordErrorType1
    QString manual;     // [Resource] RecordErrorType5
    QString whys;       // [Resource] RecordEditWhys3
    QString operatorName;

    static TreatmentTexts current(); // the statuses, language and operator as they stand now
};

// Writes plan `code` (0-15 a status, kPlanDelete, kPlanNone) into the rows with these Lsh.
void setDisposePlan(TMemRecord &table, const std::vector<qint64> &lshs, int code, const TreatmentTexts &texts);

// The plan code of a row's plan: the deletion text, else the first status of that name; none for
// an empty or unknown plan.
std::optional<int> planCode(const QString &plan, const TreatmentTexts &texts);

// What became of the plans carried out.
struct TreatmentOutcome {
    int done = 0;
    int notFound = 0;  // no stored punch for the row: it keeps its plan
    QString error;     // the database's text of the failure that ended the work
};

// Carries out the plans of the rows with these Lsh. Each punch is found by the row's ULogid and
// exact Userid, else at the row's exact second, else one second either side; its log row and its
// change are one transaction. A failure rolls that punch back and ends the work.
TreatmentOutcome executeDisposePlans(QSqlDatabase db, TMemRecord &table, const std::vector<qint64> &lshs,
                                     const TreatmentTexts &texts);

} // namespace attendance
