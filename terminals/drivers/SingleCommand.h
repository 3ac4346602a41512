#pragma once

#include "terminals/commands/CommandContext.h"
#include "terminals/protocol/WirelessCodec.h"

#include <QByteArray>

namespace terminals {

// The single-terminal dialogs' codes (RunSingleCommand).
namespace single {
constexpr int Network = 1;
constexpr int Information = 2;
constexpr int OpenDoor = 3;
constexpr int Messages = 4;
constexpr int ClearAdministrators = 5;
constexpr int MachineNumber = 6;
constexpr int AdministratorCards = 7;
constexpr int Photos = 8;
constexpr int MobileNetwork = 9;
constexpr int FirmwareUpdate = 10;
constexpr int StatusSwitching = 11;
constexpr int Parameters = 12; // the parameter dialog's read: connect and model only
} // namespace single

// What a code's preparation read for its dialog.
struct SingleCommandReads {
    QByteArray netParams; // code 1: the network record (27 bytes)
    WifiSettings wifi;    // code 1: the Wi-Fi settings when the terminal works in mode 3
    QString machineNumber; // code 6: the number the terminal answers to
    QString addCard;       // code 7: the management cards (empty: none)
    QString deleteCard;
    QByteArray mobileRecord; // code 9: the mobile-network record (kMobileRecordSize bytes)
};

// Whether the model (known in ctx.machine) allows the dialog of the code.
bool SingleCommandAllowed(int code, const TMachineInfo &machine);
// The code's preparation on the open link (a read the dialog shows, or the action itself); true
// when it succeeded or the code has none.
// ownMessage: set when the step that failed tells its failure itself (the network read, the door,
// the administrators), with SingleCommandFailureText on the user-interface thread.
// reads: where the values for the dialog go.
bool PrepareSingleCommand(int code, const CommandContext &ctx, bool *ownMessage = nullptr,
                          SingleCommandReads *reads = nullptr);
// That message: network read Msg123, door Msg5, administrators Msg163; empty for the other codes.
// Reads the language file.
QString SingleCommandFailureText(int code);

} // namespace terminals
