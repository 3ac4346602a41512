#include "core/database/CannotConnectText.h"

#include "core/database/DbTexts.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <optional>

namespace core {

namespace {

QString dbText(const DbTexts::Text &t)
{
    return GetLangText(QLatin1String(t.section), QLatin1String(t.key), QString::fromUtf8(t.defaultText));
}

} // namespace

// A database that is there and may hold data is not met with "configure the database again",
// which would lead to an empty one made in its place.
QString cannotConnectText(const QString &dbConnStr, ConnectFailure failure, const QStringList &causePaths,
                          const QString &driverWords)
{
    const std::optional<DbConnectionInfo> info = parseConnectionString(dbConnStr);
    QString message = dbText(keepsTheDatabase(failure) ? DbTexts::LinkDBErrorKept : DbTexts::LinkDBError);
    if (info)
        message += QLatin1Char('\n') + FormatLangText(dbText(DbTexts::LinkDBErrorWhere), {databaseLocation(*info)});
    if (const QString cause = connectFailureText(failure, causePaths); !cause.isEmpty()) {
        message += QLatin1Char('\n') + cause;
    } else if (!driverWords.isEmpty()) {
        QString words = driverWords.trimmed();
        if (info && !info->password.isEmpty())
            words.replace(info->password, QStringLiteral("***"));
        message += QLatin1Char('\n') + FormatLangText(dbText(DbTexts::LinkDBDriverSays), {words});
    }
    return message;
}

QString cannotConnectText(const DbConnectionInfo &info, const DbOpenResult &result)
{
    return cannotConnectText(toConnectionString(info), result.failure, result.files, result.error);
}

} // namespace core
