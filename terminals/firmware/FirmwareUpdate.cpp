/*
 * Sends a checked firmware package to a terminal over the command link and waits for it to
 * install. UpdateFirmware runs three stages in order: sendBlocks streams the blocks while hashing
 * them again, waitInstalled polls the status until the terminal reports it finished, and only then
 * is the restart sent. Each stage either passes control on or ends the update through finish,
 * which writes the memo line that goes with the outcome. The texts come from a table read from the
 * language file or taken from its built-in values.
 */
#include "terminals/firmware/FirmwareUpdate.h"

#include "core/language/LangTextTable.h"
#include "core/settings/AttIni.h"
#include "platform/Clock.h"
#include "terminals/settings/TerminalSettings.h"
#include "terminals/protocol/CommandCodes.h"

#include <QCryptographicHash>
#include <QFile>

namespace terminals {

namespace {

// Writes the line and returns the outcome, so each early exit is a single return and the memo's
// last line always matches what is returned.
FirmwareOutcome finish(const CommandContext &ctx, FirmwareOutcome outcome, const QString &text)
{
    ctx.line(text);
    return outcome;
}

// Sends every block; None when all went, else why not.
std::optional<FirmwareOutcome> sendBlocks(const CommandContext &ctx, const FirmwareFile &file, const FirmwareTexts &texts)
{
    QFile in(file.path);
    // A size other than the checked one means the file was replaced or edited after the operator
    // confirmed it; nothing is sent then.
    if (!in.open(QIODevice::ReadOnly) || in.size() != file.size)
        return finish(ctx, FirmwareOutcome::FileChanged, texts.fileChanged);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int i = 0; i < file.blocks; ++i) {
        // Stop is honoured only between blocks, so the terminal never gets part of a block.
        if (ctx.report && ctx.report->stopRequested())
            return finish(ctx, FirmwareOutcome::Stopped, texts.stopped);
        const QByteArray block = in.read(kFirmwareBlockSize);
        // Every block but the last must be full; with 70,000 bytes and 3 blocks the last must be
        // 70,000 - 2 × 32,768 = 4,464 bytes, and a short read means the file changed during the
        // transfer.
        const qint64 expected = i == file.blocks - 1 ? file.size - kFirmwareBlockSize * i : kFirmwareBlockSize;
        if (block.size() != expected)
            return finish(ctx, FirmwareOutcome::FileChanged, texts.fileChanged);
        hash.addData(block);
        if (!SendFirmwareBlock(ctx, FirmwareBlockKind(i, file.blocks), block, i))
            return finish(ctx, FirmwareOutcome::BlockFailed, texts.failed);
        if (ctx.report)
            ctx.report->gaugeAdvance(1);
    }
    // The hash covers exactly the bytes sent, so a file edited during the transfer is caught here,
    // after the last block but before any restart.
    if (QString::fromLatin1(hash.result().toHex()) != file.sha256)
        return finish(ctx, FirmwareOutcome::FileChanged, texts.fileChanged);
    return std::nullopt;
}

// Asks the status until the terminal has finished; None when it installed the firmware.
std::optional<FirmwareOutcome> waitInstalled(const CommandContext &ctx, const FirmwareWait &wait, const FirmwareTexts &texts)
{
    // The deadline is fixed once, before the first poll, so the total wait stays bounded however
    // long each status request takes.
    const QDateTime deadline = platform::Clock::now().addSecs(wait.timeoutSecs);
    for (;;) {
        // Pauses before every request, so the first poll comes pollMs after the last block;
        // without a sleep function the requests follow one another with no pause.
        if ((wait.sleep && !wait.sleep(wait.pollMs)) || (ctx.report && ctx.report->stopRequested()))
            return finish(ctx, FirmwareOutcome::Stopped, texts.stopped);
        int state = 0;
        int result = 0;
        if (!ReadUpdateStatus(ctx, state, result))
            return finish(ctx, FirmwareOutcome::StatusFailed, texts.failed);
        // State 1 means finished, and then result 1 means the install failed while any other
        // result counts as installed; any other state is read as still installing.
        if (state == 1)
            return result == 1 ? finish(ctx, FirmwareOutcome::InstallFailed, texts.failed)
                               : std::optional<FirmwareOutcome>();
        // Tested after the status read, so a finish reported on the pass that crosses the deadline
        // still wins over the time-out.
        if (platform::Clock::now() >= deadline)
            return finish(ctx, FirmwareOutcome::TimedOut, texts.timedOut);
    }
}

} // namespace

