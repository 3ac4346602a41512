#pragma once

#include "terminals/link/TerminalSession.h"
#include "terminals/machine/MachineInfo.h"

#include <QString>
#include <functional>
#include <vector>

namespace terminals {
class MachineListModel;
class TerminalJobRunner;
} // namespace terminals

namespace personnel {

// A terminal of the main window's list as the editor offers it.
struct EnrolTerminal {
    QString caption; // "3[Gate]"
    terminals::TMachineInfo machine; // with the cached model
    bool checked = false;
};

// What the editor reaches of the terminal side: the terminal list and the job runner of the
// terminal worker. Set by the program's wiring; without it the editor offers no terminal.
struct EnrolTerminalAccess {
    std::function<std::vector<EnrolTerminal>()> terminals;
    terminals::TerminalJobRunner *jobs = nullptr;
    // Keeps a model read from a terminal in the list's cache.
    std::function<void(int clientNumber, const QString &model)> cacheModel;
};

void SetEnrolTerminalAccess(EnrolTerminalAccess access);
const EnrolTerminalAccess &EnrolTerminals();

// Wires the editor to the main window's terminal list and job runner (both outlive every editor).
void InstallEnrolment(terminals::MachineListModel &list, terminals::TerminalJobRunner &jobs);

// The list's items: fingerprint-protocol terminals (device type "0") in list order.
std::vector<EnrolTerminal> EnrolTerminalsOf(const terminals::MachineListModel &list);

// A model read from a terminal whose list item had none cached.
struct ReadModel {
    int clientNumber = 0;
    QString model;
};
// Connects each terminal without a cached model once and reads its model; terminals that do not
// connect are left out. Runs on the terminal worker.
std::vector<ReadModel> ReadMissingModels(const std::vector<EnrolTerminal> &all, const terminals::SessionOptions &options);

// Terminals of the list whose model fits: enrolment (feature 23), faces ("FACE..."), QR ("G9T...").
enum class EnrolUse { Finger, Face, Qr };
std::vector<EnrolTerminal> TerminalsFor(EnrolUse use, const std::vector<EnrolTerminal> &all);

} // namespace personnel
