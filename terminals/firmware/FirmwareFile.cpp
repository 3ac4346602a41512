/*
 * Checks a firmware package before a transfer and gives the block layout its transfer uses.
 * CheckFirmwareFile fills a FirmwareFile step by step and returns at the first failed check; fault
 * stays Unreadable when the file cannot be opened or hashed. Only a file that passes every check
 * gets its SHA-256 and block count. The block functions give the count, kind and 16-byte header of
 * each block, and the two text functions turn a result into the operator's message.
 */
#include "terminals/firmware/FirmwareFile.h"

#include "core/language/LangFormat.h"
#include "core/language/SectionTexts.h"
#include "platform/ZipCheck.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace terminals {

namespace {

} // namespace

int FirmwareBlockCount(qint64 fileSize)
{
    // Rounds up: 70,000 bytes gives (70,000 + 32,767) / 32,768 = 3 blocks, the last one holding
    // 4,464 bytes; 0 bytes gives 0 blocks.
    return int((fileSize + kFirmwareBlockSize - 1) / kFirmwareBlockSize);
}

int FirmwareBlockKind(int index, int count)
{
    // Tested before the first-block case so that a lone block (index 0 of 1) gets 2, not 1; with 3
    // blocks the kinds are 1, 0, 2.
    if (index == count - 1)
        return 2;
    return index == 0 ? 1 : 0;
}

QByteArray FirmwareBlockHeader(int kind, int index)
{
    QByteArray header(16, '\0');
    header[0] = char(kind);
    // Byte 1 stays zero and the index goes big-endian into bytes 2 and 3: index 300 (0x012C) gives
    // 0x01 then 0x2C, and 65,535 is the highest that fits.
    header[2] = char((index >> 8) & 0xFF);
    header[3] = char(index & 0xFF);
    return header;
}

FirmwareFile CheckFirmwareFile(const QString &path)
{
    FirmwareFile f;
    f.path = path;
    f.name = QFileInfo(path).fileName();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return f;
    f.size = file.size();
    if (f.size == 0) {
        f.fault = FirmwareFault::Empty;
        return f;
    }
    // The limit is 32,768 × 65,536 = 2,147,483,648 bytes, the largest size that needs no more than
    // 65,536 blocks, so every index fits the header's 16 bits.
    if (f.size > kFirmwareBlockSize * kFirmwareMaxBlocks) {
        f.fault = FirmwareFault::TooLarge;
        return f;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The whole file is hashed here while it is open, before the ZIP check; the digest is kept
    // only if every later check passes.
    if (!hash.addData(&file))
        return f;
    // Closed before the ZIP check, which is given the path and opens the file by itself.
    file.close();
    switch (platform::CheckZipArchive(path, kFirmwareMaxInflation, kFirmwareMaxEntries)) {
    case platform::ZipFault::None:
        break;
    case platform::ZipFault::NotZip:
        f.fault = FirmwareFault::NotZip;
        return f;
    case platform::ZipFault::EntryOutside:
        f.fault = FirmwareFault::EntryOutside;
        return f;
    case platform::ZipFault::OutOfProportion:
        f.fault = FirmwareFault::Bomb;
        return f;
    case platform::ZipFault::TooManyEntries: f.fault = FirmwareFault::TooManyEntries; return f;
    }
    f.sha256 = QString::fromLatin1(hash.result().toHex());
    f.blocks = FirmwareBlockCount(f.size);
    f.fault = FirmwareFault::None;
    return f;
}

QString FirmwareFaultText(const FirmwareFile &file)
{
    switch (file.fault) {
    case FirmwareFault::None:
        return {};
    case FirmwareFault::Unreadable:
        // Only this message shows the full path, since the file may not exist at all; the other
        // messages name just the file.
        return core::FormatLangText(core::messageText("FirmwareUnreadable", "无法读取固件文件 %s"), {file.path});
    case FirmwareFault::Empty:
        return core::FormatLangText(core::messageText("FirmwareEmpty", "固件文件 %s 是空的"), {file.name});
    case FirmwareFault::NotZip:
        return core::FormatLangText(core::messageText("FirmwareNotZip", "固件文件 %s 不是有效的 ZIP 文件"), {file.name});
    case FirmwareFault::TooLarge:
        return core::FormatLangText(core::messageText("FirmwareTooLarge", "固件文件 %s 太大"), {file.name});
    case FirmwareFault::EntryOutside:
        return core::FormatLangText(core::messageText("FirmwareEntryOutside", "固件文件 %s 中有指向包外的文件名（如“../”或“/”开头），不予发送"),
                                    {file.name});
    case FirmwareFault::Bomb:
        return core::FormatLangText(core::messageText("FirmwareBomb", "固件文件 %s 解压后的大小与文件大小相差悬殊，不予发送"), {file.name});
    case FirmwareFault::TooManyEntries:
        return core::FormatLangText(
            core::messageText("FirmwareTooManyEntries", "固件文件 %s 中的文件超过 %d 个，不予发送"),
            {file.name, kFirmwareMaxEntries});
    }
    return {};
}

QString FirmwareFileDescription(const FirmwareFile &file)
{
    return core::FormatLangText(core::messageText("FirmwareFile", "固件文件：%s，大小：%d 字节，SHA-256：%s"),
                                {file.name, file.size, file.sha256});
}

} // namespace terminals
