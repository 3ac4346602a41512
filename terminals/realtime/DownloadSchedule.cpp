/*
 * Runs the scheduled reading of new records. NextDownloadTime picks the next moment from up to
 * five "H:mm" texts. ScheduledDownload keeps that moment in m_next, checks it on a one-second
 * timer and, when due and nothing is busy, starts a run through the environment's startRun, whose
 * completion callback schedules the next time. ScheduleNextDownload must be called after
 * construction, because the constructor only connects the timer. RunScheduledDownload reads each
 * terminal's new records into the store, then exports them.
 */
#include "terminals/realtime/DownloadSchedule.h"

#include "core/language/LanguageTexts.h"
#include "core/settings/BaseSet.h"
#include "platform/Clock.h"
#include "terminals/commands/InfoCommands.h"
#include "terminals/commands/RecordCommands.h"
#include "terminals/face/FaceOperations.h"
#include "terminals/face/IFaceServer.h"
#include "terminals/link/TriedAddress.h"
#include "terminals/realtime/JobCommandReport.h"

#include <QTimer>

namespace terminals {

std::optional<QDateTime> NextDownloadTime(const std::array<QString, 5> &times, const QDateTime &now)
{
    // The current time is cut to the minute and only later times count for today. With times 8:00
    // and 17:30 at 17:30:20, 17:30 is not later, so the result is 8:00 tomorrow.
    const QTime nowMinute(now.time().hour(), now.time().minute());
    std::optional<QTime> today;
    std::optional<QTime> earliest;
    for (const QString &text : times) {
        const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("H:mm"));
        // Empty and unparsable texts are skipped; if none remain there is no next time.
        if (text.trimmed().isEmpty() || !t.isValid())
            continue;
        if (!earliest || t < *earliest)
            earliest = t;
        if (t > nowMinute && (!today || t < *today))
            today = t;
    }
    if (today)
        return QDateTime(now.date(), *today);
    if (earliest)
        return QDateTime(now.date().addDays(1), *earliest);
    return std::nullopt;
}

ScheduledRunTexts ScheduledRunTexts::current()
{
    using core::GetLangText;
    ScheduledRunTexts t;
    t.title = GetLangText(QStringLiteral("Resource"), QStringLiteral("ReadNewRecord"), QStringLiteral("读取新记录"));
    t.currentUnit = GetLangText(QStringLiteral("Resource"), QStringLiteral("CurrentUnit"), QStringLiteral("正在处理终端："));
    t.Msg42 = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg42"), QStringLiteral("连接不到机器"));
    t.exportTitle = GetLangText(QStringLiteral("Resource"), QStringLiteral("ExportRecord"), QStringLiteral("导出考勤记录"));
    t.commands = CommandTexts::current();
    return t;
}

namespace {

QString stamp()
{
    return platform::Clock::now().toString(QStringLiteral("[HH:mm:ss]"));
}

} // namespace

void RunScheduledDownload(TerminalJobContext &job, std::vector<TMachineInfo> terminals, const ScheduledRunTexts &texts,
                          const ExportSettings &exportSettings)
{
    QSqlDatabase db = job.database();
    if (!db.isValid()) {
        job.line(stamp() + job.databaseError());
        return;
    }
    RecordStore store(db);
    JobCommandReport report(job, false);
    for (TMachineInfo &machine : terminals) {
        // A stop request ends the run at once and also skips the export.
        if (job.stopRequested())
            return;
        const QString caption = QString::number(machine.ClientNumber) + u'[' + machine.ClientName + u']';
        job.step(texts.currentUnit + caption);
        job.line(stamp() + texts.title + u' ' + caption);
        const SessionOptions options = job.sessionOptions();
        // Face terminals are skipped unless a face server is configured and available.
        if (machine.DeviceType == core::DeviceType::Face && !(options.face && options.face->isAvailable())) {
            job.line(stamp() + caption + texts.commands.FaceServerUnavailable);
            continue;
        }
        TerminalSession session(machine, options);
        if (!session.ConnectMachine()) {
            job.line(stamp() + caption + UnreachableText(texts.Msg42, machine));
            continue;
        }
        CommandContext ctx{session, machine, caption, &report, false, texts.commands};
        // Face terminals read through the face server without ReadMachineModel; other terminals
        // read only when the model could be read. Each terminal gets its own sink with its own
        // record status.
        if (machine.DeviceType == core::DeviceType::Face) {
            ctx.face = FaceTarget{options.face, session.FaceDevSn(), [&job] { return job.stopRequested(); }};
            RecordSink sink(store, RecordStorageRules{machine.Model, ReadRecStatus(db, machine.MachineNo),
                                                        machine.ClientNumber, false});
            FaceReadNewRecords(ctx, sink);
        } else if (ReadMachineModel(ctx)) {
            RecordSink sink(store, RecordStorageRules{machine.Model, ReadRecStatus(db, machine.MachineNo),
                                                        machine.ClientNumber, false});
            ReadNewRecords(ctx, sink);
        }
        session.DisconnectMachine();
    }
    if (job.stopRequested())
        return;
    job.step(texts.exportTitle);
    const ExportResult exported = ExportNewRecords(db, exportSettings, platform::Clock::now().date());
    if (!exported.ok)
        job.line(stamp() + texts.exportTitle + QStringLiteral(": ") + exported.error);
}

ScheduledDownload::ScheduledDownload(QTimer *timer3, ScheduleEnv env, QObject *parent)
    : QObject(parent), m_timer(timer3), m_env(std::move(env))
{
    // The timer ticks every second but is only started by ScheduleNextDownload.
    m_timer->setInterval(1000);
    m_timer->setSingleShot(false);
    connect(m_timer, &QTimer::timeout, this, &ScheduledDownload::Timer3Timer);
}

void ScheduledDownload::ScheduleNextDownload()
{
    m_timer->stop();
    m_next = m_env.times ? NextDownloadTime(m_env.times(), platform::Clock::now()) : std::nullopt;
    // The next time is published as "HH:mm" in BaseSet, or as empty when there is none.
    core::BaseSet.NextDownloadTime = m_next ? m_next->time().toString(QStringLiteral("HH:mm")) : QString();
    if (m_next && !m_running)
        m_timer->start();
}

void ScheduledDownload::Timer3Timer()
{
    if (!m_next || m_running || platform::Clock::now() < *m_next)
        return;
    const QDateTime due = *m_next;
    if (m_env.busy && m_env.busy()) {
        emit skipped(due);
        // Rescheduling right at the due moment moves past it, since NextDownloadTime only picks
        // times after the current minute.
        ScheduleNextDownload();
        return;
    }
    m_timer->stop();
    // m_running is set before startRun so that a tick or a reschedule during the call doesn't
    // restart the timer.
    m_running = true;
    QPointer<ScheduledDownload> self(this);
    const bool started = m_env.startRun && m_env.startRun([self] {
        // The QPointer makes the callback do nothing if the scheduler is destroyed before the run
        // ends.
        if (!self)
            return;
        self->m_running = false;
        self->ScheduleNextDownload();
    });
    // Without startRun, or when it refuses, the moment counts as skipped.
    if (!started) {
        m_running = false;
        emit skipped(due);
        ScheduleNextDownload();
        return;
    }
    // The local bool shadows the started signal, hence this->started.
    emit this->started(due);
}

} // namespace terminals
