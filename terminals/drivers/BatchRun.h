#pragma once

#include "terminals/commands/CommandContext.h"
#include "terminals/link/TerminalSession.h"
#include "terminals/machine/MachineInfo.h"

#include <QSqlDatabase>
#include <functional>
#include <vector>

namespace terminals {

// A checked terminal as the list showed it when the operation started.
struct BatchTerminal {
    TMachineInfo machine;
    QString caption;        // "3[Gate]"
    QString cachedModel;    // the list's model cache (sub-item 9)
    QString cachedFirmware; // the list's firmware cache (sub-item 10)
};

// How one terminal's operation ended. NotSupported: the terminal was reached but cannot do it
// (the Msg99 line is written, it counts as reached, nothing is logged). NothingDone: it ran through
// but had nobody to work on (its lines say why); reached, nothing logged.
enum class OperationOutcome { Done, Failed, NotSupported, NothingDone };

// One operation of the batch driver: the model test (none: every model) and the work on the
// open link; db is the running thread's connection.
struct BatchOperation {
    std::function<bool(const TMachineInfo &machine)> modelAllows;
    std::function<OperationOutcome(const CommandContext &ctx, QSqlDatabase db)> run;
    // The same on a face terminal (device type 1), through ctx.face; none: not supported there.
    std::function<OperationOutcome(const CommandContext &ctx, QSqlDatabase db)> runFace;
    bool writesOpLog = true; // the record query writes no operation-log line
};

// Where the loop reports: the progress window, the terminal list, the operation log and Stop.
class IBatchReport : public ICommandReport {
public:
    virtual void step(const QString &text) = 0;                      // the window's current step
    virtual void gaugeStep() = 0;                                    // one terminal done (codes 30-35)
    virtual void online(int clientNumber, bool online) = 0;         // the list's online mark
    virtual void opLog(const QString &text) = 0;
    virtual void cacheFilled(int clientNumber, const QString &model, const QString &firmware) = 0;
};

// The operation over the checked terminals, one after the other.
struct BatchPlan {
    int code = 0;
    QString title;       // the operation's title
    QString currentUnit; // [Message] CurrentUnit: "正在处理终端："
    QString msg42;       // [Message] Msg42: "连接不到机器"
    std::vector<BatchTerminal> terminals;
    BatchOperation operation;
    CommandTexts texts = CommandTexts::builtIn();
    SessionOptions session;
    std::function<QSqlDatabase()> database; // the running thread's connection
    bool realTimeMode = false;              // real-time monitoring is on: quieter operations
};

// Runs the plan: per terminal the step text, for codes below 30 the line title + caption, the
// connection (failure: Msg42 line and offline), the model and device information (failure:
// offline, no line), the model test (refused: Msg99 line), the operation, the online mark and
// the operation-log line, and the disconnection. Stop ends it before the next terminal; an
// operation that failed because of Stop still marks its terminal online (it was reached). A face
// terminal needs the session's face server (none or not available: one line, offline) and runs
// the face operation without the model reads.
struct BatchSummary {
    int done = 0;         // terminals whose operation was done
    int nothingDone = 0;  // terminals whose operation had nobody to work on
    int notSupported = 0; // terminals reached whose model cannot do it
    int failed = 0;       // terminals not reached, or whose operation failed
};
BatchSummary RunBatchLoop(const BatchPlan &plan, IBatchReport &report);

// What the window's headline says of a run that was not stopped, from what happened to each
// terminal: done everywhere it could be, done on some terminals only, done on none because of
// failures, or nothing to do anywhere.
enum class BatchEnd { Done, PartlyDone, Failed, NothingDone };
BatchEnd BatchEndOf(const BatchSummary &summary);

} // namespace terminals
