/*
 * Gives each setting type its read and write by handing its section, key and default to the
 * matching IniFile call, so parsing and the fallback on a missing key stay in IniFile.
 */
#include "core/settings/Setting.h"

namespace core {

namespace {

// The section, key and string default are plain char arrays; Latin-1 maps each byte to one
// character, so they must hold no UTF-8.
QString latin1(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

QString StringSetting::read(const platform::IniFile &ini) const
{
    return ini.readString(latin1(section), latin1(key), latin1(defaultValue));
}

bool StringSetting::write(platform::IniFile &ini, const QString &value) const
{
    return ini.writeString(latin1(section), latin1(key), value);
}

int IntSetting::read(const platform::IniFile &ini) const
{
    return ini.readInteger(latin1(section), latin1(key), defaultValue);
}

bool IntSetting::write(platform::IniFile &ini, int value) const
{
    return ini.writeInteger(latin1(section), latin1(key), value);
}

bool BoolSetting::read(const platform::IniFile &ini) const
{
    return ini.readBool(latin1(section), latin1(key), defaultValue);
}

bool BoolSetting::write(platform::IniFile &ini, bool value) const
{
    return ini.writeBool(latin1(section), latin1(key), value);
}

} // namespace core
