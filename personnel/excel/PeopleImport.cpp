/*
 * Turns the rows of a read personnel sheet into stored people. importPeopleSheet loads department
 * names, registered terminals and the operator's departments once through loadLookups, then walks
 * the rows from the second to the first one with an empty Userid cell. Each row is first measured
 * by overlongCell, then checked against the stored person, built, validated and handed to
 * storeRow, which writes the person and the terminal rights in one transaction. Problems are
 * gathered in the result, and the progress callback is asked after every row whether to go on.
 * sheetHasExistingPeople walks the same rows with the same stop rule.
 */
#include "personnel/excel/PeopleImport.h"

#include "core/database/Dialect.h"
#include "core/language/LangFormat.h"
#include "core/language/SectionTexts.h"
#include "personnel/excel/PeopleWorkbook.h"
#include "personnel/people/CustomFields.h"
#include "personnel/people/PersonStore.h"
#include "personnel/people/PersonValidation.h"
#include "personnel/trees/DeptEditing.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <climits>

namespace personnel {

namespace {

using platform::spreadsheet::SheetRows;

// Trimmed text of a cell; a column past the row's end gives an empty string, since
// QStringList::value returns a default value for an index out of range.
QString cell(const QStringList &row, int column)
{
    return row.value(column).trimmed();
}

// The cell's length without its surrounding blanks, found without copying it.
qsizetype trimmedLength(const QStringList &row, int column)
{
    // A row shorter than the sheet counts its missing cells as empty, of length 0.
    return column < row.size() ? QStringView(row[column]).trimmed().size() : 0;
}

// The sheet's fixed columns, as the export writes them.
enum SheetColumn {
    UserCodeColumn,
    UseridColumn,
    CardColumn,
    NameColumn,
    DeptColumn,
    SexColumn,
    DutyColumn,
    BirthdayColumn,
    EmployDateColumn,
    TelephoneColumn,
    AddressColumn,
    TerminalsColumn,
};

// The Userid column's width (a new person's Userid has at most 12 digits) and a card's digits.
constexpr int kUseridLength = 20;
constexpr int kCardLength = 10;
// The longest text a date cell can be ("yyyy-mm-dd hh:mm:ss").
constexpr int kDateTextLength = 19;
// The longest custom value taken: OtherInfo has no width of its own.
constexpr int kCustomValueLength = 255;

// The longest text a column can go to, and the editor's problem when its cell is longer
// (None: the import's own cause names the column).
struct ColumnCapacity {
    qsizetype length;
    PersonProblem problem;
};

// The terminals column grows with the registered terminals: 10 registered give max(256, 160) = 256
// characters, 40 give 640. Every column past the fixed twelve is a custom field and shares
// kCustomValueLength.
ColumnCapacity columnCapacity(int column, qsizetype registeredTerminals)
{
    switch (column) {
    case UserCodeColumn: return {UserinfoLength::UserCode, PersonProblem::UserCodeTooLong};
    case UseridColumn: return {kUseridLength, PersonProblem::BadUserid};
    case CardColumn: return {kCardLength, PersonProblem::BadCard};
    case NameColumn: return {UserinfoLength::Name, PersonProblem::NameTooLong};
    case DeptColumn: return {kDeptNameLength, PersonProblem::None};
    case SexColumn: return {UserinfoLength::Sex, PersonProblem::DetailTooLong};
    case DutyColumn:
    case TelephoneColumn: return {UserinfoLength::OtherText, PersonProblem::DetailTooLong};
    case AddressColumn: return {UserinfoLength::Address, PersonProblem::DetailTooLong};
    case BirthdayColumn:
    case EmployDateColumn: return {kDateTextLength, PersonProblem::None};
    case TerminalsColumn: // each registered terminal once, with room for blanks
        return {qMax<qsizetype>(256, registeredTerminals * 16), PersonProblem::None};
    default: return {kCustomValueLength, PersonProblem::None};
    }
}

// Why the row's first cell longer than its column can hold is refused; empty when none is. A date
// too long to be one is a date that is not recognised; `registeredTerminals` < 0: the terminals
// column is not read.
QString overlongCell(const QStringList &row, int columns, qsizetype registeredTerminals)
{
    // Only the columns the import reads are measured, the fixed ones and one per custom field, and
    // no more than the row has; the first overlong cell decides the message.
    for (int column = 0; column < qMin<qsizetype>(columns, row.size()); ++column) {
        if (column == TerminalsColumn && registeredTerminals < 0)
            continue;
        const ColumnCapacity capacity = columnCapacity(column, registeredTerminals);
        const qsizetype length = trimmedLength(row, column);
        if (length <= capacity.length)
            continue;
        // A column the editor also checks reports the editor's text for that problem.
        if (capacity.problem != PersonProblem::None)
            return PersonProblemText(capacity.problem);
        // Date columns report an unrecognised date, quoting the cell cut by importQuote; other
        // columns name their 1-based number, so a 300-character value at custom column index 13
        // reads as column 14, 300 characters, 255 allowed. The length is clamped to INT_MAX for
        // the %d argument.
        if (column == BirthdayColumn || column == EmployDateColumn)
            return core::FormatLangText(core::messageText("ImportBadDate", "日期“%s”无法识别。"),
                                        {importQuote(row[column])});
        return core::FormatLangText(
            core::messageText("ImportCellTooLong", "第 %d 列的值有 %d 个字符，超过该列能存放的 %d 个字符。"),
            {column + 1, int(qMin<qsizetype>(length, INT_MAX)), int(capacity.length)});
    }
    return {};
}

// What the import looks up once instead of once a row.
struct ImportLookups {
    QHash<QString, int> deptByName;
    QSet<int> terminals;
    QSet<int> operatorDepts;
};

// Departments are read in Deptid order and only the first id of a name is kept, so two departments
// sharing a name resolve to the lower id. A failed query leaves its lookup empty; of the
// operator's list only the pieces that parse as integers are kept.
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
        // A number is kept once and only if registered: "1, 3,3,x,99" with 1 and 3 registered
        // gives [1, 3].
        if (ok && registered.contains(number) && !numbers.contains(number))
            numbers << number;
    }
    return numbers;
}

