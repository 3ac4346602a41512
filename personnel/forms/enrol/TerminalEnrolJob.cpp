/*
 * Wraps a worker job around an enrolment function and hands the result to done in the receiver's
 * context. The outcome is shared by the job and the handler.
 */
#include "personnel/forms/enrol/TerminalEnrolJob.h"

#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <memory>

namespace personnel {

bool RunTerminalEnrol(QObject *receiver, const QString &title,
                      std::function<TerminalEnrolOutcome(const terminals::SessionOptions &, const EnrolLine &)> work,
                      std::function<void(const TerminalEnrolOutcome &)> done)
{
    terminals::TerminalJobRunner *runner = EnrolTerminals().jobs;
    if (!runner)
        return false;
    auto outcome = std::make_shared<TerminalEnrolOutcome>();
    const auto ini = core::openAttIni();
    terminals::TerminalJob job;
    job.session = terminals::SessionOptions::standard(core::BaseSet, ini.get());
    job.run = [work = std::move(work), outcome](terminals::TerminalJobContext &ctx) {
        const EnrolLine line = [&ctx, outcome](const QString &text, bool error) {
            ctx.line(text);
            // Each line goes to the runner and is kept in the outcome.
            outcome->lines << (error ? QStringLiteral("!") : QString()) + text;
        };
        const TerminalEnrolOutcome result = work(ctx.sessionOptions(), line);
        // Every field except lines is taken from work's result; lines keeps what the line callback
        // gathered.
        outcome->result = result.result;
        outcome->buffers = result.buffers;
        outcome->connected = result.connected;
        outcome->mac = result.mac;
        outcome->usbCard = result.usbCard;
        outcome->card = result.card;
        outcome->models = result.models;
    };
    // Shared so that the handler can disconnect itself, making done run for this job's finished
    // signal only.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(runner, &terminals::TerminalJobRunner::finished, receiver,
                                   [connection, outcome, done = std::move(done)](bool) {
                                       QObject::disconnect(*connection);
                                       done(*outcome);
                                   });
    if (!runner->start(title, 1, std::move(job))) {
        // Start refused: the handler is removed so that another job's finished signal cannot call
        // done.
        QObject::disconnect(*connection);
        return false;
    }
    return true;
}

} // namespace personnel
