#pragma once

#include "core/language/FontSet.h"
#include "core/settings/BaseSet.h"
#include "platform/IniFile.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace core {

// What reading the settings needs of the rest of the program. Every hook may be left empty.
struct SettingsHooks {
    // The items of the language combo, in order.
    QStringList languages;
    // The installer's language id under the registry key, or nullopt when the key does not open.
    std::function<std::optional<QString>(const QString &regPath)> registryLanguageId;
    // Makes a language the combo's text, which applies it.
    std::function<void(const QString &language)> selectLanguage;
    // Runs the setup wizard modally with the stored language.
    std::function<void(const QString &language)> runSetupWizard;
    // Closes the database connection the wizard may have opened.
    std::function<void()> closeDatabase;
};

// What reading the settings decides for the main window besides BaseSet.
struct LoadedSettings {
    QString style;          // [System] Style as stored
    QString skin;           // "Blue", "Black" or "Silver"
    QString backgroundImage; // the navigation page's background picture, when the file exists
    int minClose = 0;
    bool minCloseChecked = false;
    bool firstRun = false;
    bool firstRunStored = true; // the first run's installer language was stored (or there was none)
    QString dbConnStr;
    bool dbConnectionStored = false; // [System] DBConnection is set: a database was chosen before
    int timezoneOn = -1;
    int realTimeIntervalMs = 5000;
    TFontSet fontSet;
};

// Reads Att.ini at start-up into baseSet; on the first run goes through the installer's
// language and the setup wizard. Never fails: missing or malformed values take their defaults.
LoadedSettings LoadSettings(platform::IniFile &ini, TBaseSet &baseSet, const SettingsHooks &hooks);

// The default registry hook: the registry stand-in, else the language of the system locale.
std::optional<QString> InstallerLanguageId(const QString &regPath);

// Writers of the system parameter page's check boxes; false when the file could not be written.
bool SaveMinClose(platform::IniFile &ini, bool checked);
bool SaveAutoBackupDB(platform::IniFile &ini, TBaseSet &baseSet, bool checked);

} // namespace core
