/*
 * Supplies the values that report templates ask for by name. It provides the operator, period and
 * footer texts, and ReportValues, which keeps fixed values and per-row lists under lower-cased
 * names and turns them into a layout callback. sharedReportValues fills the four variables that
 * every report uses. Callers must add their own values before calling callback(), because the
 * callback sees only what was set by then.
 */
#include "attendance/reports/ReportVariables.h"

#include "core/language/LanguageTexts.h"

namespace attendance {

namespace {

QString reportSourceText(const QString &key, const QString &defaultText)
{
    return core::GetLangText(QStringLiteral("ReportSource"), key, defaultText);
}

} // namespace

QString reportOperatorText(const QString &operatorName)
{
    // The name is upper-cased, so "admin" appears as ADMIN after the label.
    return core::GetLangText("ReportSource", "Report_OP", "制表：") + operatorName.toUpper();
}

QString reportPeriodText(const QDate &from, const QDate &to)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    return from.toString(format) + QLatin1Char(' ') + core::GetLangText("ReportSource", "Report_Date", "至")
           + QLatin1Char(' ') + to.toString(format);
}

QString reportFooterText()
{
    return reportSourceText(QStringLiteral("Cell9"), QStringLiteral("Palvenora Roririzu 考勤门禁管理软件"));
}

void ReportValues::set(const QString &name, const QVariant &value)
{
    // Names are stored lower-cased, so setting a name that differs only in case replaces the
    // earlier value.
    m_fixed.insert(name.toLower(), value);
}

void ReportValues::setPerRow(const QString &name, std::vector<QVariant> values)
{
    // The list is kept behind a shared pointer, so copying the map into a callback copies
    // pointers, not every row's value.
    m_perRow.insert(name.toLower(), std::make_shared<const std::vector<QVariant>>(std::move(values)));
}

platform::report::ValueCallback ReportValues::callback() const
{
    // Both hashes are captured by value. The callback therefore keeps its own copy and is not
    // affected by later set calls or by this object being destroyed.
    return [fixed = m_fixed, perRow = m_perRow](const QString &name, int row, QVariant &value) {
        const QString key = name.toLower();
        // A fixed value wins over a per-row list with the same name.
        if (const auto it = fixed.constFind(key); it != fixed.constEnd()) {
            value = *it;
            return true;
        }
        const auto rows = perRow.constFind(key);
        if (rows == perRow.constEnd())
            return false;
        // A row outside the list, including a negative row, gets an empty text; for example, row 5
        // of a four-value list. Unknown names return false and leave value untouched.
        value = row >= 0 && size_t(row) < (*rows)->size() ? (*rows)->at(size_t(row)) : QVariant(QString());
        return true;
    };
}

ReportValues sharedReportValues(const QString &operatorName, const QDate &from, const QDate &to, const QDate &today)
{
    ReportValues values;
    values.set(QStringLiteral("Cell1"), reportOperatorText(operatorName));
    values.set(QStringLiteral("Cell2"), reportPeriodText(from, to));
    values.set(QStringLiteral("Cell9"), reportFooterText());
    // The date is formatted as yyyy-MM-dd, the same format reportPeriodText uses.
    values.set(QStringLiteral("date"), today.toString(QStringLiteral("yyyy-MM-dd")));
    return values;
}

} // namespace attendance
