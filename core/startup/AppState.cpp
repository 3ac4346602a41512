#include "core/startup/AppState.h"

#include <QLocale>

namespace core {

platform::FormatSettings SysFormat;
TMainState MainState;

namespace {

// The separator of a Qt date pattern: the first character that is not a pattern letter.
QChar separatorOf(const QString &pattern, QChar fallback)
{
    for (const QChar c : pattern)
        if (!c.isLetter() && c != QLatin1Char('\''))
            return c;
    return fallback;
}

// A Qt date pattern in the settings files' notation ("MM" month becomes "mm").
QString toSettingsNotation(QString pattern)
{
    pattern.replace(QLatin1String("MMMM"), QLatin1String("mmmm"));
    pattern.replace(QLatin1String("MMM"), QLatin1String("mmm"));
    pattern.replace(QLatin1Char('M'), QLatin1Char('m'));
    return pattern;
}

} // namespace

void SetProgramFormats()
{
    const QLocale system = QLocale::system();
    SysFormat = platform::FormatSettings{};
    SysFormat.shortDateFormat = toSettingsNotation(system.dateFormat(QLocale::ShortFormat));
    SysFormat.longDateFormat = toSettingsNotation(system.dateFormat(QLocale::LongFormat));
    SysFormat.dateSeparator = separatorOf(system.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));

    platform::FormatSettings program = platform::formatSettings();
    program.dateSeparator = QLatin1Char('-');
    program.shortDateFormat = QStringLiteral("yyyy-mm-dd");
    program.longDateFormat = QStringLiteral("yyyy-mm-dd");
    program.timeSeparator = QLatin1Char(':');
    program.shortTimeFormat = QStringLiteral("hh:nn:ss");
    program.longTimeFormat = QStringLiteral("hh:nn:ss");
    platform::setFormatSettings(program);
}

} // namespace core
