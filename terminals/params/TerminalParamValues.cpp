/*
 * Holds the value rules of the terminal parameter dialog: clamping numeric fields, the factory
 * defaults, and recording the sent values in the [TCParam] section of an INI file.
 */
#include "terminals/params/TerminalParamValues.h"

#include "platform/IniFile.h"

namespace terminals {

QString ClampedParamText(const QString &text, int limit)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    // Negative numbers, empty text and text such as "12a" all become "0"; "300" with limit 250
    // becomes "250", and " 42 " becomes "42".
    if (!ok || n < 0)
        return QStringLiteral("0");
    return QString::number(std::min<qlonglong>(n, limit));
}

TerminalParamFields DefaultParamFields()
{
    TerminalParamFields f;
    f.E_pass = QStringLiteral("68093");
    f.E_Sleep = QStringLiteral("10");
    f.E_vol = QStringLiteral("3");
    f.E_DTFormat = 0;
    f.E_TTFormat = 0;
    f.E_ver = 1;
    f.E_Record = QStringLiteral("1000");
    f.E_Space = QStringLiteral("0");
    f.E_Workcode = 0;
    f.E_RealTime = 0;
    f.E_Ring = 0;
    f.E_Update = 0;
    f.E_Wiegand = 1;
    f.E_wghead = QStringLiteral("0");
    f.E_Locktime = QStringLiteral("5");
    f.EdtMagnetic = QStringLiteral("0");
    return f;
}

bool SaveTCParam(platform::IniFile &file, const TerminalParamFields &f, int languageIndex)
{
    const QString section = QStringLiteral("TCParam");
    bool ok = true;
    // The helpers keep writing after a failed write and fold each result into ok, so every key is
    // attempted.
    const auto text = [&](const char *key, const QString &value) {
        ok = file.writeString(section, QLatin1String(key), value) && ok;
    };
    const auto index = [&](const char *key, int value) {
        ok = file.writeInteger(section, QLatin1String(key), value) && ok;
    };
    text("SleepTime", f.E_Sleep);
    text("Volume", f.E_vol);
    // The language is the list index passed in by the caller, not a field of the parameter set.
    index("Language", languageIndex);
    index("DTFormat", f.E_DTFormat);
    index("TTFormat", f.E_TTFormat);
    index("VerPrecision", f.E_ver);
    text("RecordAlarm", f.E_Record);
    text("RepeatAtt", f.E_Space);
    index("WorkCode", f.E_Workcode);
    index("RealTime", f.E_RealTime);
    index("Ring", f.E_Ring);
    index("UpdateFP", f.E_Update);
    index("WiegandMode", f.E_Wiegand);
    text("WiegandHead", f.E_wghead);
    text("LockTime", f.E_Locktime);
    // A password an older version recorded goes too.
    if (file.valueExists(section, QStringLiteral("CommPassword")))
        ok = file.deleteKey(section, QStringLiteral("CommPassword")) && ok;
    return ok;
}

} // namespace terminals
