/*
 * Builds the address text that a connection attempt used, to add to "cannot be reached" messages;
 * links without an address of their own give an empty text.
 */
#include "terminals/link/TriedAddress.h"

#include "terminals/link/TcpLink.h"

namespace terminals {

QString TriedAddress(const TMachineInfo &machine)
{
    // No port mapping is applied for face terminals.
    if (machine.DeviceType == core::DeviceType::Face) // the face server is given the stored port as it is
        return machine.Address.trimmed() + QLatin1Char(':') + QString::number(machine.CommPort);
    // With no known link mode there is no address.
    if (!machine.LinkMode)
        return {};
    switch (*machine.LinkMode) {
    case core::LinkMode::Tcp:
        return machine.Address.trimmed() + QLatin1Char(':') + QString::number(TcpPortFor(machine.DeviceType, machine.CommPort));
    case core::LinkMode::Serial:
        // For serial, the stored address is the port number.
        return QStringLiteral("COM") + machine.Address.trimmed();
    case core::LinkMode::UsbSerial:
    case core::LinkMode::UsbDrive:
    case core::LinkMode::ServerPeer:
        break;
    }
    return {};
}

QString UnreachableText(const QString &msg42, const TMachineInfo &machine)
{
    const QString where = TriedAddress(machine);
    // The parentheses are added only when there is an address.
    return where.isEmpty() ? msg42 : msg42 + QStringLiteral(" (") + where + QLatin1Char(')');
}

} // namespace terminals
