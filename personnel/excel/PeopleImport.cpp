#include "personnel/excel/PeopleImport.h"

#include "core/database/Dialect.h"
#include "core/language/LangFormat.h"
#include "core/language/SectionTexts.h"
#include "personnel/excel/PeopleWorkbook.h"
#include "personnel/people/CustomFields.h"
#include "personnel/people/PersonStore.h"
#include "personnel/people/PersonValidation.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace personnel {

namespace {

using platform::spreadsheet::SheetRows;

QString cell(const QStringList &row, int column)
{
    return row.value(column).trimmed();
}

// What the import looks up once instead of once a row.
struct ImportLookups {
    QHash<QString, int> deptByName;
    QSet<int> terminals;
    QSet<int> operatorDepts;
};

ImportLookups loadLookups(const QSqlDatabase &db, const QString &deptList)
{
    ImportLookups lookups;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("select Deptid, DeptName from Dept order by Deptid")))
        while (q.next())
            if (!lookups.deptByName.contains(q.value(1).toString()))
                lookups.deptByName.insert(q.value(1).toString(), q.value(0).toInt());
    if (q.exec(QStringLiteral("select ClientNumber from FingerClient")))
        while (q.next())
            lookups.terminals.insert(q.value(0).toInt());
    for (const QString &piece : deptList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = piece.trimmed().toInt(&ok);
        if (ok)
            lookups.operatorDepts.insert(id);
    }
    return lookups;
}

// The registered terminals of a list like "1, 3,99"; others are passed over.
QList<int> grantedTerminals(const QString &list, const QSet<int> &registered)
{
    QList<int> numbers;
    for (const QString &piece : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int number = piece.trimmed().toInt(&ok);
        if (ok && registered.contains(number) && !numbers.contains(number))
            numbers << number;
    }
    return numbers;
}

bool storeRow(const QSqlDatabase &db, const Person &person, bool exists, const QList<int> &terminals, QString &error)
{
    QSqlDatabase connection = db;
    if (!connection.transaction()) {
        error = connection.lastError().text();
        return false;
    }
    PersonStore store(db);
    StoreResult stored = exists ? store.update(person) : store.insert(person);
    if (stored.ok) {
        QSqlQuery grant(db);
        grant.prepare(core::Dialect::of(db).insertIgnore(QStringLiteral("UserPower"),
                                                          {QStringLiteral("Userid"), QStringLiteral("ClientNumber"),
                                                           QStringLiteral("PowerFlag")}));
        for (const int terminal : terminals) {
            grant.bindValue(QStringLiteral(":Userid"), person.Userid);
            grant.bindValue(QStringLiteral(":ClientNumber"), terminal);
            grant.bindValue(QStringLiteral(":PowerFlag"), 0);
            if (!grant.exec()) {
                stored = {false, grant.lastError().text()};
                break;
            }
        }
    }
    if (!stored.ok || !connection.commit()) {
        error = stored.ok ? connection.lastError().text() : stored.error;
        connection.rollback();
        return false;
    }
    return true;
}

} // namespace

std::optional<core::DbDateTime> importDateText(const QString &text)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return core::DbDateTime();
    for (const char *format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d"}) {
        const QString pattern = QString::fromLatin1(format);
        for (const QString &withTime : {pattern, pattern + QStringLiteral(" H:mm:ss"), pattern + QStringLiteral(" H:mm")}) {
            const QDateTime moment = QDateTime::fromString(value, withTime);
            if (moment.isValid())
                return core::DbDateTime::fromDateTime(moment);
        }
    }
    const QDate local = QLocale::system().toDate(value, QLocale::ShortFormat);
    if (local.isValid())
        return core::DbDateTime::startOfDay(local);
    return std::nullopt;
}

bool sheetHasExistingPeople(const QSqlDatabase &db, const SheetRows &rows)
{
    PersonStore store(db);
    for (size_t r = 1; r < rows.size(); ++r) {
        const QString userid = cell(rows[r], 1);
        if (userid.isEmpty())
            break;
        if (store.exists(userid))
            return true;
    }
    return false;
}

PeopleImportResult importPeopleSheet(const QSqlDatabase &db, const SheetRows &rows, const PeopleImportOptions &options,
                                     const std::function<bool(int)> &progress)
{
    PeopleImportResult result;
    const ImportLookups lookups = loadLookups(db, options.operatorDeptList);
    const int fieldCount = static_cast<int>(options.customFieldNames.size());
    PersonStore store(db);
    for (size_t r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        const int sheetRow = static_cast<int>(r) + 1;
        const QString userid = cell(row, 1);
        if (userid.isEmpty())
            break;
        ++result.total;
        auto problem = [&](const QString &cause) { result.problems.push_back({sheetRow, userid, cause}); };
        auto goOn = [&] {
            if (progress && !progress(result.total)) {
                result.stopped = true;
                return false;
            }
            return true;
        };

        const std::optional<Person> existing = store.load(userid);
        if (existing && options.newPeopleOnly) {
            problem(PersonProblemText(PersonProblem::DuplicateUserid));
            if (!goOn())
                break;
            continue;
        }
        if (existing && !options.overwrite) {
            result.keptExisting << userid;
            if (!goOn())
                break;
            continue;
        }
        if (existing && !lookups.operatorDepts.contains(existing->Deptid)) {
            problem(core::messageText("ImportOutsideDepts", "此人员不在您管理的部门中，不能覆盖。"));
            if (!goOn())
                break;
            continue;
        }

        Person person = existing.value_or(Person{});
        person.Userid = userid;
        person.UserCode = cell(row, 0).isEmpty() ? userid : cell(row, 0);
        person.CardNum = cell(row, 2);
        person.Name = cell(row, 3).isEmpty() ? userid : cell(row, 3);
        person.Deptid = lookups.deptByName.value(cell(row, 4), 1);
        person.Sex = cell(row, 5);
        person.Duty = cell(row, 6);
        person.Telephone = cell(row, 9);
        person.Address = cell(row, 10);
        const auto birthday = importDateText(cell(row, 7));
        const auto employDate = importDateText(cell(row, 8));
        QStringList customValues;
        for (int f = 0; f < fieldCount; ++f)
            customValues << cell(row, kPeopleSheetFixedColumns + f);

        QString cause;
        if (!birthday || !employDate) {
            cause = core::FormatLangText(core::messageText("ImportBadDate", "日期“%s”无法识别。"),
                                         {!birthday ? cell(row, 7) : cell(row, 8)});
        } else if (const PersonProblem check = ValidatePerson(person, !existing, customValues, store);
                   check != PersonProblem::None) {
            cause = PersonProblemText(check);
        }
        if (cause.isEmpty()) {
            person.Birthday = *birthday;
            person.EmployDate = *employDate;
            const QString otherInfo = EncodeOtherInfo(options.customFieldNames, customValues);
            if (!otherInfo.isEmpty() && otherInfo != QString(fieldCount, QLatin1Char(',')))
                person.OtherInfo = otherInfo;
            const QList<int> rights = options.newPeopleOnly ? QList<int>() : grantedTerminals(cell(row, 11), lookups.terminals);
            if (storeRow(db, person, existing.has_value(), rights, cause))
                ++result.imported;
        }
        if (!cause.isEmpty())
            problem(cause);
        if (!goOn())
            break;
    }
    return result;
}

} // namespace personnel
