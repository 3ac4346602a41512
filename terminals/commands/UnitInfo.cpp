/*
 * Fills the terminal information dialog's UnitInfo with counts, firmware text and serial number. A
 * face terminal answers in one read that sets all three flags together. Other terminals read them
 * in order, and each read runs only after the one before it succeeded.
 */
#include "terminals/commands/UnitInfo.h"

#include "terminals/commands/InfoCommands.h"
#include "terminals/commands/RecordCommands.h"
#include "terminals/face/FaceOperations.h"

namespace terminals {

UnitInfo ReadUnitInfo(const CommandContext &ctx)
{
    UnitInfo info;
    if (ctx.machine.DeviceType == core::DeviceType::Face) {
        info.face = true;
        const bool read = FaceReadDeviceInfo(ctx, info.counts);
        info.countsRead = info.firmwareRead = info.serialRead = read;
        return info;
    }
    info.countsRead = ReadRecordCounts(ctx, info.counts);
    if (!info.countsRead)
        return info;
    QByteArray page1;
    info.firmwareRead = ReadParamPage1(ctx, page1);
    if (!info.firmwareRead)
        return info;
    // The first 8 bytes are cut at the first NUL and trimmed, so "V1.2" followed by four NULs
    // gives "V1.2".
    info.counts.FirmwareVer = QString::fromLatin1(page1.left(8)).section(QChar(0), 0, 0).trimmed();
    info.serialRead = ReadSerialNumber(ctx, info.counts.SerialNo);
    return info;
}

} // namespace terminals
