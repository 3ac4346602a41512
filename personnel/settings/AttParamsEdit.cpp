/*
 * Converts the attendance-parameter page's edits to and from stored values and writes them. The
 * rest-day helpers pack seven flags into bits. The parse helpers turn typed text into numbers,
 * with defaults for text that is not a number. The two save functions write BasePara and a
 * Statitems row with bound values. SaveBasePara ends by reloading, so the parameters in memory
 * match the row. SaveStatRule changes StatRules only after its row is written.
 */
#include "personnel/settings/AttParamsEdit.h"

#include "core/database/Dialect.h"
#include "personnel/params/AttParamLoaders.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace personnel {

int RestDaysMask(const std::array<bool, 7> &days)
{
    // Saturday and Sunday (indices 5 and 6) give 32 + 64 = 96.
    int mask = 0;
    for (int i = 0; i < 7; ++i)
        if (days[std::size_t(i)])
            mask |= 1 << i;
    return mask;
}

std::array<bool, 7> RestDaysOf(int mask)
{
    // Only bits 0 to 6 are read; any higher bits of the mask are ignored.
    std::array<bool, 7> days{};
    for (int i = 0; i < 7; ++i)
        days[std::size_t(i)] = (mask >> i) & 1;
    return days;
}

std::optional<double> ParseRateText(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // A value that rounds to zero at four decimals counts as zero and becomes 1; for example
    // 0.00004 gives round(0.4) = 0.
    return std::round(value * 10000) == 0 ? 1.0 : value;
}

double ParseLevelText(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Unlike the rate parse, failure yields 0 rather than nullopt, and a typed 0 stays 0.
    return ok && std::isfinite(value) ? value : 0.0;
}

QString RateText(double value)
{
    // 1.5 formats as "    1.50", and trimming gives "1.50".
    return QString::asprintf("%8.2f", value).trimmed();
}

QString ShortestText(double value)
{
    // Up to 15 significant digits, so 0.1 shows as "0.1" and not as a long binary expansion.
    return QString::number(value, 'g', 15);
}

bool SaveBasePara(QSqlDatabase db, const TBasePar &v, QString *error)
{
    // The UPDATE has no WHERE clause and sets every BasePara row. Making sure a row exists first
    // keeps the UPDATE from matching nothing.
    if (!EnsureBaseParaRow(db, error))
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "UPDATE BasePara SET Workdaylong = :Workdaylong, Twoday = :Twoday, Noclockin = :Noclockin, Noclockout = :Noclockout, "
        "Isovertime = :Isovertime, Latetime = :Latetime, Leavetime = :Leavetime, Overtime = :Overtime, "
        "WOvertime = :WOvertime, HOvertime = :HOvertime, FOvertime = :FOvertime, IsovertimeIn = :IsovertimeIn, "
        "OvertimeIn = :OvertimeIn, DeductIn = :DeductIn, DeductOut = :DeductOut, MinWorkLong = :MinWorkLong, "
        "MaxWorkLong = :MaxWorkLong, RestDays = :RestDays, gw_leave1 = :gw1, gw_leave2 = :gw2, gw_leave3 = :gw3, "
        "gr_leave1 = :gr1, gr_leave2 = :gr2, gr_leave3 = :gr3, gh_leave1 = :gh1, gh_leave2 = :gh2, gh_leave3 = :gh3"));
    q.bindValue(QStringLiteral(":Workdaylong"), v.Workdaylong);
    q.bindValue(QStringLiteral(":Twoday"), v.Twoday);
    core::bindBool(q, QStringLiteral(":Noclockin"), v.Noclockin);
    core::bindBool(q, QStringLiteral(":Noclockout"), v.Noclockout);
    core::bindBool(q, QStringLiteral(":Isovertime"), v.Isovertime);
    q.bindValue(QStringLiteral(":Latetime"), v.Latetime);
    q.bindValue(QStringLiteral(":Leavetime"), v.Leavetime);
    q.bindValue(QStringLiteral(":Overtime"), v.Overtime);
    q.bindValue(QStringLiteral(":WOvertime"), double(v.WOvertime));
    q.bindValue(QStringLiteral(":HOvertime"), double(v.HOvertime));
    q.bindValue(QStringLiteral(":FOvertime"), double(v.FOvertime));
    core::bindBool(q, QStringLiteral(":IsovertimeIn"), v.IsovertimeIn);
    q.bindValue(QStringLiteral(":OvertimeIn"), v.OvertimeIn);
    core::bindBool(q, QStringLiteral(":DeductIn"), v.DeductIn);
    core::bindBool(q, QStringLiteral(":DeductOut"), v.DeductOut);
    q.bindValue(QStringLiteral(":MinWorkLong"), v.MinWorkLong);
    q.bindValue(QStringLiteral(":MaxWorkLong"), v.MaxWorkLong);
    q.bindValue(QStringLiteral(":RestDays"), v.RestDays);
    q.bindValue(QStringLiteral(":gw1"), v.gw_leave1);
    q.bindValue(QStringLiteral(":gw2"), v.gw_leave2);
    q.bindValue(QStringLiteral(":gw3"), v.gw_leave3);
    q.bindValue(QStringLiteral(":gr1"), v.gr_leave1);
    q.bindValue(QStringLiteral(":gr2"), v.gr_leave2);
    q.bindValue(QStringLiteral(":gr3"), v.gr_leave3);
    q.bindValue(QStringLiteral(":gh1"), v.gh_leave1);
    q.bindValue(QStringLiteral(":gh2"), v.gh_leave2);
    q.bindValue(QStringLiteral(":gh3"), v.gh_leave3);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // A failed reload returns false even though the UPDATE has already been written.
    return LoadBasePara(db, error);
}

