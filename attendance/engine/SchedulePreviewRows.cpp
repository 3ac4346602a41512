/*
 * Runs the schedule preview against a repository on the given connection, into a local MemClass
 * defined with the usual columns. The request's dates are converted to day numbers first. Each
 * row's date, period name and on and off texts are then copied out in the table's final order.
 */
#include "attendance/engine/SchedulePreviewRows.h"

#include "attendance/engine/CivilTime.h"
#include "attendance/engine/ScheduleExpansion.h"
#include "attendance/engine/SqlAttendanceRepository.h"

namespace attendance {

std::vector<personnel::PreviewPeriod> PreviewSchedule(QSqlDatabase db, const personnel::PreviewRequest &request)
{
    SqlAttendanceRepository repo(db);
    TMemClass memClass{QStringLiteral("MemClass")};
    defineMemClass(memClass);
    BuildSchedulePreview(repo, memClass, request.userid, request.userCode, request.restOnHolidays, dayFromDate(request.from),
                         dayFromDate(request.to));
    std::vector<personnel::PreviewPeriod> rows;
    rows.reserve(size_t(memClass.rowCount()));
    for (int r = 0; r < memClass.rowCount(); ++r) {
        const TMemClassRow &row = memClass.row(r);
        rows.push_back({row.UDate, row.TimeName, row.OnTime, row.OffTime});
    }
    return rows;
}

} // namespace attendance
