#pragma once

#include "core/database/TrustedScript.h"
#include "core/settings/LoadSettings.h"
#include "platform/IniFile.h"

#include <QStringList>
#include <optional>

namespace core {

// What the start-up and exit sequences need of the main window. The main window implements it;
// the sequences fix the order.
class StartupFrame {
public:
    virtual ~StartupFrame() = default;

    virtual void setLanguageList(const QStringList &languages) = 0; // the language combo's items
    // Makes a language the combo's choice and applies it, stored when it differs from the stored
    // one; false when it could not be stored (nothing is said: the caller says it once).
    virtual bool selectLanguage(const QString &language) = 0;
    // The stored language has no file: the built-in texts stay.
    virtual void useBuiltInLanguage() = 0;
    // Skin, navigation background and the closing behaviour read with the settings.
    virtual void applySettings(const LoadedSettings &settings) = 0;

    virtual void splashShow() = 0;
    virtual void splashPicture(const QString &file) = 0;
    virtual void splashProgress(int percent) = 0;
    virtual void splashClose() = 0;

    virtual void layOut() = 0; // panels fill their parents, pages switched to their start
    virtual void addTrayIcon() = 0;
    virtual void removeTrayIcon() = 0;
    virtual void switchRealTimeOff() = 0;
};

// What exiting stores and may do, as the main window shows it at that moment.
struct ExitChoices {
    QString language;           // the language combo's text
    QString style;              // the applied skin's name
    bool backupAllowed = false; // the operator has the backup command
    bool bySignal = false;      // a signal ends the program: settings not saved go to err.log only
};

// The start-up of the main window (its creation sequence) and the way out. It reads and sets
// MainState, BaseSet, LoginUser and Closing, works on the data module DM and runs the hooks of
// startupHooks().
class TStartup {
public:
    TStartup(platform::IniFile &attIni, StartupFrame &frame);

    // The creation sequence: settings, language, working folders, database, upgrade, loaders,
    // login and tray icon. Returns an exit code when the program must end before its event loop
    // runs (nobody logged on); nullopt when the window is to be shown, with or without data.
    std::optional<int> FormCreate();

    // The exit sequence up to terminating: tray icon removed, Closing set, listeners and
    // real-time mode stopped, settings saved and the server stopped, the automatic backup.
    void Exit(const ExitChoices &choices);

    const LoadedSettings &settings() const { return m_settings; }
    const QStringList &languages() const { return m_languages; }

private:
    bool connectDatabase();
    void upgradeAndLoad();
    bool logIn();

    platform::IniFile &m_ini;
    StartupFrame &m_frame;
    LoadedSettings m_settings;
    QStringList m_languages;
    std::optional<FileFault> m_settingsFileFault; // the settings file as the start first read it
};

// Stores the settings of the session ([System] LastRunTime, Language, Style and, when someone is
// logged on, [FormSetting] LogonUser) and stops the terminal server. What cannot be written is
// recorded in err.log (section "Settings") and, when `say`, told in one box: [Resource]
// SettingsFileFull when the file would grow beyond its cap, else SettingsNotSaved. False then.
bool SaveSettingsAndStopServer(platform::IniFile &attIni, const QString &language, const QString &style,
                               bool say = true);

// The status bar's clock text: "yyyy-MM-dd dddd HH:mm:ss" with the weekday's name in the
// program's language ([Resource] "Weekday1" Monday ... "Weekday7" Sunday).
QString clockText(const QDateTime &now);

} // namespace core
