#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>

namespace personnel {

// The personnel sheet shared by the export and the import: row 1 the headings, one person a row;
// columns: personnel number, Userid, card, name, department name, sex, duty, birthday, hire date,
// telephone, address, terminal numbers ("1,3"), then one column per custom field.
inline constexpr int kPeopleSheetFixedColumns = 12;

struct PeopleSheetHeadings {
    QStringList fixed;        // the 12 headings of the fixed columns
    QStringList customFields; // the custom-field names, in their order
};

// The headings in the current language, for a custom-field list as stored in BasePara
// ("name," each). Taken on the user-interface thread before a job starts.
PeopleSheetHeadings peopleSheetHeadings(const QString &customFieldText);

// The terminal numbers on which each person holds a right, ascending, joined by ","; one query.
QHash<QString, QString> userMachinesMap(const QSqlDatabase &db);
// The same for one person.
QString GetUserMachines(const QSqlDatabase &db, const QString &userid);

// The people of the given departments ("0,1,5"; other text is ignored) in numeric Userid order.
QStringList peopleOfDepartments(const QSqlDatabase &db, const QString &deptList);

struct PeopleExportResult {
    bool ok = false;
    bool stopped = false;
    int written = 0;
    QString error; // the cause when not ok
};

// Writes the people (in the given order; ids that name nobody are passed over) into a new .xlsx
// workbook. `progress` is told the count written so far and returns false to stop; a stopped
// export saves the caption row and the people written before the stop (ok and stopped both set).
PeopleExportResult ExportUsersToExcel(const QSqlDatabase &db, const QStringList &userids, const QString &path,
                                      const PeopleSheetHeadings &headings,
                                      const std::function<bool(int written)> &progress = {});

// The blank employee template of the setup wizard ("ACMode/<language>.xlsx"): the headings of the
// first 11 columns in row 1, the columns formatted as the export formats them.
inline constexpr int kPeopleTemplateColumns = 11;
bool writePeopleTemplate(const QString &path, const PeopleSheetHeadings &headings, QString &error);

} // namespace personnel
