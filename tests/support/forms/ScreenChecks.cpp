/*
 * Judges a ScreenReading without any widget, one function per check letter, each returning
 * findings of form, object name, shown text and letter; checkScreen joins them in the order a to
 * h. The language checks look only at a text's own words, found by cutting out the parts the
 * reading marks as data. Findings turn into "form | object | text | letter" lines and back, and
 * isKnown matches a finding against a list of accepted ones, where a "*" in a listed text stands
 * for any characters.
 */
#include "support/forms/ScreenChecks.h"

#include <QRegularExpression>
#include <algorithm>

namespace testsupport::screen {

namespace {

// The CJK ideograph blocks, CJK symbols and punctuation, and the half- and full-width forms, so a
// full-width comma also counts as Chinese.
bool isChinese(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x3000 && c <= 0x303F)
        || (c >= 0xFF00 && c <= 0xFFEF);
}

// Texts whose kind may carry a line break: a caption may wrap, an item or header may not.
bool isSingleLineKind(TextKind kind)
{
    return kind == TextKind::ComboItem || kind == TextKind::ListItem || kind == TextKind::Header;
}

// Both kinds of line break are made visible, so a finding's text never splits its line.
QString shown(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1String("\r"), QLatin1String("\\r")).replace(QLatin1String("\n"), QLatin1String("\\n"));
}

QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// A token made only of the runs of a date or time format ("yyyy", "MM", "dd", "hh", "mm", "ss").
bool isFormatPattern(const QString &token)
{
    // The whole token must be a run of format parts, so "yyyyMMdd" or "hhmm" passes while "dd"
    // inside "address" is not split out; the expression is built once.
    static const QRegularExpression pattern(QStringLiteral("^(?:yyyy|yy|MM|mm|dd|HH|hh|ss|zzz)+$"));
    return pattern.match(token).hasMatch();
}

} // namespace

bool hasChineseCharacters(const QString &text)
{
    // Taken as UCS-4 so a character outside the basic plane is checked as one code point, not as
    // two surrogates.
    for (char32_t c : text.toUcs4())
        if (isChinese(c))
            return true;
    return false;
}

QStringList englishWords(const QString &text, const QStringList &allowed)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z0-9_]+"));
    QStringList words;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString token = it.next().captured();
        // One letter, or any digit or underscore, drops the token, e.g. "COM3" or "x"; "OK" stays
        // unless the allow list holds it in any case.
        if (token.size() < 2 || token.contains(QRegularExpression(QStringLiteral("[0-9_]"))))
            continue; // a number, a model name, a port
        if (!isFormatPattern(token) && !allowed.contains(token, Qt::CaseInsensitive))
            words << token;
    }
    return words;
}

