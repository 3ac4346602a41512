#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The reference tables of the settings pages: status names, leave classes, work codes and
// holidays. Every add and edit reports a refusal or the database's error; none fails silently.
namespace personnel {

enum class RefOutcome { Done, Refused, InUse, DatabaseError };

struct RefResult {
    RefOutcome outcome = RefOutcome::Done;
    QString error; // the database's text after DatabaseError
    bool ok() const { return outcome == RefOutcome::Done; }
};

// LeaveClass.ViewColor keeps the colour as the integer 0x00BBGGRR (red in the low byte), as
// databases of the earlier program hold it; the schema's default 65535 is yellow.
int ViewColorFromColor(const QColor &color);
QColor ColorFromViewColor(int viewColor);

// The rounding of a leave class or work code.
struct RoundingRule {
    int Units = 0;        // 0 minutes, 1 hours, 2 work days
    double MinUnit = 1;
    int SRControl = 2;    // 0 down, 1 up, 2 nearest
    bool ISaddup = true;
    bool IsTimes = false;
};

struct LeaveClassRow {
    int Classid = 0;
    QString Classname;
    int ViewColor = 65535;
    RoundingRule rule;
    QString Showas;
    bool IsLeave = false;
};

// Status names: the character exported and the description.
RefResult SaveStatus(QSqlDatabase db, int statusId, const QString &statusChar, const QString &statusText);

QList<LeaveClassRow> ReadLeaveClasses(QSqlDatabase db);
// Refused: an empty name or the business-trip text (compared after trimming, without regard to case).
RefResult AddLeaveClass(QSqlDatabase db, const LeaveClassRow &row, const QString &businessTripText);
RefResult UpdateLeaveClass(QSqlDatabase db, const LeaveClassRow &row, const QString &businessTripText);
// InUse when leave records name one of the classes; then none is deleted.
RefResult DeleteLeaveClasses(QSqlDatabase db, const QList<int> &classIds);

struct WorkCodeRow {
    QString workid;   // up to seven digits
    QString workname;
    RoundingRule rule;
};
// Refused: an id that is not one to seven digits, or an empty name.
RefResult AddWorkCode(QSqlDatabase db, const WorkCodeRow &row);
// The row of oldId takes the editor's values (its id too).
RefResult UpdateWorkCode(QSqlDatabase db, const QString &oldId, const WorkCodeRow &row);
RefResult DeleteWorkCodes(QSqlDatabase db, const QStringList &ids);

struct HolidayRow {
    int Holidayid = 0;
    QString Name;
    QDate BDate;
    int Days = 1; // 1-100
};
QList<HolidayRow> ReadHolidays(QSqlDatabase db);
// Refused: an empty name, no date or days outside 1-100.
RefResult AddHoliday(QSqlDatabase db, const HolidayRow &row);
RefResult UpdateHoliday(QSqlDatabase db, const HolidayRow &row);
RefResult DeleteHolidays(QSqlDatabase db, const QList<int> &holidayIds);

} // namespace personnel
