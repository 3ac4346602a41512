/*
 * Runs one batch operation over the checked terminals in list order. For each terminal it checks
 * for a face server where one is needed, connects, and reads the model and device information
 * (non-face terminals only). It then applies the model test, runs the operation, reports the
 * outcome through IBatchReport and disconnects. The report's stop flag is checked before each
 * terminal, so a terminal already in progress runs to its end. The outcomes are counted into a
 * BatchSummary, which BatchEndOf turns into the headline's verdict.
 */
#include "terminals/drivers/BatchRun.h"

#include "core/dialogs/ProgressRun.h"
#include "terminals/commands/InfoCommands.h"
#include "terminals/drivers/BatchCodes.h"
#include "terminals/face/IFaceServer.h"
#include "terminals/link/TriedAddress.h"

#include <optional>

namespace terminals {

namespace {

// Turns an operation's outcome into list and log reports. Only Done can write an operation-log
// line, and only when the operation's writesOpLog is set. NotSupported and NothingDone still count
// the terminal as reached.
void reportOutcome(const BatchPlan &plan, const BatchTerminal &terminal, IBatchReport &report, OperationOutcome outcome)
{
    const int clientNumber = terminal.machine.ClientNumber;
    switch (outcome) {
    case OperationOutcome::Done:
        report.online(clientNumber, true);
        if (plan.operation.writesOpLog)
            report.opLog(plan.title + QLatin1Char(' ') + terminal.caption);
        break;
    case OperationOutcome::NotSupported:
        report.line(core::ProgressMemoLine(terminal.caption, plan.texts.Msg99));
        report.online(clientNumber, true);
        break;
    case OperationOutcome::NothingDone:
        report.online(clientNumber, true); // reached; the operation log keeps only what was done
        break;
    case OperationOutcome::Failed:
        // Stopped by the operator: the terminal was reached all the same.
        report.online(clientNumber, report.stopRequested());
        break;
    }
}

// False when the session options carry no face server at all, as well as when the server reports
// itself unavailable.
bool faceServerAvailable(const BatchPlan &plan) { return plan.session.face && plan.session.face->isAvailable(); }

// Returns nullopt when the terminal was never worked on: face server missing, connection refused,
// or model or device read failed. The loop counts that as Failed. Each return path steps the gauge
// once, so terminal-wide codes advance one position per terminal.
std::optional<OperationOutcome> runOne(const BatchPlan &plan, const BatchTerminal &terminal, IBatchReport &report)
{
    // Terminal-wide codes show progress as one gauge step per terminal. The other codes write a
    // title line per terminal instead.
    const bool terminalWide = batch::IsTerminalWide(plan.code);
    const int clientNumber = terminal.machine.ClientNumber;
    const auto stepGauge = [&] {
        if (terminalWide)
            report.gaugeStep();
    };

    // Works on a copy, so the plan's terminal stays as the list showed it while the session and
    // commands change this one.
    TMachineInfo machine = terminal.machine;
    if (!terminalWide)
        report.line(core::ProgressMemoLine(plan.title + QLatin1Char(' '), terminal.caption));

    const bool face = machine.DeviceType == core::DeviceType::Face;
    if (face && !faceServerAvailable(plan)) {
        report.line(core::ProgressMemoLine(terminal.caption, plan.texts.FaceServerUnavailable));
        report.online(clientNumber, false);
        stepGauge();
        return std::nullopt;
    }

    TerminalSession session(machine, plan.session);
    if (!session.ConnectMachine()) {
        report.line(core::ProgressMemoLine(terminal.caption, UnreachableText(plan.msg42, machine)));
        report.online(clientNumber, false);
        stepGauge();
        return std::nullopt;
    }

    CommandContext ctx{session, machine, terminal.caption, &report};
    ctx.texts = plan.texts;
    ctx.realTimeMode = plan.realTimeMode;
    const auto finish = [&] {
        session.DisconnectMachine();
        machine.Connected = false;
    };
    if (face) {
        // The face operation's stop test reads the report's Stop, so the operator can interrupt a
        // face transfer.
        ctx.face = FaceTarget{plan.session.face, session.FaceDevSn(), [&report] { return report.stopRequested(); }};
        // A face terminal whose operation has no face variant is counted NotSupported after
        // connecting. Without a database getter the operation gets a default QSqlDatabase.
        const OperationOutcome outcome = plan.operation.runFace
            ? plan.operation.runFace(ctx, plan.database ? plan.database() : QSqlDatabase())
            : OperationOutcome::NotSupported;
        reportOutcome(plan, terminal, report, outcome);
        finish();
        stepGauge();
        return outcome;
    }

    // Starts from the list's cached values. If the reads leave either one different, the new pair
    // goes back to the list through cacheFilled.
    QString model = terminal.cachedModel;
    QString firmware = terminal.cachedFirmware;
    QByteArray page1;
    if (!GetMachineModel(ctx, model) || !GetDeviceInfo(ctx, firmware, page1)) {
        report.online(clientNumber, false);
        stepGauge();
        finish();
        return std::nullopt;
    }
    if (model != terminal.cachedModel || firmware != terminal.cachedFirmware)
        report.cacheFilled(clientNumber, model, firmware);

    // A refusal here writes the Msg99 line but, unlike reportOutcome's NotSupported case, leaves
    // the terminal's online mark untouched.
    if (plan.operation.modelAllows && !plan.operation.modelAllows(machine)) {
        report.line(core::ProgressMemoLine(terminal.caption, plan.texts.Msg99));
        finish();
        stepGauge();
        return OperationOutcome::NotSupported;
    }
    const OperationOutcome outcome = plan.operation.run
        ? plan.operation.run(ctx, plan.database ? plan.database() : QSqlDatabase())
        : OperationOutcome::NotSupported;
    reportOutcome(plan, terminal, report, outcome);
    finish();
    stepGauge();
    return outcome;
}

} // namespace

// Example: three terminals where Stop is pressed during the second. The second finishes its run,
// then the check before the third breaks the loop, so the summary counts two terminals.
BatchSummary RunBatchLoop(const BatchPlan &plan, IBatchReport &report)
{
    BatchSummary summary;
    for (const BatchTerminal &terminal : plan.terminals) {
        if (report.stopRequested())
            break;
        report.step(plan.currentUnit + terminal.caption);
        const std::optional<OperationOutcome> outcome = runOne(plan, terminal, report);
        // An unreached terminal (nullopt) is counted as failed.
        switch (outcome.value_or(OperationOutcome::Failed)) {
        case OperationOutcome::Done: ++summary.done; break;
        case OperationOutcome::NothingDone: ++summary.nothingDone; break;
        case OperationOutcome::NotSupported: ++summary.notSupported; break;
        case OperationOutcome::Failed: ++summary.failed; break;
        }
    }
    return summary;
}

// nothingDone never makes a run partial. Done 2, nothingDone 1 gives Done. Done 2, failed 1 gives
// PartlyDone. Done 0, notSupported 2, failed 0 gives NothingDone, because only failures make a run
// with nothing done Failed.
BatchEnd BatchEndOf(const BatchSummary &summary)
{
    const int undone = summary.failed + summary.notSupported;
    if (summary.done > 0)
        return undone > 0 ? BatchEnd::PartlyDone : BatchEnd::Done;
    return summary.failed > 0 ? BatchEnd::Failed : BatchEnd::NothingDone;
}

} // namespace terminals
