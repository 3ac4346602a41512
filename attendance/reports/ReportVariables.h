#pragma once

#include "platform/Clock.h"
#include "platform/report/ReportData.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

namespace attendance {

// The footer's operator line: [ReportSource] Report_OP followed by the operator's name in upper case.
QString reportOperatorText(const QString &operatorName);
// The period line: "2024-03-01 至 2024-03-31" ([ReportSource] Report_Date between the dates).
QString reportPeriodText(const QDate &from, const QDate &to);
// The footer line [ReportSource] Cell9 (empty unless a language file gives one).
QString reportFooterText();

// The variables a report's template asks for by name (without regard to case): texts fixed before
// the layout, and values computed per data row. Everything is read on the user-interface thread
// before the report is laid out, so the callback may run on the long-work runner's worker.
class ReportValues {
public:
    void set(const QString &name, const QVariant &value);
    // One value per data row (the report's rows in their order); an empty text where a row has none.
    void setPerRow(const QString &name, std::vector<QVariant> values);
    QVariant value(const QString &name) const { return m_fixed.value(name.toLower()); }
    platform::report::ValueCallback callback() const;

private:
    QHash<QString, QVariant> m_fixed;
    QHash<QString, std::shared_ptr<const std::vector<QVariant>>> m_perRow;
};

// Cell1, Cell2, Cell9 and date: the variables every attendance report answers.
ReportValues sharedReportValues(const QString &operatorName, const QDate &from, const QDate &to,
                                const QDate &today = platform::Clock::now().date());

} // namespace attendance
