// Decodes arbitrary bytes as a record list and encodes the result again.

#include "terminals/protocol/Record.h"

#include <cstdint>

using namespace terminals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto list = DecodeRecordList(bytes)) {
        const QByteArray again = EncodeRecordList(*list);
        // Re-encoding reproduces the records it read (an FF prefix keeps its 32-bit id).
        if (DecodeRecordList(again) != list)
            __builtin_trap();
    }
    return 0;
}
