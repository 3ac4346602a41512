#include "personnel/settings/SystemParams.h"

#include "platform/IniFile.h"

#include <QRegularExpression>

namespace personnel {

namespace {

const QString kComm = QStringLiteral("CommSetting");
const QString kSystem = QStringLiteral("System");

} // namespace

int Rs485DelayIndex(int milliseconds)
{
    if (milliseconds < 200)
        return -1;
    const int index = (milliseconds - 200) / 50;
    return index < kRs485DelayItems ? index : -1;
}

int Rs485DelayOfIndex(int index)
{
    return 200 + 50 * index;
}

std::optional<int> ParsePortText(const QString &text, int defaultPort)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return defaultPort;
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
    t.remove(QLatin1Char('_'));
    if (t.remove(QLatin1Char(':')).trimmed().isEmpty())
        return QString();
    static const QRegularExpression time(QStringLiteral("^\\s*(\\d{1,2})\\s*:\\s*(\\d{1,2})\\s*$"));
    const auto m = time.match(QString(text).remove(QLatin1Char('_')));
    if (!m.hasMatch())
        return std::nullopt;
    const int hour = m.captured(1).toInt(), minute = m.captured(2).toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

QString ExportFolderText(const QString &chosen)
{
    QString path = chosen;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

CommApplyResult ApplyCommParams(platform::IniFile &ini, core::TBaseSet &baseSet, const CommParamsInput &input)
{
    CommApplyResult result;
    const auto port = ParsePortText(input.port, 5010);
    if (!port) {
        result.refused = CommField::Port;
        return result;
    }
    const auto facePort = ParsePortText(input.facePort, 33302);
    if (!facePort) {
        result.refused = CommField::FacePort;
        return result;
    }
    const int rs485 = input.rs485Index >= 0 && input.rs485Index < kRs485DelayItems ? Rs485DelayOfIndex(input.rs485Index)
                                                                                   : baseSet.RS485DelayTime;
    result.portChanged = *port != baseSet.NETPort;
    result.timezoneOn = input.timezoneOn ? 1 : 0;

    baseSet.COM_RespTimeout = input.comDelayIndex + 1;
    baseSet.NET_RespTimeout = input.netDelayIndex + 1;
    baseSet.RS485DelayTime = rs485;
    baseSet.NETPort = *port;
    baseSet.FACENETPort = *facePort;
    ini.writeInteger(kComm, QStringLiteral("COM_RespTimeout"), baseSet.COM_RespTimeout);
    ini.writeInteger(kComm, QStringLiteral("NET_RespTimeout"), baseSet.NET_RespTimeout);
    ini.writeString(kComm, QStringLiteral("RS485DelayTime"), QString::number(rs485));
    ini.writeInteger(kComm, QStringLiteral("NETPort"), baseSet.NETPort);
    ini.writeInteger(kComm, QStringLiteral("FaceNETPort"), baseSet.FACENETPort);
    ini.writeInteger(kSystem, QStringLiteral("Timezone"), result.timezoneOn);
    return result;
}

DownloadApplyResult ApplyDownloadParams(platform::IniFile &ini, core::TBaseSet &baseSet, const DownloadParamsInput &input)
{
    DownloadApplyResult result;
    const QString path = ExportFolderText(input.exportPath.trimmed());
    if (input.enableExport && path.isEmpty()) {
        result.refused = DownloadRefusal::NoPath;
        return result;
    }
    std::array<QString, 5> times;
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
    for (std::size_t i = 0; i < times.size(); ++i)
        ini.writeString(kComm, QStringLiteral("DownloadTime%1").arg(i + 1), times[i]);
    ini.writeBool(kComm, QStringLiteral("EnableExport"), baseSet.EnableExport);
    ini.writeBool(kComm, QStringLiteral("EnableStatus"), baseSet.EnableStatus);
    ini.writeBool(kComm, QStringLiteral("EnableSensorID"), baseSet.EnableSensorID);
    ini.writeString(kComm, QStringLiteral("ExportPath"), baseSet.ExportPath);
    ini.writeString(kComm, QStringLiteral("FormatTime"), baseSet.FormatTime);
    ini.writeInteger(kComm, QStringLiteral("LenNumber"), baseSet.LenNumber);
    ini.writeInteger(kComm, QStringLiteral("LenStatus"), baseSet.LenStatus);
    ini.writeInteger(kComm, QStringLiteral("LenSensorID"), baseSet.LenSensorID);
    ini.writeInteger(kComm, QStringLiteral("SpaceCharIndex"), baseSet.SpaceCharIndex);
    return result;
}

int ReadTimezoneOn(const platform::IniFile &ini)
{
    return ini.readInteger(kSystem, QStringLiteral("Timezone"), -1);
}

} // namespace personnel
