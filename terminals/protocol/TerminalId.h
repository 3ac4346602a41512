#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace terminals {

// The 4-byte id that addresses a terminal in every frame: the machine number written in hexadecimal
// with at least 8 digits, of which the first 8 count. Up to 0xFFFFFFFF that is the number itself; a
// larger number loses its trailing digits, so two such numbers can share an id (the registry refuses
// them where they are entered).
quint32 TerminalIdFor(quint64 machineNo);

// True for the machine numbers a frame can carry unchanged.
bool MachineNoFitsId(quint64 machineNo);

// The id as it stands in a frame (big-endian) and back.
QByteArray TerminalIdBytes(quint32 id);
quint32 TerminalIdFromBytes(const char *fourBytes);

} // namespace terminals
