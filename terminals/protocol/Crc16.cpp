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

// Running a state over n zero bytes is linear in the state: one 16x16 bit matrix, held as the
// images of the 16 unit states. kZeroRuns[k] runs over 2^k zero bytes.
using StateMatrix = std::array<quint16, 16>;
constexpr int kRunLevels = 24; // stretches up to 16 MiB, far beyond any frame

constexpr quint16 applyMatrix(const StateMatrix &m, quint16 state)
{
    quint16 out = 0;
    for (int bit = 0; bit < 16; ++bit)
        if (state & (1u << bit))
            out ^= m[size_t(bit)];
    return out;
}

constexpr std::array<StateMatrix, kRunLevels> makeZeroRuns()
{
    std::array<StateMatrix, kRunLevels> runs{};
    for (int bit = 0; bit < 16; ++bit) {
        const quint16 unit = quint16(1u << bit);
        runs[0][size_t(bit)] = quint16(kTable[unit & 0xFF] ^ (unit >> 8));
    }
    for (int k = 1; k < kRunLevels; ++k)
        for (int bit = 0; bit < 16; ++bit)
            runs[size_t(k)][size_t(bit)] = applyMatrix(runs[size_t(k - 1)], runs[size_t(k - 1)][size_t(bit)]);
    return runs;
}

// The same matrices applied a byte of the state at a time: the image of every low and every high
// byte. Two look-ups per level instead of sixteen tested bits: a reader tests a candidate frame
// for every start byte it meets.
struct ByteImages {
    std::array<quint16, 256> low{};
    std::array<quint16, 256> high{};
};

constexpr std::array<ByteImages, kRunLevels> makeZeroRunImages()
{
    const std::array<StateMatrix, kRunLevels> runs = makeZeroRuns();
    std::array<ByteImages, kRunLevels> images{};
    for (int k = 0; k < kRunLevels; ++k)
        for (int b = 0; b < 256; ++b) {
            images[size_t(k)].low[size_t(b)] = applyMatrix(runs[size_t(k)], quint16(b));
            images[size_t(k)].high[size_t(b)] = applyMatrix(runs[size_t(k)], quint16(b << 8));
        }
    return images;
}

constexpr std::array<ByteImages, kRunLevels> kZeroRunImages = makeZeroRunImages();

quint16 overZeros(quint16 state, qsizetype count)
{
    for (int k = 0; count != 0 && k < kRunLevels; ++k, count >>= 1)
        if (count & 1) {
            const ByteImages &images = kZeroRunImages[size_t(k)];
            state = quint16(images.low[state & 0xFF] ^ images.high[state >> 8]);
        }
    return state;
}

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

quint16 Crc16Step(quint16 state, quint8 byte)
{
    return quint16(kTable[(state ^ byte) & 0xFF] ^ (state >> 8));
}

quint16 Crc16OfStretch(quint16 stateBefore, quint16 stateAfter, qsizetype length)
{
    // after = Z^n(before) ^ S(0, bytes) and the checksum is Z^n(0xFFFF) ^ S(0, bytes), where Z^n
    // runs a state over n zero bytes.
    return quint16(stateAfter ^ overZeros(quint16(0xFFFF ^ stateBefore), length));
}

} // namespace terminals