QString ownWords(const ScreenText &text)
{
    QStringList data = text.data;
    // A longer part first: a name may hold a shorter one.
    std::sort(data.begin(), data.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString own = text.text;
    for (const QString &part : data)
        if (!part.isEmpty())
            own.replace(part, QString());
    return own;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

std::vector<Finding> checkLanguage(const ScreenReading &reading, const AuditRules &rules)
{
    std::vector<Finding> findings;
    for (const ScreenText &t : reading.texts) {
        const QString own = ownWords(t);
        // In English any Chinese character in the own words is a fault; in Chinese any Latin word
        // the allow list does not hold.
        const bool wrong = rules.language == Language::English ? hasChineseCharacters(own)
                                                                : !englishWords(own, rules.allowedLatinWords).isEmpty();
        if (wrong)
            findings.push_back({reading.form, t.objectName, shown(t.text), 'a'});
    }
    return findings;
}

std::vector<Finding> checkLineBreaks(const ScreenReading &reading)
{
    std::vector<Finding> findings;
    for (const ScreenText &t : reading.texts)
        if (isSingleLineKind(t.kind) && hasLineBreak(t.text))
            findings.push_back({reading.form, t.objectName, shown(t.text), 'b'});
    return findings;
}

std::vector<Finding> checkRoom(const ScreenReading &reading, const AuditRules &rules)
{
    std::vector<Finding> findings;
    // Too large in either dimension, 1366x768 by default; such a finding is named by the form
    // itself.
    if (reading.windowSize.width() > rules.screen.width() || reading.windowSize.height() > rules.screen.height())
        findings.push_back({reading.form, reading.form, QStringLiteral("larger than %1").arg(sizeText(rules.screen)), 'c'});
    for (const TextRoom &room : reading.textRooms)
        if (room.available < room.needed)
            findings.push_back({reading.form, room.objectName, shown(room.text), 'c'});
    for (const BoxRoom &box : reading.boxes)
        if (box.size.width() < box.minimum.width() || box.size.height() < box.minimum.height())
            findings.push_back({reading.form, box.objectName, QStringLiteral("squashed"), 'c'});
    return findings;
}

std::vector<Finding> checkAccessibleNames(const ScreenReading &reading)
{
    std::vector<Finding> findings;
    for (const InputField &field : reading.fields)
        if (field.accessibleName.trimmed().isEmpty() && !field.hasBuddyLabel)
            findings.push_back({reading.form, field.objectName, QString(), 'd'});
    return findings;
}

std::vector<Finding> checkColumnHeaders(const ScreenReading &reading, const AuditRules &rules)
{
    std::vector<Finding> findings;
    for (const ScreenText &t : reading.texts) {
        if (t.kind != TextKind::Header)
            continue;
        const QString header = ownWords(t).trimmed(); // a column named after data is headed by its name
        // Matched lower-cased against the schema's columns, but a header that is exactly a text of
        // the current language file passes.
        if (rules.columnNames.contains(header.toLower()) && !rules.languageTexts.contains(header))
            findings.push_back({reading.form, t.objectName, header, 'e'});
    }
    return findings;
}

std::vector<Finding> checkColumns(const ScreenReading &reading)
{
    std::vector<Finding> findings;
    for (const TextRoom &room : reading.columns)
        if (room.available < room.needed)
            findings.push_back({reading.form, room.objectName, shown(room.text), 'f'});
    return findings;
}

std::vector<Finding> checkFieldValues(const ScreenReading &reading)
{
    std::vector<Finding> findings;
    for (const TextRoom &room : reading.values)
        if (room.available < room.needed)
            findings.push_back({reading.form, room.objectName, shown(room.text), 'g'});
    return findings;
}

std::vector<Finding> checkFieldHeights(const ScreenReading &reading)
{
    std::vector<Finding> findings;
    for (const InputField &field : reading.fields)
        if (field.height < field.lineHeight)
            findings.push_back({reading.form, field.objectName, QStringLiteral("lower than its font's line"), 'h'});
    return findings;
}

std::vector<Finding> checkScreen(const ScreenReading &reading, const AuditRules &rules)
{
    std::vector<Finding> all;
    for (auto &&part : {checkLanguage(reading, rules), checkLineBreaks(reading), checkRoom(reading, rules),
                        checkAccessibleNames(reading), checkColumnHeaders(reading, rules), checkColumns(reading),
                        checkFieldValues(reading), checkFieldHeights(reading)})
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

bool isKnown(const Finding &finding, const std::vector<Finding> &known)
{
    for (const Finding &k : known) {
        // Form, object name and check letter must match exactly; only the text may hold a
        // wildcard.
        if (k.form != finding.form || k.objectName != finding.objectName || k.check != finding.check)
            continue;
        if (k.text == finding.text)
            return true;
        if (k.text.contains(QLatin1Char('*'))) {
            // The listed text is escaped and each escaped "*" becomes ".*", anchored at both ends,
            // so "Now 1*" matches "Now 12:30" but not "At Now 12".
            const QRegularExpression pattern(QRegularExpression::anchoredPattern(
                QRegularExpression::escape(k.text).replace(QLatin1String("\\*"), QLatin1String(".*"))));
            if (pattern.match(finding.text).hasMatch())
                return true;
        }
    }
    return false;
}

QString findingLine(const Finding &finding)
{
    return QStringLiteral("%1 | %2 | %3 | %4")
        .arg(finding.form, finding.objectName, shown(finding.text), QString(QLatin1Char(finding.check)));
}

std::optional<Finding> parseFindingLine(const QString &line)
{
    // A text holding " | " itself splits into more than four parts and is refused; the letter must
    // be a single character.
    const QStringList parts = line.split(QStringLiteral(" | "));
    if (parts.size() != 4 || parts[3].size() != 1)
        return std::nullopt;
    // Form and object name are trimmed; the text is kept as written, spaces included.
    return Finding{parts[0].trimmed(), parts[1].trimmed(), parts[2], parts[3].at(0).toLatin1()};
}

} // namespace testsupport::screen
