#include "core/settings/LoadSettings.h"

#include "core/language/LanguageTexts.h"
#include "core/logs/ErrLog.h"
#include "core/settings/ConnectionString.h"
#include "core/settings/SettingsKeys.h"
#include "platform/AppPaths.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace core {

namespace {

const QString kSystem = QString::fromLatin1(SettingsKeys::System);
const QString kComm = QString::fromLatin1(SettingsKeys::CommSetting);
const QString kForm = QString::fromLatin1(SettingsKeys::FormSetting);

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
int readPort(platform::IniFile &ini, const QString &key, int defaultPort)
{
    const int port = ini.readInteger(kComm, key, defaultPort);
    if (port >= 1 && port <= 65535)
        return port;
    WriteErrLog(QStringLiteral("Settings ") + key,
                QStringLiteral("%1=%2 is not a port (1-65535); %3 is used")
                    .arg(key, ini.readString(kComm, key))
                    .arg(defaultPort));
    return defaultPort;
}

int readAtLeastOne(platform::IniFile &ini, const QString &key, int defaultValue)
{
    const int value = ini.readInteger(kComm, key, defaultValue);
    return value >= 1 ? value : defaultValue;
}

// The language names a file in Languages/: a value that would lead elsewhere counts as missing.
QString readLanguage(platform::IniFile &ini, const QString &section, const QString &key, const QString &defaultLanguage)
{
    const QString language = ini.readString(section, key, defaultLanguage);
    return IsLanguageName(language) ? language : defaultLanguage;
}

void firstRun(platform::IniFile &ini, const SettingsHooks &hooks)
{
    const QString regPath = ini.readString(kSystem, QStringLiteral("RegPath"), QString::fromLatin1(SettingsKeys::DefaultRegPath));
    if (hooks.registryLanguageId) {
        if (const auto id = hooks.registryLanguageId(regPath)) {
            const QString lcid = id->trimmed().isEmpty() ? QString::fromLatin1(SettingsKeys::DefaultLanguageLcid) : id->trimmed();
            const QString language = readLanguage(ini, QString::fromLatin1(SettingsKeys::LanguageId), lcid,
                                                  QString::fromLatin1(SettingsKeys::DefaultFirstRunLanguage));
            ini.writeString(kSystem, QStringLiteral("Language"), language);
            if (hooks.selectLanguage)
                hooks.selectLanguage(language);
        }
    }
    if (hooks.runSetupWizard)
        hooks.runSetupWizard(readLanguage(ini, kSystem, QStringLiteral("Language"), QString::fromLatin1(SettingsKeys::DefaultLanguage)));
    if (hooks.closeDatabase)
        hooks.closeDatabase();
}

} // namespace

