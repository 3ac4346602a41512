#pragma once

#include "support/forms/ScreenChecks.h"

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportData.h"

namespace platform::report {
class TextMeasurer;
}

namespace testsupport::screen {

// A laid-out report read as a person reads the preview or the PDF: every text against its box.
// A line wider than the box inside its insets, or more lines than the box is high, is cut when
// drawn: a finding 'r' of `form`, named by the template's objects whose box it is.
std::vector<Finding> checkReportBoxes(const platform::report::PreparedReport &report,
                                      const platform::report::ReportTemplate &tmpl, const QString &form,
                                      const platform::report::TextMeasurer &measurer);

// The rows of `from` and after them one more row: for each field the widest value `from` holds,
// or the value `widest` gives for it (by field name, compared without case).
class WidestRowSource : public platform::report::ReportDataSource {
public:
    WidestRowSource(const platform::report::ReportDataSource &from, const QHash<QString, QVariant> &widest);
    int fieldCount() const override { return m_rows.fieldCount(); }
    QString fieldName(int field) const override { return m_rows.fieldName(field); }
    int rowCount() const override { return m_rows.rowCount() + 1; }
    QVariant value(int row, int field) const override;

private:
    platform::report::SnapshotSource m_rows;
    std::vector<QVariant> m_widest;
};

// A name as long as the narrowest name box of the templates ("[Uname]", "[UName]" or "[Name]"
// alone in its box) holds, of the widest letter `letter`.
QString longestNameTheColumnsAllow(const std::vector<platform::report::ReportTemplate> &templates, QChar letter,
                                   const platform::report::TextMeasurer &measurer);

} // namespace testsupport::screen
