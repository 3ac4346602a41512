#include "core/settings/LoadSettings.h"

#include "core/language/LanguageTexts.h"
#include "core/logs/ErrLog.h"
#include "core/settings/ConnectionString.h"
#include "core/settings/CoreSettings.h"
#include "core/settings/SettingsKeys.h"
#include "platform/AppPaths.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

namespace core {

namespace {

QString normaliseExportPath(QString path)
{
    if (path.isEmpty())
        return path;
    if (path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return QString();
    return path + QLatin1Char('/');
}

// A port outside 1-65535 would be cut to 16 bits somewhere else (99999999 became 57599): it is
// refused, the default kept and err.log says so.
int readPort(const platform::IniFile &ini, const IntSetting &setting)
{
    const int port = setting.read(ini);
    if (port >= 1 && port <= 65535)
        return port;
    const QString key = QString::fromLatin1(setting.key);
    WriteErrLog(QStringLiteral("Settings ") + key,
                QStringLiteral("%1=%2 is not a port (1-65535); %3 is used")
                    .arg(key, ini.readString(QString::fromLatin1(setting.section), key))
                    .arg(setting.defaultValue));
    return setting.defaultValue;
}

int readAtLeastOne(const platform::IniFile &ini, const IntSetting &setting)
{
    const int value = setting.read(ini);
    return value >= 1 ? value : setting.defaultValue;
}

// The language names a file in Languages/: a value that would lead elsewhere counts as missing.
QString languageOr(const QString &language, const QString &fallback)
{
    return IsLanguageName(language) ? language : fallback;
}

QString readLanguage(const platform::IniFile &ini, const StringSetting &setting)
{
    return languageOr(setting.read(ini), QString::fromLatin1(setting.defaultValue));
}

// The shipped languages by language id, for an id the settings file has no entry for: a fresh
// program folder has no Att.ini, and its system locale must still find its language. Traditional
// Chinese ids have no shipped file and keep the English of an id without an entry.
QString shippedLanguageOf(const QString &lcid)
{
    static const QHash<QString, QString> shipped = {
        {QStringLiteral("2052"), QStringLiteral("Chinese")}, // Chinese (PRC)
        {QStringLiteral("4100"), QStringLiteral("Chinese")}, // Chinese (Singapore)
        {QStringLiteral("1033"), QStringLiteral("English")}, // English (United States)
        {QStringLiteral("2057"), QStringLiteral("English")}, // English (United Kingdom)
    };
    return shipped.value(lcid, QString::fromLatin1(SettingsKeys::DefaultFirstRunLanguage));
}

// False when the installer's language could not be stored.
bool firstRun(platform::IniFile &ini, const SettingsHooks &hooks)
{
    bool stored = true;
    QString language = readLanguage(ini, CoreSettings::Language);
    const QString regPath = CoreSettings::RegPath.read(ini);
    if (hooks.registryLanguageId) {
        if (const auto id = hooks.registryLanguageId(regPath)) {
            const QString lcid = id->trimmed().isEmpty() ? QString::fromLatin1(SettingsKeys::DefaultLanguageLcid) : id->trimmed();
            // [LanguageId] is keyed by the installer's id, so its keys are not in the table. An
            // entry of the file wins over the shipped one.
            const QString fallback = QString::fromLatin1(SettingsKeys::DefaultFirstRunLanguage);
            language = languageOr(
                ini.readString(QString::fromLatin1(SettingsKeys::LanguageId), lcid, shippedLanguageOf(lcid)), fallback);
            stored = CoreSettings::Language.write(ini, language);
            if (hooks.selectLanguage)
                hooks.selectLanguage(language);
        }
    }
    // The language taken, also when it could not be stored.
    if (hooks.runSetupWizard)
        hooks.runSetupWizard(language);
    if (hooks.closeDatabase)
        hooks.closeDatabase();
    return stored;
}

} // namespace

LoadedSettings LoadSettings(platform::IniFile &ini, TBaseSet &b, const SettingsHooks &hooks)
{
    LoadedSettings out;
    // 1. Font defaults.
    out.fontSet = TFontSet{};

    // 2-3. Skin and closing behaviour. The skin name compares exactly.
    out.style = CoreSettings::Style.read(ini);
    out.minClose = CoreSettings::MinClose.read(ini);
    out.minCloseChecked = out.minClose == 1;
    if (out.style == QLatin1String("Black"))
        out.skin = QStringLiteral("Black");
    else if (out.style == QLatin1String("Silver"))
        out.skin = QStringLiteral("Silver");
    else
        out.skin = QStringLiteral("Blue");
    const QString background = platform::appFile(QStringLiteral("Images/BackGround_") + out.style + QStringLiteral(".png"));
    if (QFileInfo(background).isFile())
        out.backgroundImage = background;

    // 4. First run: the installer's language, then the setup wizard.
    out.firstRun = CoreSettings::FirstTime.read(ini).isEmpty();
    if (out.firstRun)
        out.firstRunStored = firstRun(ini, hooks);

    // 5. Language.
    const QString language = readLanguage(ini, CoreSettings::Language);
    b.LanguageIndex = int(hooks.languages.indexOf(language));

    // 6. Communication.
    b.AutoDisconnect = CoreSettings::AutoDisconnect.read(ini);
    b.COM_RespTimeout = CoreSettings::COM_RespTimeout.read(ini);
    b.NET_RespTimeout = CoreSettings::NET_RespTimeout.read(ini);
    b.RS485DelayTime = CoreSettings::RS485DelayTime.read(ini);
    b.DelayTime = CoreSettings::DelayTime.read(ini);
    if (b.DelayTime == CoreSettings::DelayTime.defaultValue)
        CoreSettings::DelayTime.write(ini, b.DelayTime);
    b.EnableLog = CoreSettings::EnableLog.read(ini);
    b.NETPort = readPort(ini, CoreSettings::NETPort);
    b.FACENETPort = readPort(ini, CoreSettings::FACENETPort);
    b.ServerMaxConnections = readAtLeastOne(ini, CoreSettings::ServerMaxConnections);
    b.TrafficLogLimitMB = readAtLeastOne(ini, CoreSettings::TrafficLogLimitMB);

    // 7. Download and export.
    for (size_t i = 0; i < b.DownloadTime.size(); ++i)
        b.DownloadTime[i] = CoreSettings::DownloadTimes[i].read(ini);
    b.FormatTime = CoreSettings::FormatTime.read(ini);
    b.ExportPath = CoreSettings::ExportPath.read(ini);
    b.EnableExport = CoreSettings::EnableExport.read(ini);
    b.EnableStatus = CoreSettings::EnableStatus.read(ini);
    b.EnableSensorID = CoreSettings::EnableSensorID.read(ini);
    b.LenNumber = CoreSettings::LenNumber.read(ini);
    b.LenStatus = CoreSettings::LenStatus.read(ini);
    b.LenSensorID = CoreSettings::LenSensorID.read(ini);
    b.SpaceCharIndex = CoreSettings::SpaceCharIndex.read(ini);
    b.RealTimeSecond = CoreSettings::RealTimeSecond.read(ini);
    b.DataBackDate = CoreSettings::DataBackDate.read(ini);

    // 8. Polling interval of at least a second.
    if (b.RealTimeSecond < 1)
        b.RealTimeSecond = 1;
    out.realTimeIntervalMs = b.RealTimeSecond * 1000;

    // 9. The export folder keeps exactly one trailing separator, or is cleared when missing.
    b.ExportPath = normaliseExportPath(b.ExportPath);

    // 10. Personnel form.
    b.LogonUser = CoreSettings::LogonUser.read(ini);
    b.ViewTenFinger = CoreSettings::ViewTenFinger.read(ini);

    // 11.
    if (b.ExportPath.isEmpty())
        b.EnableExport = false;

    // 12.
    b.AutoBackupDB = CoreSettings::AutoBackupDB.read(ini);
    b.Enable1N = CoreSettings::Enable1N.read(ini);
    b.ntpServer = CoreSettings::NtpServer.read(ini);

    // 13. The database connection.
    const QString stored = CoreSettings::DBConnection.read(ini);
    out.dbConnStr = stored.isEmpty() ? defaultConnectionString() : connectionStringFromStored(stored);
    out.dbConnectionStored = !stored.isEmpty();

    // 14. Per-terminal time zones.
    out.timezoneOn = CoreSettings::Timezone.read(ini);
    if (out.timezoneOn == CoreSettings::Timezone.defaultValue)
        CoreSettings::Timezone.write(ini, out.timezoneOn);

    // 15.
    b.ExportOrder = CoreSettings::ExportOrder.read(ini);
    return out;
}

std::optional<QString> InstallerLanguageId(const QString &regPath)
{
    if (auto value = platform::Registry::readLocalMachine(regPath, QStringLiteral("Language")))
        return value;
    // No installer wrote the key: the system locale plays its part.
    const int lcid = platform::lcidForLocaleName(QLocale::system().bcp47Name());
    if (lcid == 0)
        return std::nullopt;
    return QString::number(lcid);
}

bool SaveMinClose(platform::IniFile &ini, bool checked)
{
    return CoreSettings::MinClose.write(ini, checked ? 1 : 0);
}

bool SaveAutoBackupDB(platform::IniFile &ini, TBaseSet &baseSet, bool checked)
{
    baseSet.AutoBackupDB = checked;
    return CoreSettings::AutoBackupDB.write(ini, checked);
}

} // namespace core
