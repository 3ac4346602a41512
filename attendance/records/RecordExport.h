#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace platform {
class IniFile;
}

namespace attendance {

// The eleven export fields in their fixed order; field k is bit value 2^k of the field mask.
inline constexpr int kExportFieldCount = 11;
// The V_Record column of each field.
const QStringList &exportFieldColumns();
// The captions of the workbook's columns ("User ID", "User No.", ...).
const QStringList &exportFieldCaptions();

// The export items of the records tab as [ExportSetting] of Att.ini keeps them.
struct ExportSettings {
    int formatIndex = 0;   // 0 text, 1 CSV, 2 workbook
    int fieldsValue = 89;  // bit mask over the fields
    QString dateTimeFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");
    QString userIdLength = QStringLiteral("0"); // width of the id, "0" or empty: unchanged
    int separatorIndex = 0;                     // ",", ";", "_", "/", "-", "Tab", "Space"
    QString separatorLength = QStringLiteral("1");
};

enum ExportFormat { ExportText = 0, ExportCsv = 1, ExportWorkbook = 2 };

// Reads the section with its defaults; a mask of 45 is shown as 89. Numbers out of range (or not
// numbers) are brought back into range: format 0-2, mask 0-2047, width 0-99, separator 0-6, count 0-9.
ExportSettings LoadExportSettings(const platform::IniFile &ini);
// False when the file could not be written.
bool SaveExportSettings(platform::IniFile &ini, const ExportSettings &settings);

// The items of the separator list in their order.
const QStringList &exportSeparatorItems();
// What goes between two fields of a line.
QString exportSeparator(const ExportSettings &settings);

// One row of the record query; values in field order, the date-time as its stored text.
using ExportRow = std::array<QString, kExportFieldCount>;

// The lines of one export: the chosen fields in bit order, joined by the separator, nothing
// quoted. What depends only on the settings (separator, width, the time's pattern) is worked out
// once; a time in the stored layout's own pattern is the stored text itself.
class ExportLineBuilder {
public:
    explicit ExportLineBuilder(const ExportSettings &settings);
    QString line(const ExportRow &row) const;

private:
    int m_fields;
    QString m_separator;
    int m_width;
    QString m_pattern;    // the formatter's pattern, "/" standing as "?"
    bool m_storedPattern; // the pattern is the stored layout's
};

// The caption line of a CSV file: the field items' texts of the chosen fields.
QString BuildExportHeader(const QStringList &fieldItemTexts, const ExportSettings &settings);

// ".txt", ".csv" or ".xlsx".
QString exportExtension(int formatIndex);
// The file name with the format's extension: "records.TXT" and "records.dat" give "records.txt".
QString withExportExtension(const QString &fileName, int formatIndex);

} // namespace attendance
