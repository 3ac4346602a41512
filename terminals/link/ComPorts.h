#pragma once

#include "terminals/link/Link.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace platform {
class IniFile;
}

namespace terminals {

// The database keeps serial ports as COM numbers. A number n is the device named by
// [CommSetting] "COM<n>" in Att.ini, or else /dev/ttyS<n-1>.
using ComPortMap = QMap<int, QString>; // the [CommSetting] "COM<n>" entries

ComPortMap ReadComPortMap(const platform::IniFile &attIni);
QString ComDevicePath(int comNumber, const ComPortMap &map);

struct ComPort {
    int number = 0; // 0: a device without a COM number
    QString path;
    bool operator==(const ComPort &) const = default;
};

// The serial ports of this computer for the scan of the USB virtual serial link: the devices the
// system lists, with their COM numbers where the map or the ttyS rule gives one, and the mapped
// devices that exist but are not listed (pseudo-terminals, for instance), in COM-number order.
QList<ComPort> SystemComPorts(const ComPortMap &map);

// Opens the port at the USB link's speed, sends the greeting probe for the terminal and expects
// 17 bytes whose command byte is the probe's reply. Gives up after probeSilenceMs without bytes.
bool ProbeComPort(const ComPort &port, quint32 terminalId, const LinkEnv &env);

// Probes the ports from the last to the first; the first that answers.
std::optional<ComPort> FindTerminalComPort(const QList<ComPort> &ports, quint32 terminalId, const LinkEnv &env);

} // namespace terminals
