/*
 * Turns the typed values of the system-parameter page into stored settings. The small parsers for
 * the RS-485 delay list, port text, download-time mask and export folder each return a normalised
 * value, or std::nullopt for a refusal. ApplyCommParams and ApplyDownloadParams run them over
 * their fields and return at the first refusal with baseSet and the ini file untouched. Only after
 * every field passes do they update baseSet and then write each key through its CoreSettings
 * descriptor.
 */
#include "personnel/settings/SystemParams.h"

#include "core/settings/CoreSettings.h"
#include "platform/IniFile.h"

#include <QRegularExpression>

namespace personnel {

int Rs485DelayIndex(int milliseconds)
{
    if (milliseconds < 200)
        return -1;
    // Steps of 50 from 200: 225 gives 0 ("200"), 500 gives 6, and 550 gives 7, which is not below
    // kRs485DelayItems, so -1.
    const int index = (milliseconds - 200) / 50;
    return index < kRs485DelayItems ? index : -1;
}

int Rs485DelayOfIndex(int index)
{
    // Index 3 gives 350 ms; the callers keep the index within 0 to kRs485DelayItems - 1.
    return 200 + 50 * index;
}

std::optional<int> ParsePortText(const QString &text, int defaultPort)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return defaultPort;
    // The digit check comes before toInt, so signs, inner spaces and letters are refused; six
    // digits let "070000" through, and the range check then refuses it.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    const int port = t.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

std::optional<QString> NormaliseDownloadTime(const QString &text)
{
    QString t = text;
    // The mask's placeholder '_' is dropped first; if nothing but blanks remains once ':' is
    // dropped too, the time is empty, so "__:__" gives "".
    t.remove(QLatin1Char('_'));
    if (t.remove(QLatin1Char(':')).trimmed().isEmpty())
        return QString();
    static const QRegularExpression time(QStringLiteral("^\\s*(\\d{1,2})\\s*:\\s*(\\d{1,2})\\s*$"));
    // The pattern runs on the text with only '_' removed, so the colon must still be present;
    // spaces around each part are allowed.
    const auto m = time.match(QString(text).remove(QLatin1Char('_')));
    if (!m.hasMatch())
        return std::nullopt;
    const int hour = m.captured(1).toInt(), minute = m.captured(2).toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    // Both parts are zero-padded: "7:5" becomes "07:05", while "24:00" was already refused above.
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

QString ExportFolderText(const QString &chosen)
{
    QString path = chosen;
    // Backslashes become "/" and one "/" is added only when missing: "C:\Exp" gives "C:/Exp/",
    // "C:/Exp/" stays as it is, and "" stays empty.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

CommApplyResult ApplyCommParams(platform::IniFile &ini, core::TBaseSet &baseSet, const CommParamsInput &input)
{
    CommApplyResult result;
    // Both ports are checked before anything changes; an empty edit takes the setting's default.
    const auto port = ParsePortText(input.port, core::CoreSettings::NETPort.defaultValue);
    if (!port) {
        result.refused = CommField::Port;
        return result;
    }
    const auto facePort = ParsePortText(input.facePort, core::CoreSettings::FACENETPort.defaultValue);
    if (!facePort) {
        result.refused = CommField::FacePort;
        return result;
    }
    // An index outside the list keeps the stored delay, so -1 from the page changes nothing.
    const int rs485 = input.rs485Index >= 0 && input.rs485Index < kRs485DelayItems ? Rs485DelayOfIndex(input.rs485Index)
                                                                                   : baseSet.RS485DelayTime;
    // This comparison runs before baseSet.NETPort is overwritten below; moved after the assignment
    // it would always give false.
    result.portChanged = *port != baseSet.NETPort;
    result.timezoneOn = input.timezoneOn ? 1 : 0;

    // The delay lists count seconds from 1, so index 0 stores 1.
    baseSet.COM_RespTimeout = input.comDelayIndex + 1;
    baseSet.NET_RespTimeout = input.netDelayIndex + 1;
    baseSet.RS485DelayTime = rs485;
    baseSet.NETPort = *port;
    baseSet.FACENETPort = *facePort;
    using namespace core::CoreSettings;
    // Each write sits to the left of "&& saved", so every key is still written after an earlier
    // one fails; saved ends false if any write failed, while baseSet already holds the new values.
    bool saved = COM_RespTimeout.write(ini, baseSet.COM_RespTimeout);
    saved = NET_RespTimeout.write(ini, baseSet.NET_RespTimeout) && saved;
    saved = RS485DelayTime.write(ini, rs485) && saved;
    saved = NETPort.write(ini, baseSet.NETPort) && saved;
    saved = FACENETPort.write(ini, baseSet.FACENETPort) && saved;
    saved = Timezone.write(ini, result.timezoneOn) && saved;
    result.saved = saved;
    return result;
}

DownloadApplyResult ApplyDownloadParams(platform::IniFile &ini, core::TBaseSet &baseSet, const DownloadParamsInput &input)
{
    DownloadApplyResult result;
    // The path is trimmed and normalised, and stored, even with export off; it is refused as empty
    // only when export is on.
    const QString path = ExportFolderText(input.exportPath.trimmed());
    if (input.enableExport && path.isEmpty()) {
        result.refused = DownloadRefusal::NoPath;
        return result;
    }
    std::array<QString, 5> times;
    // All five times are checked before anything is stored, and the first bad one is reported by
    // its index: "25:00" in the third box gives BadTime with badTime 2.
    for (std::size_t i = 0; i < times.size(); ++i) {
        const auto time = NormaliseDownloadTime(input.times[i]);
        if (!time) {
            result.refused = DownloadRefusal::BadTime;
            result.badTime = int(i);
            return result;
        }
        times[i] = *time;
    }

    baseSet.DownloadTime = times;
    baseSet.EnableExport = input.enableExport;
    baseSet.ExportPath = path;
    baseSet.LenNumber = input.lenNumber;
    baseSet.FormatTime = input.formatTime;
    baseSet.EnableStatus = input.enableStatus;
    baseSet.LenStatus = input.lenStatus;
    baseSet.EnableSensorID = input.enableSensorId;
    baseSet.LenSensorID = input.lenSensorId;
    baseSet.SpaceCharIndex = input.separatorIndex;
    using namespace core::CoreSettings;
    bool saved = true;
    // As in ApplyCommParams, every write runs even after a failure; blank times are written as
    // empty strings.
    for (std::size_t i = 0; i < times.size(); ++i)
        saved = DownloadTimes[i].write(ini, times[i]) && saved;
    saved = EnableExport.write(ini, baseSet.EnableExport) && saved;
    saved = EnableStatus.write(ini, baseSet.EnableStatus) && saved;
    saved = EnableSensorID.write(ini, baseSet.EnableSensorID) && saved;
    saved = ExportPath.write(ini, baseSet.ExportPath) && saved;
    saved = FormatTime.write(ini, baseSet.FormatTime) && saved;
    saved = LenNumber.write(ini, baseSet.LenNumber) && saved;
    saved = LenStatus.write(ini, baseSet.LenStatus) && saved;
    saved = LenSensorID.write(ini, baseSet.LenSensorID) && saved;
    saved = SpaceCharIndex.write(ini, baseSet.SpaceCharIndex) && saved;
    result.saved = saved;
    return result;
}

int ReadTimezoneOn(const platform::IniFile &ini)
{
    return core::CoreSettings::Timezone.read(ini);
}

} // namespace personnel
