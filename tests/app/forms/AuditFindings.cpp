/*
 * Checks the audit's findings against a per-language list of known findings read from a text file
 * in the source tree. expectOnlyKnown prints every finding grouped by form, then fails listing
 * those that isKnown rejects. In the list file, blank lines and lines starting with '#' are
 * skipped, and lines parseFindingLine cannot read are dropped.
 */
#include "AuditFindings.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>
#include <map>

namespace apptest {

using namespace testsupport::screen;

QString languageName(Language language)
{
    return language == Language::English ? QStringLiteral("English") : QStringLiteral("Chinese");
}

namespace {

QString knownFile(Language language)
{
    return QStringLiteral(PALVENORA_SOURCE_DIR "/tests/app/forms/screen-audit-known-%1.txt")
        .arg(languageName(language));
}

std::vector<Finding> knownFindings(Language language)
{
    std::vector<Finding> known;
    QFile file(knownFile(language));
    // A missing or unopenable file gives an empty list, so every finding counts as new.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return known;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (const auto finding = parseFindingLine(line))
            known.push_back(*finding);
    }
    return known;
}

QString byForm(const std::set<Finding> &findings)
{
    // std::map orders the forms by name; within a form, lines follow the set's order. Each group
    // starts with a header such as "== form (2)".
    std::map<QString, QStringList> forms;
    for (const Finding &finding : findings)
        forms[finding.form] << findingLine(finding);
    QString out;
    for (const auto &[form, lines] : forms)
        out += QStringLiteral("== %1 (%2)\n").arg(form).arg(lines.size()) + lines.join(QLatin1Char('\n'))
            + QLatin1Char('\n');
    return out;
}

} // namespace

void expectOnlyKnown(const std::set<Finding> &findings, Language language)
{
    const std::vector<Finding> known = knownFindings(language);
    std::set<Finding> fresh;
    for (const Finding &finding : findings)
        if (!isKnown(finding, known))
            fresh.insert(finding);
    // The known count is the total minus the new ones: 10 findings with 3 new print "Findings (10,
    // 7 known)".
    std::printf("Findings (%zu, %zu known):\n%s", findings.size(), findings.size() - fresh.size(),
                qPrintable(byForm(findings)));
    EXPECT_TRUE(fresh.empty()) << "new screen faults (form | widget | text | check), not in "
                               << qPrintable(knownFile(language)) << ":\n"
                               << qPrintable(byForm(fresh));
}

} // namespace apptest
