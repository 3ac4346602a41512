#pragma once

#include "terminals/commands/CommandContext.h"
#include "terminals/firmware/FirmwareFile.h"

#include <functional>

namespace terminals {

// The memo lines of a firmware transfer, taken on the user-interface thread.
struct FirmwareTexts {
    QString starting;           // Msg260
    QString stopped;            // Msg261
    QString failed;             // Msg262
    QString completed;          // Msg263
    QString restarting;         // Msg264
    QString restartUnconfirmed; // installed, but the restart was not acknowledged
    QString timedOut;           // the terminal did not finish installing in time
    QString fileChanged;        // the file is not the one the operator confirmed

    static FirmwareTexts current();
    static FirmwareTexts builtIn();
};

// How the status wait runs: a status request every pollMs, for at most timeoutSecs measured on
// platform::Clock. sleep(ms) pauses and returns false when the operation was stopped or cancelled.
struct FirmwareWait {
    int pollMs = 500;
    qint64 timeoutSecs = 600;
    std::function<bool(int ms)> sleep;
};
// [CommSetting] "FirmwareTimeout" in minutes (default 10) from Att.ini.
qint64 FirmwareTimeoutSecs();

enum class FirmwareOutcome {
    Completed,           // installed and restarted
    RestartUnconfirmed,  // installed; the restart was sent but not acknowledged
    Stopped,             // Stop between blocks or during the wait; no restart
    BlockFailed,         // a block was refused or not answered
    InstallFailed,       // the terminal reported a failed installation
    StatusFailed,        // a status request got no valid reply
    TimedOut,            // still installing when the time-out passed; no restart
    FileChanged,         // the file differs from the one checked and confirmed; no restart
};
// Whether the terminal took the firmware (the caller closes the link either way).
inline bool FirmwareInstalled(FirmwareOutcome o)
{
    return o == FirmwareOutcome::Completed || o == FirmwareOutcome::RestartUnconfirmed;
}

// The transfer of a checked, confirmed file on an open link: the blocks in order (Stop between
// them), then the status wait, then the restart. The memo and gauge go to ctx.report (gauge 0 of
// blocks + 1). The bytes sent are hashed again and must match the confirmed SHA-256 before the
// terminal is restarted.
FirmwareOutcome UpdateFirmware(const CommandContext &ctx, const FirmwareFile &file, const FirmwareWait &wait,
                               const FirmwareTexts &texts);

// The memo's last line for an outcome.
QString FirmwareOutcomeText(FirmwareOutcome outcome, const FirmwareTexts &texts);

// One block (0x10), one status request (0x11: state 1 = finished, then result 1 = failed), the
// restart (0x2E with 0x60).
bool SendFirmwareBlock(const CommandContext &ctx, int kind, const QByteArray &block, int index);
bool ReadUpdateStatus(const CommandContext &ctx, int &state, int &result);
bool RestartTerminal(const CommandContext &ctx);

} // namespace terminals
