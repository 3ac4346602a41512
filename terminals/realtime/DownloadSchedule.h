#pragma once

#include "core/settings/ConnectionString.h"
#include "terminals/commands/CommandTexts.h"
#include "terminals/machine/MachineInfo.h"
#include "terminals/realtime/RecordExport.h"
#include "terminals/worker/TerminalWorker.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QTimer;

namespace terminals {

// The next scheduled download after now: the earliest of the times ("HH:mm"; empty or unreadable
// ones are left out) still to come today (later than now's minute), else the earliest tomorrow.
// Nothing when no time is set.
std::optional<QDateTime> NextDownloadTime(const std::array<QString, 5> &times, const QDateTime &now);

// The texts of a scheduled run, taken when it starts.
struct ScheduledRunTexts {
    QString title;       // ReadNewRecord
    QString currentUnit; // CurrentUnit
    QString Msg42;       // cannot connect
    QString exportTitle; // ExportRecord
    CommandTexts commands = CommandTexts::builtIn();

    static ScheduledRunTexts current();
};

// The run on the worker: for every registered terminal, connect, read the model and the new records
// (a terminal that cannot be reached gets its line); then, unless stopped, the automatic export.
// Online marks are left alone.
void RunScheduledDownload(TerminalJobContext &job, std::vector<TMachineInfo> terminals, const ScheduledRunTexts &texts,
                          const ExportSettings &exportSettings);

// What the schedule needs from the program.
struct ScheduleEnv {
    std::function<std::array<QString, 5>()> times; // DownloadTime1..5
    // Another operation runs or real-time mode is on: a time that comes now is skipped.
    std::function<bool()> busy;
    // Starts the run; done is called when it ended. False: it could not start (skipped).
    std::function<bool(std::function<void()> done)> startRun;
};

// The scheduled download's clock: Timer3 ticks every second while a time is chosen; the run starts
// once the chosen time has come (also when the tick of its exact second was missed) and the next
// time is chosen after the run, or at once when the time is skipped, so no time runs twice.
class ScheduledDownload : public QObject {
    Q_OBJECT
public:
    ScheduledDownload(QTimer *timer3, ScheduleEnv env, QObject *parent = nullptr);

    void ScheduleNextDownload();
    void Timer3Timer();
    std::optional<QDateTime> next() const { return m_next; }
    bool running() const { return m_running; }

signals:
    void skipped(const QDateTime &due);
    void started(const QDateTime &due);

private:
    QPointer<QTimer> m_timer;
    ScheduleEnv m_env;
    std::optional<QDateTime> m_next;
    bool m_running = false;
};

} // namespace terminals
