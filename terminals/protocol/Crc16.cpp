#include "terminals/protocol/Crc16.h"

#include <array>

namespace terminals {

namespace {

constexpr std::array<quint16, 256> makeTable()
{
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint16 v = quint16(i);
        for (int bit = 0; bit < 8; ++bit)
            v = (v & 1) ? quint16((v >> 1) ^ 0x8408) : quint16(v >> 1);
        table[size_t(i)] = v;
    }
    return table;
}

constexpr std::array<quint16, 256> kTable = makeTable();

} // namespace

quint16 CalcCRC16(const quint8 *bytes, qsizetype count)
{
    quint16 crc = 0xFFFF;
    for (qsizetype i = 0; i < count; ++i)
        crc = quint16(kTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

quint16 CalcCRC16(QByteArrayView bytes)
{
    return CalcCRC16(reinterpret_cast<const quint8 *>(bytes.data()), bytes.size());
}

} // namespace terminals