// Writes one row: the person by update or insert, then one UserPower row per granted terminal, all
// in one transaction so a failing grant or commit rolls the person back too. Grants are only
// added: the insert-ignore form leaves a right already held untouched, and rights the row does not
// list are not removed. On false, `error` holds the store's, the grant's or the connection's
// message.
bool storeRow(const QSqlDatabase &db, const Person &person, bool exists, const QList<int> &terminals, QString &error)
{
    // transaction, commit and rollback need a non-const handle; a QSqlDatabase copy refers to the
    // same connection.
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
    // Also reached when the store or a grant failed; that first failure's message is kept in
    // preference to the connection's.
    if (!stored.ok || !connection.commit()) {
        error = stored.ok ? connection.lastError().text() : stored.error;
        connection.rollback();
        return false;
    }
    return true;
}

} // namespace

// The four patterns are tried in order, each bare, then with seconds, then with minutes only, and
// the first valid parse wins. Only when none matches is the system locale's short date tried,
// taken at the start of that day. A blank cell is not a failure: it gives a default DbDateTime.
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

QString importQuote(QStringView text)
{
    text = text.trimmed();
    if (text.size() <= kImportQuoteLength)
        return text.toString();
    // The cut falls after 40 characters; when the 40th is the first half of a surrogate pair it
    // moves back one, so a text whose 40th and 41st characters form one pair keeps 39 characters
    // plus the ellipsis.
    qsizetype cut = kImportQuoteLength;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut).toString() + QChar(0x2026);
}