// Where each text lives in the language file, and its built-in text.
constexpr core::LangTextEntry<FirmwareTexts> kFirmwareTexts[] = {
    {&FirmwareTexts::starting, "Message", "Msg260", "Starting..."},
    {&FirmwareTexts::stopped, "Message", "Msg261", "Stop."},
    {&FirmwareTexts::failed, "Message", "Msg262", "Update failed."},
    {&FirmwareTexts::completed, "Message", "Msg263", "Update completed."},
    {&FirmwareTexts::restarting, "Message", "Msg264", "Reboot device..."},
    {&FirmwareTexts::restartUnconfirmed, "Message", "FirmwareRestartUnconfirmed", "固件已安装，但终端未确认重启"},
    {&FirmwareTexts::timedOut, "Message", "FirmwareTimedOut", "等待终端安装固件超时，未重启终端"},
    {&FirmwareTexts::fileChanged, "Message", "FirmwareFileChanged", "固件文件已改变，未重启终端"},
};

FirmwareTexts FirmwareTexts::current()
{
    return core::loadLangTexts(kFirmwareTexts);
}

FirmwareTexts FirmwareTexts::builtIn()
{
    return core::builtInLangTexts(kFirmwareTexts);
}

qint64 FirmwareTimeoutSecs()
{
    const auto ini = core::openAttIni();
    const int fallback = TerminalSettings::FirmwareTimeout.defaultValue;
    const int minutes = ini ? TerminalSettings::FirmwareTimeout.read(*ini) : fallback;
    // Minutes from Att.ini, or the setting's default when the file cannot be opened or the value
    // is zero or less; 15 minutes gives 900 seconds.
    return qint64(minutes > 0 ? minutes : fallback) * 60;
}

QString FirmwareOutcomeText(FirmwareOutcome outcome, const FirmwareTexts &texts)
{
    switch (outcome) {
    case FirmwareOutcome::Completed:
        return texts.completed;
    case FirmwareOutcome::RestartUnconfirmed:
        return texts.restartUnconfirmed;
    case FirmwareOutcome::Stopped:
        return texts.stopped;
    case FirmwareOutcome::TimedOut:
        return texts.timedOut;
    case FirmwareOutcome::FileChanged:
        return texts.fileChanged;
    // The three transport and install failures share the generic failed text, which also covers
    // any value the switch does not list.
    case FirmwareOutcome::BlockFailed:
    case FirmwareOutcome::InstallFailed:
    case FirmwareOutcome::StatusFailed:
        break;
    }
    return texts.failed;
}

bool SendFirmwareBlock(const CommandContext &ctx, int kind, const QByteArray &block, int index)
{
    // The payload is the 16-byte header followed by the block, so at most 32,784 bytes go in one
    // command.
    return SendCommand(ctx, cmd::FirmwareBlock, FirmwareBlockHeader(kind, index) + block).accepted;
}

bool ReadUpdateStatus(const CommandContext &ctx, int &state, int &result)
{
    const CommandReply reply = SendCommand(ctx, cmd::FirmwareStatus);
    // Needs at least two data bytes; when it returns false, state and result keep whatever the
    // caller put in them.
    if (!reply.accepted || reply.data().size() < 2)
        return false;
    state = quint8(reply.data()[0]);
    result = quint8(reply.data()[1]);
    return true;
}

bool RestartTerminal(const CommandContext &ctx)
{
    return SendCommand(ctx, cmd::Restart, QByteArray(1, '\x60')).accepted;
}

FirmwareOutcome UpdateFirmware(const CommandContext &ctx, const FirmwareFile &file, const FirmwareWait &wait,
                               const FirmwareTexts &texts)
{
    if (ctx.report)
        ctx.report->gaugeStart(file.blocks + 1);
    ctx.line(texts.starting);
    // A file that failed its check is refused, after the starting line, with the file-changed
    // outcome and nothing sent.
    if (!file.ok())
        return finish(ctx, FirmwareOutcome::FileChanged, texts.fileChanged);
    if (const auto stopped = sendBlocks(ctx, file, texts))
        return *stopped;
    if (const auto notInstalled = waitInstalled(ctx, wait, texts))
        return *notInstalled;
    if (ctx.report)
        ctx.report->gaugeAdvance(1);
    ctx.line(texts.restarting);
    if (!RestartTerminal(ctx))
        return finish(ctx, FirmwareOutcome::RestartUnconfirmed, texts.restartUnconfirmed);
    return finish(ctx, FirmwareOutcome::Completed, texts.completed);
}

} // namespace terminals
