/*
 * Maps machine numbers to the 4-byte id a frame carries and converts that id to and from
 * big-endian bytes.
 */
#include "terminals/protocol/TerminalId.h"

#include <QtEndian>

namespace terminals {

quint32 TerminalIdFor(quint64 machineNo)
{
    // Dropping trailing hexadecimal digits until 8 remain keeps the first 8.
    while (machineNo > 0xFFFFFFFFull)
        machineNo >>= 4;
    return quint32(machineNo);
}

bool MachineNoFitsId(quint64 machineNo) { return machineNo <= 0xFFFFFFFFull; }

QByteArray TerminalIdBytes(quint32 id)
{
    QByteArray bytes(4, '\0');
    // Big-endian, so 0x01020304 becomes bytes 01 02 03 04.
    qToBigEndian(id, bytes.data());
    return bytes;
}

quint32 TerminalIdFromBytes(const char *fourBytes) { return qFromBigEndian<quint32>(fourBytes); }

} // namespace terminals
