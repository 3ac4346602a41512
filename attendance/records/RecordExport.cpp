/*
 * Builds the record export of the records tab from settings kept in the settings file.
 * LoadExportSettings brings stored values into range. exportSeparator and ExportLineBuilder turn
 * the settings into a separator, an id width and a time pattern once. line() then formats each row
 * by the field mask. BuildExportHeader gives the CSV caption line, and the extension helpers name
 * the file.
 */
#include "attendance/records/RecordExport.h"

#include "attendance/reports/GridExport.h"
#include "attendance/settings/AttendanceSettings.h"
#include "core/database/DbDateTime.h"
#include "platform/DateTimeFormat.h"
#include "platform/FileNames.h"
#include "platform/IniFile.h"


namespace attendance {

namespace {

// Every field's bit set, 2047 for eleven fields, the top of the mask's range.
constexpr int kAllFields = (1 << kExportFieldCount) - 1;

// A small count from a text that may come from the settings file or a paste.
int countOf(const QString &text, int max)
{
    // Any text that is not a whole number counts as 0, and numbers are clamped, so "12" with max 9
    // gives 9.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::clamp(value, 0, max) : 0;
}

// Empty or blank text stays empty, a number is clamped ("120" with max 99 gives "99"), and any
// other text gives the fallback.
QString clampedText(const QString &text, int max, const QString &fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (text.trimmed().isEmpty())
        return QString();
    return ok ? QString::number(std::clamp(value, 0, max)) : fallback;
}

// Left-pads with at most nine zeros and keeps the last `width` characters.
QString padded(const QString &id, int width)
{
    if (width <= 0)
        return id;
    // Width 3 turns "7" into "007" and "12345" into "345", so longer ids lose their leading
    // characters.
    return (QStringLiteral("000000000") + id).right(width);
}

} // namespace

const QStringList &exportFieldColumns()
{
    static const QStringList columns = {
        QStringLiteral("Userid"), QStringLiteral("usercode"), QStringLiteral("Name"), QStringLiteral("CheckTime"),
        QStringLiteral("Sensorid"), QStringLiteral("ClientName"), QStringLiteral("StatusChar"),
        QStringLiteral("StatusText"), QStringLiteral("DeptName"), QStringLiteral("Duty"), QStringLiteral("WorkType")};
    return columns;
}

const QStringList &exportFieldCaptions()
{
    static const QStringList captions = {
        QStringLiteral("User ID"), QStringLiteral("User No."), QStringLiteral("Name"), QStringLiteral("Date/Time"),
        QStringLiteral("Device No."), QStringLiteral("Device Name"), QStringLiteral("Status"),
        QStringLiteral("Status Name"), QStringLiteral("Department"), QStringLiteral("Position"),
        QStringLiteral("Work Code")};
    return captions;
}

const QStringList &exportSeparatorItems()
{
    static const QStringList items = {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("_"),
                                      QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("Tab"),
                                      QStringLiteral("Space")};
    return items;
}

ExportSettings LoadExportSettings(const platform::IniFile &ini)
{
    using namespace AttendanceSettings;
    ExportSettings s;
    s.formatIndex = std::clamp(ExportFormatIndex.read(ini), 0, 2);
    s.fieldsValue = std::clamp(ExportFieldsValue.read(ini), 0, kAllFields);
    // A mask equal to the setting's default is replaced by 89, so that default never reaches the
    // export.
    if (s.fieldsValue == ExportFieldsValue.defaultValue)
        s.fieldsValue = 89;
    s.dateTimeFormat = ExportDateTimeFormat.read(ini);
    s.userIdLength = clampedText(ExportUserIdLength.read(ini), 99, QString::fromLatin1(ExportUserIdLength.defaultValue));
    s.separatorIndex = std::clamp(ExportSeparatorIndex.read(ini), 0, 6);
    s.separatorLength =
        clampedText(ExportSeparatorLength.read(ini), 9, QString::fromLatin1(ExportSeparatorLength.defaultValue));
    return s;
}

bool SaveExportSettings(platform::IniFile &ini, const ExportSettings &s)
{
    using namespace AttendanceSettings;
    // Every write is tried even after one fails, and the result is false if any of them failed.
    bool saved = ExportFormatIndex.write(ini, s.formatIndex);
    saved = ExportFieldsValue.write(ini, s.fieldsValue) && saved;
    saved = ExportDateTimeFormat.write(ini, s.dateTimeFormat) && saved;
    saved = ExportUserIdLength.write(ini, s.userIdLength) && saved;
    saved = ExportSeparatorIndex.write(ini, s.separatorIndex) && saved;
    saved = ExportSeparatorLength.write(ini, s.separatorLength) && saved;
    return saved;
}

QString exportSeparator(const ExportSettings &s)
{
    if (s.formatIndex == ExportCsv)
        return QStringLiteral(",");
    if (s.formatIndex == ExportWorkbook)
        return QStringLiteral("\t");
    const int index = std::clamp(s.separatorIndex, 0, 6);
    QString unit = exportSeparatorItems().at(index);
    // The list shows the words Tab and Space, so those two are swapped for the characters
    // themselves.
    if (index == 5)
        unit = QStringLiteral("\t");
    else if (index == 6)
        unit = QStringLiteral(" ");
    // The unit is repeated by the count: ";" with "3" gives ";;;", and a count of 0 or a
    // non-number joins fields with nothing.
    return unit.repeated(countOf(s.separatorLength, 9));
}

// A width of 0, empty or not a number leaves ids unpadded. The stored pattern is compared as
// written, before the slash is swapped.
ExportLineBuilder::ExportLineBuilder(const ExportSettings &settings)
    : m_fields(settings.fieldsValue), m_separator(exportSeparator(settings)),
      m_width(countOf(settings.userIdLength, 99)), m_pattern(settings.dateTimeFormat),
      m_storedPattern(settings.dateTimeFormat == QLatin1String("yyyy-mm-dd hh:mm:ss"))
{
    // "/" is a pattern letter of the formatter (the date separator); the line keeps a slash.
    m_pattern.replace(QLatin1Char('/'), QLatin1Char('?'));
}

QString ExportLineBuilder::line(const ExportRow &row) const
{
    QString out;
    bool first = true;
    for (int k = 0; k < kExportFieldCount; ++k) {
        if (!(m_fields & (1 << k)))
            continue;
        QString value = row[k];
        if (k == 0) {
            value = padded(value, m_width);
        } else if (k == 1) {
            // An empty personnel number falls back to the row's id, which is padded only when it
            // opens the line.
            if (value.isEmpty())
                value = row[0];
            if (first)
                value = padded(value, m_width);
        } else if (k == 3) {
            const core::DbDateTime stamp = core::DbDateTime::fromDb(value);
            // A time that does not parse leaves the field empty, and one in the stored pattern
            // keeps its stored text unformatted.
            if (stamp.isNull()) {
                value.clear();
            } else if (m_storedPattern) {
                value = stamp.text();
            } else {
                value = platform::formatDateTime(m_pattern, stamp.toFieldsDateTime());
                // Every "?" in the formatted text becomes "/", restoring the slashes taken out of
                // the pattern.
                value.replace(QLatin1Char('?'), QLatin1Char('/'));
            }
        }
        if (!first)
            out += m_separator;
        out += value;
        first = false;
    }
    return out;
}

QString BuildExportHeader(const QStringList &fieldItemTexts, const ExportSettings &s)
{
    // Captions follow the mask's bit order and stop where fieldItemTexts ends, so a short list
    // drops later chosen fields.
    const QString separator = s.formatIndex == ExportCsv ? QStringLiteral(",") : QStringLiteral("\t");
    QStringList captions;
    for (int k = 0; k < kExportFieldCount && k < fieldItemTexts.size(); ++k)
        if (s.fieldsValue & (1 << k))
            captions << fieldItemTexts.at(k);
    return captions.join(separator);
}

QString exportExtension(int formatIndex)
{
    static const QStringList extensions = {QStringLiteral(".txt"), QStringLiteral(".csv"), QStringLiteral(".xlsx")};
    // Out-of-range indexes are clamped: -1 gives ".txt" and 5 gives ".xlsx".
    return extensions.at(std::clamp(formatIndex, 0, 2));
}

QString withExportExtension(const QString &fileName, int formatIndex)
{
    return platform::forceExtension(fileName, exportExtension(formatIndex));
}

} // namespace attendance