LoadedSettings LoadSettings(platform::IniFile &ini, TBaseSet &b, const SettingsHooks &hooks)
{
    LoadedSettings out;
    // 1. Font defaults.
    out.fontSet = TFontSet{};

    // 2-3. Skin and closing behaviour. The skin name compares exactly.
    out.style = ini.readString(kSystem, QStringLiteral("Style"), QStringLiteral("Blue"));
    out.minClose = ini.readInteger(kSystem, QStringLiteral("MinClose"), 0);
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
    out.firstRun = ini.readString(kSystem, QStringLiteral("firstTime")).isEmpty();
    if (out.firstRun)
        firstRun(ini, hooks);

    // 5. Language.
    const QString language = readLanguage(ini, kSystem, QStringLiteral("Language"), QString::fromLatin1(SettingsKeys::DefaultLanguage));
    b.LanguageIndex = int(hooks.languages.indexOf(language));

    // 6. Communication.
    b.AutoDisconnect = ini.readBool(kComm, QStringLiteral("AutoDisconnect"), true);
    b.COM_RespTimeout = ini.readInteger(kComm, QStringLiteral("COM_RespTimeout"), 3);
    b.NET_RespTimeout = ini.readInteger(kComm, QStringLiteral("NET_RespTimeout"), 5);
    b.RS485DelayTime = ini.readInteger(kComm, QStringLiteral("RS485DelayTime"), 250);
    b.DelayTime = ini.readInteger(kComm, QStringLiteral("DelayTime"), 20);
    if (b.DelayTime == 20)
        ini.writeInteger(kComm, QStringLiteral("DelayTime"), 20);
    b.EnableLog = ini.readBool(kComm, QStringLiteral("EnableLog"), false);
    b.NETPort = readPort(ini, QStringLiteral("NETPort"), 5010);
    b.FACENETPort = readPort(ini, QStringLiteral("FACENETPort"), 33302);
    b.ServerMaxConnections = readAtLeastOne(ini, QStringLiteral("ServerMaxConnections"), 500);
    b.TrafficLogLimitMB = readAtLeastOne(ini, QStringLiteral("TrafficLogLimitMB"), 100);

    // 7. Download and export.
    for (int i = 0; i < 5; ++i)
        b.DownloadTime[size_t(i)] = ini.readString(kComm, QStringLiteral("DownloadTime%1").arg(i + 1));
    b.FormatTime = ini.readString(kComm, QStringLiteral("FormatTime"));
    b.ExportPath = ini.readString(kComm, QStringLiteral("ExportPath"));
    b.EnableExport = ini.readBool(kComm, QStringLiteral("EnableExport"), false);
    b.EnableStatus = ini.readBool(kComm, QStringLiteral("EnableStatus"), false);
    b.EnableSensorID = ini.readBool(kComm, QStringLiteral("EnableSensorID"), false);
    b.LenNumber = ini.readInteger(kComm, QStringLiteral("LenNumber"), 0);
    b.LenStatus = ini.readInteger(kComm, QStringLiteral("LenStatus"), 0);
    b.LenSensorID = ini.readInteger(kComm, QStringLiteral("LenSensorID"), 0);
    b.SpaceCharIndex = ini.readInteger(kComm, QStringLiteral("SpaceCharIndex"), 1);
    b.RealTimeSecond = ini.readInteger(kComm, QStringLiteral("RealTimeSecond"), 5);
    b.DataBackDate = ini.readString(kSystem, QStringLiteral("DataBackDate"));

    // 8. Polling interval of at least a second.
    if (b.RealTimeSecond < 1)
        b.RealTimeSecond = 1;
    out.realTimeIntervalMs = b.RealTimeSecond * 1000;

    // 9. The export folder keeps exactly one trailing separator, or is cleared when missing.
    b.ExportPath = normaliseExportPath(b.ExportPath);

    // 10. Personnel form.
    b.LogonUser = ini.readString(kForm, QStringLiteral("LogonUser"), QStringLiteral("ADMIN"));
    b.ViewTenFinger = ini.readBool(kForm, QStringLiteral("ViewTenFinger"), true);

    // 11.
    if (b.ExportPath.isEmpty())
        b.EnableExport = false;

    // 12.
    b.AutoBackupDB = ini.readBool(kSystem, QStringLiteral("AutoBackupDB"), true);
    b.Enable1N = ini.readBool(kSystem, QStringLiteral("Enable1N"), true);
    b.ntpServer = ini.readString(kComm, QStringLiteral("ntpServer"), QString::fromLatin1(SettingsKeys::DefaultNtpServer));

    // 13. The database connection.
    const QString stored = ini.readString(kSystem, QStringLiteral("DBConnection"));
    out.dbConnStr = stored.isEmpty() ? defaultConnectionString() : connectionStringFromStored(stored);

    // 14. Per-terminal time zones.
    out.timezoneOn = ini.readInteger(kSystem, QStringLiteral("Timezone"), -1);
    if (out.timezoneOn == -1)
        ini.writeInteger(kSystem, QStringLiteral("Timezone"), -1);

    // 15.
    b.ExportOrder = ini.readInteger(kComm, QStringLiteral("ExportOrder"), 0);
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

void SaveMinClose(platform::IniFile &ini, bool checked)
{
    ini.writeInteger(kSystem, QStringLiteral("MinClose"), checked ? 1 : 0);
}

void SaveAutoBackupDB(platform::IniFile &ini, TBaseSet &baseSet, bool checked)
{
    ini.writeBool(kSystem, QStringLiteral("AutoBackupDB"), checked);
    baseSet.AutoBackupDB = checked;
}

} // namespace core
