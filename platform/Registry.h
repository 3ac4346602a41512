#pragma once

#include <QString>
#include <optional>

namespace platform {

// Stand-in for the machine-wide registry values the program reads (the installer's language).
// Keys live as sections of one INI file, "<root>/registry.ini", a key path being the section
// name ("SOFTWARE\Maker\Program"). The root defaults to the first system configuration folder
// ($XDG_CONFIG_DIRS, else /etc/xdg) + "/palvenora"; tests point it elsewhere.
class Registry {
public:
    static QString root();
    static void setRoot(const QString &folder); // empty restores the default

    // The value, or nullopt when the key does not exist. An existing key without the value gives
    // an empty text.
    static std::optional<QString> readLocalMachine(const QString &keyPath, const QString &valueName);
    static bool writeLocalMachine(const QString &keyPath, const QString &valueName, const QString &value);
};

// The Windows language id (LCID) of a locale, for the few languages the program may ship; 0 when
// the locale is not among them.
int lcidForLocaleName(const QString &bcp47Name);

} // namespace platform
