#pragma once

#include "core/settings/CoreSettings.h"

#include <QString>
#include <array>

namespace core {

// The communication, download and export settings of Att.ini held in memory, starting at the
// defaults of CoreSettings. The pages that change a setting update the field together with the file.
struct TBaseSet {
    bool AutoDisconnect = CoreSettings::AutoDisconnect.defaultValue;
    int COM_RespTimeout = CoreSettings::COM_RespTimeout.defaultValue; // seconds
    int NET_RespTimeout = CoreSettings::NET_RespTimeout.defaultValue; // seconds
    int RS485DelayTime = CoreSettings::RS485DelayTime.defaultValue; // milliseconds
    bool EnableLog = CoreSettings::EnableLog.defaultValue;
    int NETPort = CoreSettings::NETPort.defaultValue;
    int FACENETPort = CoreSettings::FACENETPort.defaultValue;
    int ServerMaxConnections = CoreSettings::ServerMaxConnections.defaultValue; // terminal server connections at once
    int TrafficLogLimitMB = CoreSettings::TrafficLogLimitMB.defaultValue; // the traffic log stops growing at this size a day
    std::array<QString, 5> DownloadTime; // "HH:mm" or empty
    QString NextDownloadTime;            // chosen by the scheduled download; not stored
    bool EnableExport = CoreSettings::EnableExport.defaultValue;
    QString ExportPath; // with a trailing "/" when set
    int LenNumber = CoreSettings::LenNumber.defaultValue;
    QString FormatTime;
    bool EnableStatus = CoreSettings::EnableStatus.defaultValue;
    int LenStatus = CoreSettings::LenStatus.defaultValue;
    bool EnableSensorID = CoreSettings::EnableSensorID.defaultValue;
    int LenSensorID = CoreSettings::LenSensorID.defaultValue;
    int SpaceCharIndex = CoreSettings::SpaceCharIndex.defaultValue;
    QString LogonUser = QString::fromLatin1(CoreSettings::LogonUser.defaultValue);
    bool Enable1N = CoreSettings::Enable1N.defaultValue;
    bool TemplatesLoaded = false; // not stored
    bool AutoBackupDB = CoreSettings::AutoBackupDB.defaultValue;
    bool ViewTenFinger = CoreSettings::ViewTenFinger.defaultValue;
    QString ntpServer;
    int RealTimeSecond = CoreSettings::RealTimeSecond.defaultValue;
    QString DataBackDate;
    int LanguageIndex = -1; // not stored
    int DelayTime = CoreSettings::DelayTime.defaultValue; // milliseconds
    int ExportOrder = CoreSettings::ExportOrder.defaultValue;
};

extern TBaseSet BaseSet;

} // namespace core
