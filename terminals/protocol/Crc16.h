#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace terminals {

// The frame checksum: CRC-16 with the reflected polynomial 0x8408, start value 0xFFFF and no final
// XOR. Frames carry it low byte first, after every other byte of the frame.
quint16 CalcCRC16(const quint8 *bytes, qsizetype count);
quint16 CalcCRC16(QByteArrayView bytes);

} // namespace terminals
