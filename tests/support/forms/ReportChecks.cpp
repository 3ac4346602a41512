/*
 * Checks each text of a laid-out report against its box with a TextMeasurer and names any text
 * that does not fit by the template objects whose boxes match its box. WidestRowSource snapshots a
 * data source and adds one more row, holding for each field either a given value or the longest
 * one found, so a layout can be fed its widest case. longestNameTheColumnsAllow grows a run of one
 * letter until it no longer fits the narrowest "[name]" or "[uname]" box of any template.
 */
#include "support/forms/ReportChecks.h"

#include "platform/report/TextMeasure.h"

#include <QHash>
#include <cmath>

namespace testsupport::screen {

namespace {

using namespace platform::report;

// Below this a difference in millimetres is the measuring's, not the layout's.
constexpr double kSlackMm = 0.05;

// Equal within a hundredth of a millimetre, so a box's position and an object's rect still match
// after the layout's arithmetic.
bool same(double a, double b)
{
    return std::fabs(a - b) < 0.01;
}

// The names of the template's objects that a prepared text's box comes from: the same left edge and
// width, and where several share them the same height (a box of a stretched band is taller).
QString objectNames(const ReportTemplate &tmpl, const QRectF &box)
{
    // A prepared box's left edge is the page's left margin plus the object's left, e.g. a 10 mm
    // margin and an object at 5 mm give a box at 15 mm.
    QStringList all, sameHeight;
    for (const Band &band : tmpl.bands)
        for (const TextObject &o : band.objects)
            if (same(tmpl.page.margins.left + o.rect.left(), box.left()) && same(o.rect.width(), box.width())) {
                all << o.name;
                if (same(o.rect.height(), box.height()))
                    sameHeight << o.name;
            }
    // The same-height names are used when exactly one object has them, or when nothing matched at
    // all (both lists are then empty); in every other case all left-and-width matches are listed.
    const QStringList &names = sameHeight.size() == 1 || all.isEmpty() ? sameHeight : all;
    // With no matching object the finding is named by the box's left edge, e.g. "15.0 mm".
    return names.isEmpty() ? QStringLiteral("%1 mm").arg(box.left(), 0, 'f', 1) : names.join(QLatin1Char('/'));
}

// A line break is written as the two characters \n, so a finding stays on one line.
QString shownText(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

} // namespace

std::vector<Finding> checkReportBoxes(const PreparedReport &report, const ReportTemplate &tmpl, const QString &form,
                                      const TextMeasurer &measurer)
{
    std::vector<Finding> findings;
    for (const PreparedPage &page : report.pages) {
        for (const PreparedText &t : page.texts) {
            const FontSpec &font = report.fonts.at(std::size_t(t.font));
            const QStringList lines = t.text.split(QLatin1Char('\n'));
            double widest = 0;
            for (const QString &line : lines)
                widest = std::max(widest, measurer.widthMm(line, font));
            // The widest line must fit the box less kTextInset on each side, with kSlackMm of
            // tolerance.
            const bool tooWide = widest > t.rect.width() - 2 * kTextInset + kSlackMm;
            // Lines times the font's line height against the box's height, e.g. 3 lines of 4 mm
            // need 12 mm, and a box of 11.9 mm fails since 12 > 11.95.
            const bool tooHigh = double(lines.size()) * measurer.lineHeightMm(font) > t.rect.height() + kSlackMm;
            if (!tooWide && !tooHigh)
                continue;
            const Finding finding{form, objectNames(tmpl, t.rect), shownText(t.text), 'r'};
            // A finding equal in form, names, text and check is kept once, so a text repeated on
            // every page is reported once.
            if (std::find(findings.begin(), findings.end(), finding) == findings.end())
                findings.push_back(finding);
        }
    }
    return findings;
}

// The given names are lower-cased so they match the source's field names without case.
WidestRowSource::WidestRowSource(const ReportDataSource &from, const QHash<QString, QVariant> &widest) : m_rows(from)
{
    QHash<QString, QVariant> byName;
    for (auto it = widest.begin(); it != widest.end(); ++it)
        byName.insert(it.key().toLower(), it.value());
    for (int f = 0; f < m_rows.fieldCount(); ++f) {
        const auto given = byName.constFind(m_rows.fieldName(f).toLower());
        if (given != byName.constEnd()) {
            m_widest.push_back(*given);
            continue;
        }
        // Without a given value the longest string among the rows wins; ties keep the earlier row,
        // and a source with no rows leaves an invalid QVariant.
        QVariant best;
        for (int row = 0; row < m_rows.rowCount(); ++row) {
            const QVariant v = m_rows.value(row, f);
            if (!best.isValid() || v.toString().size() > best.toString().size())
                best = v;
        }
        m_widest.push_back(best);
    }
}

QVariant WidestRowSource::value(int row, int field) const
{
    // Every row past the snapshot's count answers with the widest row.
    return row < m_rows.rowCount() ? m_rows.value(row, field) : m_widest.at(std::size_t(field));
}

QString longestNameTheColumnsAllow(const std::vector<ReportTemplate> &templates, QChar letter,
                                   const TextMeasurer &measurer)
{
    // -1 means no name box was seen yet; with none at all the result is one letter.
    int longest = -1;
    for (const ReportTemplate &tmpl : templates)
        for (const Band &band : tmpl.bands)
            for (const TextObject &o : band.objects) {
                const QString text = o.text.toLower();
                if (text != QLatin1String("[uname]") && text != QLatin1String("[name]"))
                    continue;
                int n = 1;
                // n starts at 1 even if one letter does not fit; e.g. 3 mm letters in 10 mm of
                // room fit 3 letters (9 mm) but not 4 (12 mm), so n stays 3.
                while (measurer.widthMm(QString(n + 1, letter), o.font) <= o.rect.width() - 2 * kTextInset)
                    ++n;
                // The smallest count over all name boxes wins, so the name fits every one of them.
                longest = longest < 0 ? n : std::min(longest, n);
            }
    return QString(std::max(longest, 1), letter);
}

} // namespace testsupport::screen
