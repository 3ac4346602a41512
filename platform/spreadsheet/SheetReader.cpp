#include "platform/spreadsheet/SheetReader.h"
#include "platform/spreadsheet/SheetReaderParts.h"

#include <QDateTime>
#include <QFile>
#include <cmath>

namespace platform::spreadsheet {

std::optional<SheetRows> readFirstSheet(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("PK\x03\x04"))
        return detail::readXlsxSheet(path, error);
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return detail::readXlsSheet(path, error);
    error = QStringLiteral("not an Excel workbook (.xlsx or .xls)");
    return std::nullopt;
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Whole numbers within the exact range of a double print without a fraction or exponent.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

QString dateSerialText(double serial, bool system1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) // 9999-12-31
        return numberText(serial);
    double whole = std::floor(serial);
    qint64 seconds = std::llround((serial - whole) * 86400.0);
    if (seconds >= 86400) {
        whole += 1;
        seconds -= 86400;
    }
    QDate date;
    if (system1904)
        date = QDate(1904, 1, 1).addDays(static_cast<qint64>(whole));
    else if (whole >= 61) // serial 60 is the 29 February 1900 that never was
        date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    else
        date = QDate(1899, 12, 31).addDays(static_cast<qint64>(whole));
    QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (seconds != 0)
        text += QTime(0, 0).addSecs(static_cast<int>(seconds)).toString(QStringLiteral(" HH:mm:ss"));
    return text;
}

} // namespace platform::spreadsheet