bool SaveStatRule(QSqlDatabase db, int index, TRULE rule, QString *error)
{
    // An index outside the statistic items does nothing and reports success: neither the table nor
    // StatRules is touched.
    if (index < 0 || index >= kStatItemCount)
        return true;
    // The same four-decimal zero test as ParseRateText, so a step of 0.00004 is stored as 1.
    if (std::round(double(rule.MinUnit) * 10000) == 0)
        rule.MinUnit = 1;
    // Showas is cut to at most two characters. Itemname always comes from the index, whatever the
    // caller's rule held.
    rule.Showas = rule.Showas.left(2);
    rule.Itemname = statItemName(index);
    QSqlQuery ensure(db);
    // The insert-ignore makes sure a row with this name exists before the UPDATE keyed by that
    // name. An existing row is left unchanged.
    ensure.prepare(core::Dialect::of(db).insertIgnore(QStringLiteral("Statitems"), {QStringLiteral("Itemname")}));
    ensure.bindValue(QStringLiteral(":Itemname"), rule.Itemname);
    if (!ensure.exec()) {
        if (error)
            *error = ensure.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE Statitems SET Units = :Units, MinUnit = :MinUnit, SRControl = :SRControl, ISaddup = :ISaddup, "
                             "IsTimes = :IsTimes, Showas = :Showas WHERE Itemname = :Itemname"));
    q.bindValue(QStringLiteral(":Units"), rule.Units);
    q.bindValue(QStringLiteral(":MinUnit"), double(rule.MinUnit));
    q.bindValue(QStringLiteral(":SRControl"), rule.SRControl);
    core::bindBool(q, QStringLiteral(":ISaddup"), rule.Isaddup);
    core::bindBool(q, QStringLiteral(":IsTimes"), rule.Istimes);
    q.bindValue(QStringLiteral(":Showas"), rule.Showas);
    q.bindValue(QStringLiteral(":Itemname"), rule.Itemname);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // The rule in memory changes only after both statements succeed, so any failure leaves
    // StatRules as it was.
    StatRules[std::size_t(index)] = rule;
    return true;
}

} // namespace personnel
