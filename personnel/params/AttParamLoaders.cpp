/*
 * Fills BasePar and StatRules from the BasePara and Statitems tables. Each loader selects its row;
 * when there is none, it inserts a default row and selects again, then copies the columns into the
 * global by position. LoadBasePara finishes by loading each of the nine rules by its key. The
 * overloads without a database use the data module's connection, or an invalid one when there is
 * no data module, so their queries fail with an error text.
 */
#include "personnel/params/AttParamLoaders.h"

#include "core/database/DataModule.h"
#include "core/database/Dialect.h"
#include "core/language/LanguageTexts.h"

#include <QSqlError>
#include <QSqlQuery>

namespace personnel {

using core::boolFromDb;
using core::GetLangText;

namespace {

// Stores the query's error text only when the caller asked for it, and returns false so callers
// can write return fail(...).
bool fail(const QSqlQuery &q, QString *error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

QSqlDatabase dmConnection()
{
    return core::DM ? core::DM->ADOConnection1() : QSqlDatabase();
}

// The step is used as the settings page shows it: "%8.2f", read back.
long double twoDecimals(double v)
{
    // For example, 0.333 is printed as "    0.33", trimmed, and read back as 0.33.
    return QString::asprintf("%8.2f", v).trimmed().toDouble();
}

} // namespace

bool LoadStatRule(QSqlDatabase db, int index, const QString &itemName, QString *error)
{
    // Checked before StatRules is indexed below.
    if (index < 0 || index >= kStatItemCount) {
        if (error)
            *error = QStringLiteral("statistic item %1 does not exist").arg(index);
        return false;
    }
    const QString select = QStringLiteral(
        "Select Units, MinUnit, SRControl, ISaddup, IsTimes, Showas from Statitems where Itemname=:Itemname");
    QSqlQuery q(db);
    q.prepare(select);
    q.bindValue(QStringLiteral(":Itemname"), itemName);
    if (!q.exec())
        return fail(q, error);
    // A missing row is created with only its name; it is selected again so every value comes from
    // the database.
    if (!q.next()) {
        QSqlQuery ins(db);
        ins.prepare(QStringLiteral("Insert into Statitems (Itemname) values (:Itemname)"));
        ins.bindValue(QStringLiteral(":Itemname"), itemName);
        if (!ins.exec())
            return fail(ins, error);
        q.prepare(select);
        q.bindValue(QStringLiteral(":Itemname"), itemName);
        if (!q.exec())
            return fail(q, error);
        if (!q.next()) {
            if (error)
                *error = QStringLiteral("the Statitems row \"%1\" could not be created").arg(itemName);
            return false;
        }
    }
    // The rule is written only after all queries succeeded, so a failure leaves the previous rule
    // in place.
    TRULE &r = StatRules[std::size_t(index)];
    r.Itemname = itemName;
    r.Units = q.value(0).toInt();
    r.MinUnit = twoDecimals(q.value(1).toDouble());
    r.SRControl = q.value(2).toInt();
    r.Isaddup = boolFromDb(q.value(3));
    r.Istimes = boolFromDb(q.value(4));
    // For example, a stored "ABC" becomes "AB".
    r.Showas = q.value(5).toString().left(2);
    return true;
}

bool LoadBasePara(QSqlDatabase db, QString *error)
{
    const QString select = QStringLiteral(
        "Select Company, Twoday, Noclockin, Noclockout, Isovertime, Latetime, Leavetime, Overtime, Workdaylong, "
        "WOvertime, HOvertime, FOvertime, IsovertimeIn, OvertimeIn, DeductIn, DeductOut, MinWorkLong, MaxWorkLong, "
        "CustomField, RestDays, gw_leave1, gw_leave2, gw_leave3, gr_leave1, gr_leave2, gr_leave3, "
        "gh_leave1, gh_leave2, gh_leave3 from BasePara");
    QSqlQuery q(db);
    if (!q.exec(select))
        return fail(q, error);
    if (!q.next()) {
        const QString company = GetLangText(QStringLiteral("Resource"), QStringLiteral("Company"), QStringLiteral("总公司"));
        QSqlQuery ins(db);
        ins.prepare(QStringLiteral("Insert into BasePara (Company) values (:Company)"));
        ins.bindValue(QStringLiteral(":Company"), company);
        if (!ins.exec())
            return fail(ins, error);
        // Set before the re-select, so if that fails, Company already holds the new name.
        BasePar.Company = company;
        if (!q.exec(select))
            return fail(q, error);
        if (!q.next()) {
            if (error)
                *error = QStringLiteral("the BasePara row could not be created");
            return false;
        }
    }
    // c walks the columns in select order. Each lambda reads one column and advances, so the
    // assignments must follow the column list exactly; a new column goes at the same position in
    // both.
    int c = 0;
    auto i = [&] { return q.value(c++).toInt(); };
    auto b = [&] { return boolFromDb(q.value(c++)); };
    auto d = [&] { return q.value(c++).toDouble(); };
    TBasePar &p = BasePar;
    p.Company = q.value(c++).toString();
    p.Twoday = i();
    p.Noclockin = b();
    p.Noclockout = b();
    p.Isovertime = b();
    p.Latetime = i();
    p.Leavetime = i();
    p.Overtime = i();
    p.Workdaylong = i();
    p.WOvertime = d();
    p.HOvertime = d();
    p.FOvertime = d();
    p.IsovertimeIn = b();
    p.OvertimeIn = i();
    p.DeductIn = b();
    p.DeductOut = b();
    p.MinWorkLong = i();
    p.MaxWorkLong = i();
    p.CustomField = q.value(c++).toString(); // null reads as empty
    p.RestDays = i();
    p.gw_leave1 = d();
    p.gw_leave2 = d();
    p.gw_leave3 = d();
    p.gr_leave1 = d();
    p.gr_leave2 = d();
    p.gr_leave3 = d();
    p.gh_leave1 = d();
    p.gh_leave2 = d();
    p.gh_leave3 = d();
    // Releases the result before the nine rule queries on the same connection.
    q.finish();

    // Stops at the first item that fails; the items loaded before it stay.
    for (int item = 0; item < kStatItemCount; ++item)
        if (!LoadStatRule(db, item, statItemName(item), error))
            return false;
    return true;
}

bool LoadStatRule(int index, const QString &itemName, QString *error)
{
    return LoadStatRule(dmConnection(), index, itemName, error);
}

bool LoadBasePara(QString *error)
{
    return LoadBasePara(dmConnection(), error);
}

} // namespace personnel
