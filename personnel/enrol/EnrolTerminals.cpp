/*
 * Keeps, in one program-wide slot, what the editor reaches of the terminal side, and builds from
 * the main window's list the terminals the editor offers. InstallEnrolment fills the slot with
 * closures over the list; EnrolTerminalsOf picks the fingerprint-protocol rows, ReadMissingModels
 * fills in models by connecting to terminals, and TerminalsFor keeps those whose model fits a use.
 * Until the slot is set its terminals function is empty.
 */
#include "personnel/enrol/EnrolTerminals.h"

#include "terminals/commands/InfoCommands.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/models/ModelFeatures.h"

namespace personnel {

namespace {
constexpr int kFeatureRemoteEnrol = 23;

EnrolTerminalAccess &access()
{
    // Made on first use and kept for the program's life; SetEnrolTerminalAccess replaces its whole
    // content.
    static EnrolTerminalAccess a;
    return a;
}
} // namespace

void SetEnrolTerminalAccess(EnrolTerminalAccess a)
{
    access() = std::move(a);
}

const EnrolTerminalAccess &EnrolTerminals()
{
    return access();
}

void InstallEnrolment(terminals::MachineListModel &list, terminals::TerminalJobRunner &jobs)
{
    // The closures hold references to list, which is why the list must outlive every editor.
    SetEnrolTerminalAccess({[&list] { return EnrolTerminalsOf(list); }, &jobs, [&list](int clientNumber, const QString &model) {
                                const int row = list.rowOfClientNumber(clientNumber);
                                // A client number no longer in the list is ignored.
                                if (row >= 0)
                                    list.setSubItem(row, terminals::subitem::Model, model);
                            }});
}

std::vector<EnrolTerminal> EnrolTerminalsOf(const terminals::MachineListModel &list)
{
    std::vector<EnrolTerminal> out;
    for (int row = 0; row < list.rowCount(); ++row) {
        // Compared as text; rows of any other device type are skipped.
        if (list.subItem(row, terminals::subitem::DeviceType) != QLatin1String("0"))
            continue;
        EnrolTerminal t;
        t.caption = list.item(row).caption();
        t.machine = list.machineFromRow(row);
        // The model comes from the list's column, replacing the one machineFromRow gave.
        t.machine.Model = list.subItem(row, terminals::subitem::Model);
        t.checked = list.item(row).checked;
        out.push_back(t);
    }
    return out;
}

std::vector<ReadModel> ReadMissingModels(const std::vector<EnrolTerminal> &all, const terminals::SessionOptions &options)
{
    std::vector<ReadModel> read;
    for (const EnrolTerminal &t : all) {
        if (!t.machine.Model.isEmpty())
            continue;
        // A copy for the session and the read to work on; the model is taken from this copy
        // afterwards.
        terminals::TMachineInfo machine = t.machine;
        terminals::TerminalSession session(machine, options);
        // A terminal that does not connect is left out, with no retry.
        if (!session.ConnectMachine())
            continue;
        const terminals::CommandContext ctx{session, machine, t.caption};
        if (terminals::ReadMachineModel(ctx))
            read.push_back({machine.ClientNumber, machine.Model});
        session.DisconnectMachine();
    }
    return read;
}

std::vector<EnrolTerminal> TerminalsFor(EnrolUse use, const std::vector<EnrolTerminal> &all)
{
    std::vector<EnrolTerminal> out;
    for (const EnrolTerminal &t : all) {
        const QString &model = t.machine.Model;
        // Finger asks for feature 23 of the model; Face and Qr compare a case-sensitive prefix, so
        // "G9T-X" fits Qr and "face" fits nothing.
        const bool fits = use == EnrolUse::Finger ? terminals::ModelHasFeature(model, kFeatureRemoteEnrol)
                        : use == EnrolUse::Face   ? model.startsWith(QLatin1String("FACE"))
                                                  : model.startsWith(QLatin1String("G9T"));
        if (fits)
            out.push_back(t);
    }
    return out;
}

} // namespace personnel
