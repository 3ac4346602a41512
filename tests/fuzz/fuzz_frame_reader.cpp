// Feeds arbitrary bytes, in arbitrary pieces, to the frame reader of both directions.

#include "terminals/protocol/FrameReader.h"

#include <cstdint>

using namespace terminals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the piece size, so splits are explored too.
    const size_t piece = 1 + data[0] % 64;
    for (FrameSource source : {FrameSource::Terminal, FrameSource::Program}) {
        FrameReader reader(source, 4096);
        for (size_t at = 1; at < size; at += piece) {
            reader.append(QByteArrayView(reinterpret_cast<const char *>(data) + at, qsizetype(std::min(piece, size - at))));
            while (auto item = reader.next()) {
                if (item->verdict == FrameReader::Verdict::Frame
                    && !ParseFrame(item->frame.raw, item->frame.layout))
                    __builtin_trap(); // every frame given must be sound
            }
        }
    }
    return 0;
}
