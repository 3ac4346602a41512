#pragma once

#include <QString>
#include <array>

namespace core {

// The communication, download and export settings of Att.ini held in memory. The pages that
// change a setting update the field together with the file.
struct TBaseSet {
    bool AutoDisconnect = true;
    int COM_RespTimeout = 3;   // seconds
    int NET_RespTimeout = 5;   // seconds
    int RS485DelayTime = 250;  // milliseconds
    bool EnableLog = false;
    int NETPort = 5010;
    int FACENETPort = 33302;
    int ServerMaxConnections = 500; // terminal server connections at once
    int TrafficLogLimitMB = 100;    // the traffic log stops growing at this size a day
    std::array<QString, 5> DownloadTime; // "HH:mm" or empty
    QString NextDownloadTime;            // chosen by the scheduled download; not stored
    bool EnableExport = false;
    QString ExportPath; // with a trailing "/" when set
    int LenNumber = 0;
    QString FormatTime;
    bool EnableStatus = false;
    int LenStatus = 0;
    bool EnableSensorID = false;
    int LenSensorID = 0;
    int SpaceCharIndex = 1;
    QString LogonUser = QStringLiteral("ADMIN");
    bool Enable1N = true;
    bool TemplatesLoaded = false; // not stored
    bool AutoBackupDB = true;
    bool ViewTenFinger = true;
    QString ntpServer;
    int RealTimeSecond = 5;
    QString DataBackDate;
    int LanguageIndex = -1; // not stored
    int DelayTime = 20;     // milliseconds
    int ExportOrder = 0;
};

extern TBaseSet BaseSet;

} // namespace core
