#pragma once

#include "platform/IniFile.h"

#include <QString>

namespace core {

// One key of a settings file with its type and default, so that every read and write of the key
// goes through a single definition. The file is the caller's (usually Att.ini).
struct StringSetting {
    const char *section;
    const char *key;
    const char *defaultValue = "";

    QString read(const platform::IniFile &ini) const;
    bool write(platform::IniFile &ini, const QString &value) const;
};

struct IntSetting {
    const char *section;
    const char *key;
    int defaultValue = 0;

    // Decimal or "$"/"0x" hexadecimal; anything else gives the default.
    int read(const platform::IniFile &ini) const;
    bool write(platform::IniFile &ini, int value) const;
};

// Stored as an integer: 0 is false, anything else true.
struct BoolSetting {
    const char *section;
    const char *key;
    bool defaultValue = false;

    bool read(const platform::IniFile &ini) const;
    bool write(platform::IniFile &ini, bool value) const;
};

} // namespace core
