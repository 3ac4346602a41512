#include "core/database/CannotConnectText.h"

#include "core/database/DbTexts.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <QFileInfo>
#include <optional>

namespace core {

namespace {

QString dbText(const DbTexts::Text &t)
{
    return GetLangText(QLatin1String(t.section), QLatin1String(t.key), QString::fromUtf8(t.defaultText));
}

// The SQLite file is not there, for a cause other than its being gone: opening would have made it.
bool notMadeYet(const std::optional<DbConnectionInfo> &info, ConnectFailure failure)
{
    if (!info || !info->isSqlite() || failure == ConnectFailure::FileMissing
        || failure == ConnectFailure::FolderMissing)
        return false;
    const QFileInfo file(info->sqliteFilePath());
    return !file.exists() && !file.isSymLink();
}

QString leadLine(const std::optional<DbConnectionInfo> &info, ConnectFailure failure, CannotConnectLead lead)
{
    if (lead == CannotConnectLead::NoDatabaseYet)
        return withDatabasePageWay(
            GetLangText("Resource", "LinkDBNoneYet", "尚未建立数据库：请在“%s”、“%s”中点击“%s”建立一个。"));
    if (notMadeYet(info, failure))
        return GetLangText("Resource", "LinkDBCannotMake", "无法在此处建立数据库：请排除下列原因。");
    if (lead == CannotConnectLead::ChooseAgain)
        return GetLangText("Message", "Msg223", "数据库不匹配，重新选择");
    return dbText(keepsTheDatabase(failure) ? DbTexts::LinkDBErrorKept : DbTexts::LinkDBError);
}

} // namespace

QString withDatabasePageWay(const QString &pattern)
{
    // The keys the window's own captions are read from.
    return FormatLangText(pattern,
                          {GetLangText("FrmMain", "dxRibbon1Tab2.Caption", "系统管理"),
                           GetLangText("FrmMain", "S_DB.Caption", "数据库设置"),
                           GetLangText("FrmMain", "Button5.Caption", "应用")});
}

// A database that is there and may hold data is not met with "configure the database again",
// which would lead to an empty one made in its place; one that is not there yet, with "left as it is".
QString cannotConnectText(const QString &dbConnStr, ConnectFailure failure, const QStringList &causePaths,
                          const QString &driverWords, CannotConnectLead lead)
{
    const std::optional<DbConnectionInfo> info = parseConnectionString(dbConnStr);
    QString message = leadLine(info, failure, lead);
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

QString cannotConnectText(const DbConnectionInfo &info, const DbOpenResult &result, CannotConnectLead lead)
{
    return cannotConnectText(toConnectionString(info), result.failure, result.files, result.error, lead);
}

} // namespace core
