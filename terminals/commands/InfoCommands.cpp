/*
 * Reads and writes the terminal's identity and parameter pages over the context's link, each
 * request going through SendCommand and its reply decoded by the ParamPages codecs into
 * ctx.machine or a caller's buffer. GetMachineModel and GetDeviceInfo check the terminal list's
 * cached texts before asking the terminal. The model they set must be known before the page 2 and
 * extended codecs and the field conversions run, because those take ctx.machine.Model.
 * LoadTerminalParams and SaveTerminalParams handle the pages in the same order: page 1, page 2,
 * the extended page, then page 3.
 */
#include "terminals/commands/InfoCommands.h"

#include "terminals/models/ModelFeatures.h"
#include "terminals/protocol/CommandCodes.h"

namespace terminals {

namespace {

QString zeroTerminated(QByteArrayView bytes, int maxChars)
{
    // "AB\0CD" with maxChars 8 gives "AB". Ten bytes with no zero byte and maxChars 8 give the
    // first 8.
    qsizetype end = bytes.indexOf('\0');
    if (end < 0)
        end = bytes.size();
    return QString::fromLatin1(bytes.first(std::min<qsizetype>(end, maxChars)));
}

// An accepted reply with at least `size` data bytes.
std::optional<QByteArray> readData(const CommandContext &ctx, quint8 command, int size)
{
    const CommandReply r = SendCommand(ctx, command);
    // A size of 0 only requires an accepted reply; any data length passes.
    if (!r.accepted || r.data().size() < size)
        return std::nullopt;
    return r.data();
}

bool write(const CommandContext &ctx, quint8 command, const QByteArray &data)
{
    return SendCommand(ctx, command, data).accepted;
}

} // namespace

bool ReadMachineModel(const CommandContext &ctx)
{
    const auto data = readData(ctx, cmd::ReadModel, 0);
    if (!data) {
        ctx.line(ctx.texts.Msg165);
        return false;
    }
    ctx.machine.Model = zeroTerminated(*data, 8);
    return true;
}

bool GetMachineModel(const CommandContext &ctx, QString &cachedModel)
{
    if (!cachedModel.isEmpty()) {
        // A cache hit sends nothing to the terminal.
        ctx.machine.Model = cachedModel;
        return true;
    }
    if (!ReadMachineModel(ctx))
        return false;
    cachedModel = ctx.machine.Model;
    return true;
}

bool ReadParamPage1(const CommandContext &ctx, QByteArray &page1)
{
    const auto data = readData(ctx, cmd::ReadParamPage1, 16);
    if (!data) {
        ctx.line(ctx.texts.Msg46);
        return false;
    }
    // Only the first 16 bytes are kept, even when the reply is longer.
    page1 = data->left(16);
    ctx.machine.FirmwareVer = zeroTerminated(page1, 8);
    return true;
}

bool ReadParamPage2(const CommandContext &ctx, QByteArray &record)
{
    const auto data = readData(ctx, cmd::ReadParamPage2, 13);
    if (!data) {
        ctx.line(ctx.texts.Msg46);
        return false;
    }
    // The page 2 record depends on the model, so ReadMachineModel or GetMachineModel must have run
    // first.
    record = Page2RecordFromReply(*data, ctx.machine.Model);
    return true;
}

bool ReadParamPage3(const CommandContext &ctx, QByteArray &record)
{
    const auto data = readData(ctx, cmd::ReadParamPage3, 15);
    // Unlike pages 1 and 2, a failed page 3 read writes no progress line.
    if (!data)
        return false;
    record = Page3RecordFromReply(*data);
    return true;
}

bool WriteParamPage1(const CommandContext &ctx, const QByteArray &page1)
{
    return write(ctx, cmd::WriteParamPage1, Page1WriteData(page1));
}

bool WriteParamPage2(const CommandContext &ctx, const QByteArray &record)
{
    return write(ctx, cmd::WriteParamPage2, Page2WriteData(record, ctx.machine.Model));
}

bool WriteParamPage3(const CommandContext &ctx, const QByteArray &record)
{
    return write(ctx, cmd::WriteParamPage3, Page3WriteData(record));
}

bool GetDeviceInfo(const CommandContext &ctx, QString &cachedFirmware, QByteArray &page1)
{
    if (!cachedFirmware.isEmpty()) {
        // A cached firmware text rebuilds page 1 as its first 8 Latin-1 bytes padded with zeros to
        // 16. For example, "V1.2" becomes those four bytes followed by twelve zero bytes; nothing
        // else of the terminal's page 1 is restored.
        page1 = cachedFirmware.toLatin1().left(8).leftJustified(16, '\0');
        ctx.machine.FirmwareVer = cachedFirmware;
    } else {
        if (!ReadParamPage1(ctx, page1))
            return false;
        cachedFirmware = ctx.machine.FirmwareVer;
    }
    // This runs on both paths, so ExtraUserBytes always follows the current model and firmware.
    ctx.machine.ExtraUserBytes = ExtraUserBytesFor(ctx.machine.Model, ctx.machine.FirmwareVer);
    return true;
}

bool ReadExtendedInfo(const CommandContext &ctx, ExtendedInfo &info)
{
    const auto data = readData(ctx, cmd::ReadExtendedPage, kExtendedPageSize);
    if (!data)
        return false;
    info = DecodeExtendedPage(*data, ctx.machine.Model);
    return true;
}

bool WriteExtendedInfo(const CommandContext &ctx, const ExtendedInfo &info)
{
    return write(ctx, cmd::WriteExtendedPage, EncodeExtendedPage(info, ctx.machine.Model));
}

bool ReadSerialNumber(const CommandContext &ctx, QString &serial)
{
    const auto data = readData(ctx, cmd::ReadInfoPage, 0);
    if (!data)
        return false;
    serial = zeroTerminated(*data, 16);
    return true;
}

bool ReadManagementCards(const CommandContext &ctx, QString &addCard, QString &deleteCard)
{
    const auto data = readData(ctx, cmd::ReadManagementCards, 8);
    if (!data)
        return false;
    // Each card is a 4-byte big-endian number: 00 00 30 39 gives "12345".
    addCard = QString::number(ReadBigEndian(*data, 0, 4));
    deleteCard = QString::number(ReadBigEndian(*data, 4, 4));
    return true;
}

TerminalParamFields LoadTerminalParams(const CommandContext &ctx, bool *readOk)
{
    TerminalParamFields f;
    const QString &model = ctx.machine.Model;
    // The buffers start zero-filled, so a failed page read still feeds the field conversions and
    // leaves zeros in the fields.
    QByteArray page1(16, '\0');
    QByteArray page2(14, '\0');
    const bool page1Read = ReadParamPage1(ctx, page1);
    // Page 2 is read even when page 1 failed, and *readOk is true only when both reads succeed.
    const bool page2Read = ReadParamPage2(ctx, page2);
    if (readOk)
        *readOk = page1Read && page2Read;
    Page1ToFields(page1, f);
    Page2ToFields(page2, model, f);

    if (ModelHasFeature(model, feature::ExtendedPage)) {
        ExtendedInfo info;
        if (ReadExtendedInfo(ctx, info)) {
            // grp1Enabled is set only after a successful extended read. SaveTerminalParams writes
            // the extended page only when this flag is set.
            f.grp1Enabled = true;
            f.edt1 = info.CompanyName;
            f.edt2 = info.CompanyAddr;
            f.edt3 = info.CompanyFax;
        }
    }
    if (!ModelHasFeature(model, feature::NoParamPage3)) {
        QByteArray page3;
        if (ReadParamPage3(ctx, page3))
            Page3ToFields(page3, model, f);
    }
    return f;
}

bool SaveTerminalParams(const CommandContext &ctx, const TerminalParamFields &f)
{
    const QString &model = ctx.machine.Model;
    // The || short-circuits, so page 2 is not written when the page 1 write fails.
    if (!WriteParamPage1(ctx, Page1FromFields(f)) || !WriteParamPage2(ctx, Page2RecordFromFields(f, model))) {
        ctx.line(ctx.texts.Msg13);
        return false;
    }
    // A page that was not written is a failed write, although the first two went through.
    const bool extendedOk = !f.grp1Enabled || WriteExtendedInfo(ctx, {f.edt1, f.edt2, f.edt3});
    const bool page3Ok = !f.cbb1Enabled || WriteParamPage3(ctx, Page3RecordFromFields(f, model));
    if (!extendedOk || !page3Ok) {
        ctx.line(ctx.texts.Msg13);
        return false;
    }
    ctx.line(ctx.texts.Msg14);
    return true;
}

} // namespace terminals
