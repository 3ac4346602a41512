/*
 * Writes people out as .xlsx workbooks in the layout the import reads back, and gives the lookups
 * the export needs. ExportUsersToExcel loads every person once through loadPeople and every
 * terminal right once through userMachinesMap, then writes a heading row and one row per requested
 * Userid into a side file that replaces the target only after it closes. peopleSheetHeadings takes
 * the headings from the language file, peopleOfDepartments picks Userids by department, and
 * writePeopleTemplate writes only the first 11 headings.
 */
#include "personnel/excel/PeopleWorkbook.h"

#include "core/database/Dialect.h"
#include "core/language/LanguageTexts.h"
#include "personnel/people/CustomFields.h"
#include "platform/spreadsheet/XlsxWriter.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace personnel {

namespace {

struct SheetPerson {
    QStringList cells; // the fixed columns but the terminals
    QString otherInfo;
};

// The first ten characters of a date value, its day: "2021-04-05T00:00:00" gives "2021-04-05"; a
// NULL gives an empty text.
QString dayOf(const QVariant &value)
{
    return value.toString().left(10);
}

// Every person keyed by Userid, with the department name from a left join, so a Deptid naming no
// department gives an empty name. On a failed query `error` is set and the map is empty.
QHash<QString, SheetPerson> loadPeople(const QSqlDatabase &db, QString &error)
{
    QHash<QString, SheetPerson> people;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select u.Userid, u.UserCode, u.Cardnum, u.Name, d.DeptName, u.Sex, u.Duty, u.Birthday, "
                               "u.EmployDate, u.Telephone, u.Address, u.OtherInfo from Userinfo u "
                               "left join Dept d on d.Deptid = u.Deptid"))) {
        error = q.lastError().text();
        return people;
    }
    while (q.next()) {
        SheetPerson person;
        // Index 1 before 0 puts UserCode before Userid, so the cells follow sheet columns 1 to 11.
        for (int i : {1, 0, 2, 3, 4, 5, 6})
            person.cells << q.value(i).toString();
        person.cells << dayOf(q.value(7)) << dayOf(q.value(8)) << q.value(9).toString() << q.value(10).toString();
        person.otherInfo = q.value(11).toString();
        people.insert(q.value(0).toString(), person);
    }
    return people;
}

} // namespace

// The eleven fixed headings come from Resource EmployeeField1 to EmployeeField11 with built-in
// defaults and the terminals heading from a main-window grid caption; the language file may
// override each.
PeopleSheetHeadings peopleSheetHeadings(const QString &customFieldText)
{
    static const char *const defaults[] = {"人员编号", "考勤号", "卡号", "姓名", "部门", "性别",
                                           "职务", "出生日期", "聘用日期", "联系电话", "联系地址"};
    PeopleSheetHeadings headings;
    for (int i = 0; i < 11; ++i)
        headings.fixed << core::GetLangText(QStringLiteral("Resource"), QStringLiteral("EmployeeField%1").arg(i + 1),
                                            QString::fromUtf8(defaults[i]));
    headings.fixed << core::GetLangText(QStringLiteral("FrmMain"), QStringLiteral("cxGrid2DBTableView1Column12.Caption"),
                                        QStringLiteral("机器"));
    headings.customFields = ParseCustomFieldNames(customFieldText);
    return headings;
}

QHash<QString, QString> userMachinesMap(const QSqlDatabase &db)
{
    QHash<QString, QString> machines;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("select Userid, ClientNumber from UserPower order by Userid, ClientNumber"));
    // Rows arrive sorted by Userid and ClientNumber, so each list grows in that order: rights on 3
    // and 1 give "1,3".
    while (q.next()) {
        QString &list = machines[q.value(0).toString()];
        if (!list.isEmpty())
            list += QLatin1Char(',');
        list += q.value(1).toString();
    }
    return machines;
}

QString GetUserMachines(const QSqlDatabase &db, const QString &userid)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select ClientNumber from UserPower where Userid = :userid order by ClientNumber"));
    q.bindValue(QStringLiteral(":userid"), userid);
    QStringList numbers;
    if (q.exec())
        while (q.next())
            numbers << q.value(0).toString();
    return numbers.join(QLatin1Char(','));
}

