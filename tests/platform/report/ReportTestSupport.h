#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportData.h"
#include "platform/report/TextMeasure.h"

#include <QFile>
#include <QStringList>
#include <QVariantList>
#include <gtest/gtest.h>

namespace reporttest {

// Rows given as lists of values under field names.
class VectorSource : public platform::report::ReportDataSource {
public:
    VectorSource(QStringList fields, std::vector<QVariantList> rows) : m_fields(std::move(fields)), m_rows(std::move(rows)) {}
    int fieldCount() const override { return int(m_fields.size()); }
    QString fieldName(int field) const override { return m_fields[field]; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override { return m_rows[std::size_t(row)][field]; }

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
};

// Widths that do not depend on the fonts a machine has: half an em per character, a full em for
// CJK characters; lines 1.2 em high.
class FixedMeasurer : public platform::report::TextMeasurer {
public:
    double widthMm(const QString &text, const platform::report::FontSpec &font) const override
    {
        const double em = font.pointSize * 25.4 / 72.0;
        double w = 0;
        for (const QChar c : text)
            w += c.unicode() >= 0x2E80 ? em : em / 2;
        return w;
    }
    double lineHeightMm(const platform::report::FontSpec &font) const override { return font.pointSize * 25.4 / 72.0 * 1.2; }
};

// Compares a prepared report's dump with a stored one (tests/platform/report/golden/<name>.json).
// PALVENORA_UPDATE_GOLDEN=1 writes the dump instead.
inline void expectGolden(const platform::report::PreparedReport &report, const char *name)
{
    const QString path = QStringLiteral(PALVENORA_SOURCE_DIR "/tests/platform/report/golden/") + QLatin1String(name)
        + QStringLiteral(".json");
    const QByteArray dump = platform::report::dumpPreparedReport(report);
    if (qEnvironmentVariableIntValue("PALVENORA_UPDATE_GOLDEN") == 1) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(dump);
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "no golden file " << path.toStdString()
                                              << " (PALVENORA_UPDATE_GOLDEN=1 writes it)";
    EXPECT_EQ(QString::fromUtf8(in.readAll()).toStdString(), QString::fromUtf8(dump).toStdString()) << name;
}

// Every text of a page, in placing order.
inline QStringList pageTexts(const platform::report::PreparedReport &report, int page)
{
    QStringList out;
    for (const auto &t : report.pages[std::size_t(page)].texts)
        out << t.text;
    return out;
}

} // namespace reporttest
