#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace terminals {

// The frame checksum: CRC-16 with the reflected polynomial 0x8408, start value 0xFFFF and no final
// XOR. Frames carry it low byte first, after every other byte of the frame.
quint16 CalcCRC16(const quint8 *bytes, qsizetype count);
quint16 CalcCRC16(QByteArrayView bytes);

// The running state after one more byte (start a stream with any state, e.g. 0).
quint16 Crc16Step(quint16 state, quint8 byte);
// The checksum of a stretch of `length` bytes, from the running states of a stream before and after
// it. The checksum is linear in its start value, so any stretch of a stream costs the same few steps
// however long it is: a reader can test many candidate frames without reading their bytes again.
quint16 Crc16OfStretch(quint16 stateBefore, quint16 stateAfter, qsizetype length);

} // namespace terminals
