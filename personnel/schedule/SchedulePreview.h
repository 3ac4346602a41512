#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

// The staff-schedule view shows what the attendance engine makes of a person's fixed schedule.
// The engine lies above personnel, so app/main.cpp hands its preview in here.
namespace personnel {

struct PreviewPeriod {
    QString day; // "yyyy-MM-dd"
    QString timeName;
    QString onTime, offTime;
};

struct PreviewRequest {
    QString userid, userCode;
    bool restOnHolidays = false;
    QDate from, to;
};

// The periods of each day of [from, to], ordered by start time; throws std::runtime_error with
// the reason when the database fails.
using SchedulePreviewSource = std::function<std::vector<PreviewPeriod>(QSqlDatabase db, const PreviewRequest &request)>;

void setSchedulePreview(SchedulePreviewSource source); // nullptr: the view stays empty
const SchedulePreviewSource &schedulePreview();

} // namespace personnel