// Measures the Userid cell before copying it, skips a Userid longer than its column without
// querying, and stops at the first blank Userid as the import does.
bool sheetHasExistingPeople(const QSqlDatabase &db, const SheetRows &rows)
{
    PersonStore store(db);
    for (size_t r = 1; r < rows.size(); ++r) {
        const qsizetype length = trimmedLength(rows[r], UseridColumn);
        if (length == 0)
            break;
        if (length <= kUseridLength && store.exists(cell(rows[r], UseridColumn)))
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
    // Row 0 holds the headings; reading stops at the first row whose Userid is blank, and rows
    // below it are never read.
    for (size_t r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        // 1-based as the operator sees the sheet: vector index 1 is sheet row 2.
        const int sheetRow = static_cast<int>(r) + 1;
        if (trimmedLength(row, UseridColumn) == 0)
            break;
        // Counts every row reached, whatever becomes of it.
        ++result.total;
        // Only the first kImportListedProblems problems keep their row and quoted Userid; later
        // ones only raise unlistedProblems, so problemCount still counts them all.
        auto problem = [&](const QString &cause) {
            if (result.problems.size() < size_t(kImportListedProblems))
                result.problems.push_back({sheetRow, importQuote(row[UseridColumn]), cause});
            else
                ++result.unlistedProblems;
        };
        // Asked after every row, stored or not; false marks the result stopped and ends the loop,
        // so later rows are not counted in total.
        auto goOn = [&] {
            if (progress && !progress(result.total)) {
                result.stopped = true;
                return false;
            }
            return true;
        };

        // No cell is copied or looked up before it is known to fit where it goes.
        if (const QString tooLong = overlongCell(row, kPeopleSheetFixedColumns + fieldCount,
                                                 options.newPeopleOnly ? -1 : lookups.terminals.size());
            !tooLong.isEmpty()) {
            // The row is refused before any copy or lookup; with newPeopleOnly the terminals
            // column gets -1 and is not measured, as its cell is never read.
            problem(tooLong);
            if (!goOn())
                break;
            continue;
        }
        const QString userid = cell(row, UseridColumn);
        // One load per row tells whether the Userid is stored and, when overwriting, gives the
        // values the sheet does not replace.
        const std::optional<Person> existing = store.load(userid);
        // For a stored Userid: under newPeopleOnly it is a problem; without overwrite it is only
        // listed in keptExisting, not a problem; with overwrite it must be in one of the
        // operator's departments.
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

        // An overwritten person starts from the stored record, so fields the sheet does not carry,
        // and OtherInfo when the encoded values are dropped below, keep their stored values.
        Person person = existing.value_or(Person{});
        person.Userid = userid;
        // An empty personnel number or name falls back to the Userid; an unknown or empty
        // department name falls back to Deptid 1.
        person.UserCode = cell(row, 0).isEmpty() ? userid : cell(row, 0);
        person.CardNum = cell(row, 2);
        person.Name = cell(row, 3).isEmpty() ? userid : cell(row, 3);
        person.Deptid = lookups.deptByName.value(cell(row, 4), 1);
        person.Sex = cell(row, 5);
        person.Duty = cell(row, 6);
        person.Telephone = cell(row, 9);
        person.Address = cell(row, 10);
        // A blank date gives an empty value, not a failure; a bad one is reported below, after the
        // other fields are built.
        const auto birthday = importDateText(cell(row, 7));
        const auto employDate = importDateText(cell(row, 8));
        QStringList customValues;
        for (int f = 0; f < fieldCount; ++f)
            customValues << cell(row, kPeopleSheetFixedColumns + f);

        QString cause;
        // ValidatePerson runs only when both dates parse; the cause quotes the birthday cell when
        // it failed, else the hire date. The !existing argument tells it the person is new.
        if (!birthday || !employDate) {
            cause = core::FormatLangText(core::messageText("ImportBadDate", "日期“%s”无法识别。"),
                                         {importQuote(!birthday ? cell(row, 7) : cell(row, 8))});
        } else if (const PersonProblem check = ValidatePerson(person, !existing, customValues, store);
                   check != PersonProblem::None) {
            cause = PersonProblemText(check);
        }
        if (cause.isEmpty()) {
            person.Birthday = *birthday;
            person.EmployDate = *employDate;
            const QString otherInfo = EncodeOtherInfo(options.customFieldNames, customValues);
            // An encoded text of exactly fieldCount commas is not stored, like an empty one.
            if (!otherInfo.isEmpty() && otherInfo != QString(fieldCount, QLatin1Char(',')))
                person.OtherInfo = otherInfo;
            // Rights come from column 12 only in the full import; newPeopleOnly grants none.
            const QList<int> rights = options.newPeopleOnly ? QList<int>() : grantedTerminals(cell(row, 11), lookups.terminals);
            // storeRow writes its failure into cause, so a failed store is listed like a failed
            // check; imported counts only committed rows.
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
