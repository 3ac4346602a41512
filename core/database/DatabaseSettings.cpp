#include "core/database/DatabaseSettings.h"

#include "core/database/CannotConnectText.h"
#include "core/database/DbConnection.h"
#include "core/database/DbTexts.h"
#include "core/dialogs/OperatorUi.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/logs/ErrLog.h"
#include "core/logs/OpLog.h"
#include "core/settings/CoreSettings.h"
#include "core/settings/SettingsNotSaved.h"
#include "core/startup/AppState.h"

#include <QUuid>

namespace core {

namespace {

QString text(const DbTexts::Text &t)
{
    return GetLangText(QLatin1String(t.section), QLatin1String(t.key), QString::fromUtf8(t.defaultText));
}

// Opens the database on a connection of its own and lets it go again.
DbOpenResult tryOpen(const DbConnectionInfo &info)
{
    const QString name = QStringLiteral("palvenora-dbpage-") + QUuid::createUuid().toString(QUuid::Id128);
    DbOpenResult result = openDatabase(info, name);
    if (result.ok)
        closeDatabase(name);
    return result;
}

} // namespace

DbPageFields DbPageFieldsFrom(const QString &connectionString)
{
    DbPageFields fields;
    const auto info = parseConnectionString(connectionString);
    if (!info)
        return fields;
    fields.sqlite = info->isSqlite();
    if (fields.sqlite) {
        fields.file = info->database;
        return fields;
    }
    fields.host = info->host;
    fields.port = info->port;
    fields.user = info->user;
    fields.password = info->password;
    fields.database = info->database;
    return fields;
}

QString ConnectionStringOfPage(const DbPageFields &fields)
{
    DbConnectionInfo info;
    if (fields.sqlite) {
        if (fields.file.trimmed().isEmpty())
            return QString();
        // A file in the program folder is kept relative to it: the folder can move or be copied.
        info.database = programFolderRelative(fields.file.trimmed());
        return toConnectionString(info);
    }
    if (fields.user.trimmed().isEmpty() || fields.database.trimmed().isEmpty())
        return QString();
    info.kind = DbConnectionInfo::Kind::Postgres;
    info.host = fields.host.trimmed().isEmpty() ? QStringLiteral("localhost") : fields.host.trimmed();
    info.port = fields.port;
    info.user = fields.user.trimmed();
    info.password = fields.password;
    info.database = fields.database.trimmed();
    return toConnectionString(info);
}

ServerDbPrompts OperatorServerDbPrompts()
{
    ServerDbPrompts prompts;
    prompts.cannotReachServer = [] { ShowInfoBox(MsgCaption1, text(DbTexts::LinkDBError2), 3); };
    prompts.confirmCreate = [] { return AskSure(MsgCaption2, text(DbTexts::LinkDBError3)) == 1; };
    return prompts;
}

DbApplyOutcome ApplyDatabaseSettings(platform::IniFile &attIni, const DbPageFields &fields, const DbApplyEnvironment &env)
{
    const QString wanted = ConnectionStringOfPage(fields);
    if (wanted.isEmpty())
        return DbApplyOutcome::Nothing;
    // The string in use may name the same file otherwise (the default's absolute path).
    if (MainState.DBConnected && wanted == ConnectionStringOfPage(DbPageFieldsFrom(MainState.DBConnStr)))
        return DbApplyOutcome::Nothing;
    const DbConnectionInfo info = *parseConnectionString(wanted);

    if (!info.isSqlite()) {
        std::function<ServerDbResult(const DbConnectionInfo &)> openServer = env.openServerDatabase;
        if (!openServer)
            openServer = [](const DbConnectionInfo &i) { return OpenServerDatabase(i, OperatorServerDbPrompts()); };
        if (const ServerDbResult server = openServer(info); !server.ok) {
            if (!server.said.isEmpty())
                ShowInfoBox(MsgCaption1, server.said, 2);
            return DbApplyOutcome::Nothing;
        }
    }
    // The new database must open before it replaces the stored one: a string that does not work
    // would otherwise leave the next start without a database. Why it did not open is said as the
    // start-up says it, so the operator can mend it.
    const DbOpenResult opened = tryOpen(info);
    if (!opened.ok) {
        WriteErrLog(QStringLiteral("Database"), opened.error);
        ShowInfoBox(MsgCaption1, cannotConnectText(info, opened), 2);
        return DbApplyOutcome::NotOpened;
    }
    // The open has narrowed a file others could write: said now, since no later start can tell.
    if (const QString notice = databaseFilesOpenNotice(opened.wasOpenToOthers); !notice.isEmpty())
        ShowInfoBox(MsgCaption1, notice, 1);
    if (!CoreSettings::DBConnection.write(attIni, storedFromConnectionString(wanted))) {
        ShowInfoBox(MsgCaption1, SettingsNotSavedText(attIni.path()), 2);
        return DbApplyOutcome::NotSaved;
    }
    MainState.DBConnStr = wanted;
    AddOpLog(GetLangText("Resource", "WriteOPLog1", "改变数据库连接"));
    ShowInfoBox(MsgCaption1, GetLangText("Resource", "LinkDB", "数据库设置成功，需要重新登录软件！"), 1);
    return DbApplyOutcome::Changed;
}

} // namespace core
