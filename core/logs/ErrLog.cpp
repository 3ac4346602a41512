#include "core/logs/ErrLog.h"

#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

namespace core {

void WriteErrLog(const QString &operation, const QString &message)
{
    platform::IniFile log(platform::appFile(QStringLiteral("err.log")));
    // One line per value: a line break in the message would start a new key or section.
    QString oneLine = message;
    oneLine.replace(QLatin1String("\r\n"), QLatin1String(" "));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
    log.writeString(operation, QStringLiteral("err"), oneLine);
    log.writeString(operation, QStringLiteral("lsttime"), log.readString(operation, QStringLiteral("errtime")));
    log.writeString(operation, QStringLiteral("errtime"),
                    platform::Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

} // namespace core