QStringList peopleOfDepartments(const QSqlDatabase &db, const QString &deptList)
{
    QStringList placeholders;
    QList<int> ids;
    // Pieces that are not integers are skipped and each kept id gets its own named placeholder:
    // "0, x,5" binds :d0 = 0 and :d1 = 5. With no valid id no query runs and the list is empty.
    for (const QString &piece : deptList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = piece.trimmed().toInt(&ok);
        if (ok) {
            placeholders << QStringLiteral(":d%1").arg(ids.size());
            ids << id;
        }
    }
    QStringList userids;
    if (ids.isEmpty())
        return userids;
    const core::Dialect dialect = core::Dialect::of(db);
    QSqlQuery q(db);
    // The dialect gives the order expression that sorts Userids as numbers, 9 before 10.
    q.prepare(QStringLiteral("select Userid from Userinfo where Deptid in (%1) order by %2")
                  .arg(placeholders.join(QLatin1Char(',')), dialect.numeric(QStringLiteral("Userid"))));
    for (int i = 0; i < ids.size(); ++i)
        q.bindValue(placeholders[i], ids[i]);
    if (q.exec())
        while (q.next())
            userids << q.value(0).toString();
    return userids;
}

PeopleExportResult ExportUsersToExcel(const QSqlDatabase &db, const QStringList &userids, const QString &path,
                                      const PeopleSheetHeadings &headings, const std::function<bool(int)> &progress)
{
    PeopleExportResult result;
    const QHash<QString, SheetPerson> people = loadPeople(db, result.error);
    if (!result.error.isEmpty())
        return result;
    const QHash<QString, QString> machines = userMachinesMap(db);

    using platform::spreadsheet::CellFormat;
    CellFormat text;
    text.numberFormat = QStringLiteral("@");
    CellFormat date;
    date.numberFormat = QStringLiteral("yyyy-mm-dd");
    const int fieldCount = static_cast<int>(headings.customFields.size());
    const int columns = kPeopleSheetFixedColumns + fieldCount;

    // The workbook goes to path + ".part"; the block ends the writer's life before the rename.
    const QString partial = path + QStringLiteral(".part");
    {
        platform::spreadsheet::XlsxWriter book(partial);
        book.addSheet(QStringLiteral("Sheet1"));
        for (int c = 0; c < columns; ++c) {
            book.setColumnWidth(c, 12);
            book.writeText(0, c, c < kPeopleSheetFixedColumns ? headings.fixed.value(c) : headings.customFields[c - kPeopleSheetFixedColumns],
                           text);
        }
        int row = 1;
        // Rows follow the order of `userids`; an id missing from the loaded people leaves no gap,
        // since row advances only for people written.
        for (const QString &userid : userids) {
            const auto person = people.constFind(userid);
            if (person == people.constEnd())
                continue;
            for (int c = 0; c < 11; ++c) {
                const QString &value = person->cells[c];
                // Columns 7 and 8 hold the dates; one that parses as yyyy-MM-dd becomes a date
                // cell, anything else, empty included, a text cell.
                const QDate day = c == 7 || c == 8 ? QDate::fromString(value, QStringLiteral("yyyy-MM-dd")) : QDate();
                if (day.isValid())
                    book.writeDate(row, c, day, date);
                else
                    book.writeText(row, c, value, text);
            }
            book.writeText(row, 11, machines.value(userid), text);
            const QStringList values = DecodeOtherInfo(person->otherInfo, fieldCount);
            for (int f = 0; f < fieldCount; ++f)
                book.writeText(row, kPeopleSheetFixedColumns + f, values.value(f), text);
            ++row;
            ++result.written;
            // Asked after each person written; false ends the loop and sets stopped, and the rows
            // so far are still saved.
            if (progress && !progress(result.written)) {
                result.stopped = true;
                break;
            }
        }
        // A stopped export still saves the people written so far; the caller reports the stop.
        if (!book.close(&result.error)) {
            // A failed close leaves no .part file; error holds the writer's message.
            QFile::remove(partial);
            return result;
        }
    }
    // The finished file replaces an old one only once it is complete.
    QFile::remove(path);
    // On a failed rename the side file is removed and the result stays not ok.
    if (!QFile::rename(partial, path)) {
        result.error = QStringLiteral("cannot write %1").arg(path);
        QFile::remove(partial);
        return result;
    }
    // Also set for a stopped export, alongside stopped.
    result.ok = true;
    return result;
}

// Writes the first kPeopleTemplateColumns headings as text cells of width 12, like the export's
// heading row, with no person rows.
bool writePeopleTemplate(const QString &path, const PeopleSheetHeadings &headings, QString &error)
{
    using platform::spreadsheet::CellFormat;
    CellFormat text;
    text.numberFormat = QStringLiteral("@");
    platform::spreadsheet::XlsxWriter book(path);
    book.addSheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < kPeopleTemplateColumns; ++c) {
        book.setColumnWidth(c, 12);
        book.writeText(0, c, headings.fixed.value(c), text);
    }
    return book.close(&error);
}

} // namespace personnel
