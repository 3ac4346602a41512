#pragma once

// This process's child processes (pg_restore runs), read from /proc.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace testsupport {

namespace childprocesses {

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace childprocesses

// The ids of this process's children that still run (not ended and waiting to be reaped). A
// child is listed under the thread that started it.
inline QList<QByteArray> runningChildren()
{
    QList<QByteArray> running;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (QByteArray pid : childprocesses::readAll(tasks.filePath(task + QStringLiteral("/children"))).split(' ')) {
            pid = pid.trimmed();
            if (pid.isEmpty())
                continue;
            // "<pid> (<name>) <state> ...": a zombie has ended.
            const QByteArray stat =
                childprocesses::readAll(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
            const qsizetype name = stat.lastIndexOf(')');
            if (name > 0 && stat.mid(name + 2, 1) != "Z")
                running << pid;
        }
    }
    return running;
}

// The peak resident memory of the children, summed over those alive at once: while it lives, a
// thread reads every child's VmHWM every couple of milliseconds and keeps the largest sum. A
// child's own peak stands for it as long as it lives, so the figure errs high, never low, for the
// children it saw.
class ChildPeakMemory {
public:
    ChildPeakMemory() : m_thread([this] { watch(); }) {}
    ~ChildPeakMemory()
    {
        m_done = true;
        m_thread.join();
    }
    ChildPeakMemory(const ChildPeakMemory &) = delete;
    ChildPeakMemory &operator=(const ChildPeakMemory &) = delete;

    qint64 peakBytes() const { return m_peak; }
    // The most children seen alive at once.
    int mostAtOnce() const { return m_mostAtOnce; }

private:
    // VmHWM of a process in bytes, 0 when it has gone.
    static qint64 peakOf(const QByteArray &pid)
    {
        const QString status = QStringLiteral("/proc/%1/status").arg(QString::fromLatin1(pid));
        for (const QByteArray &line : childprocesses::readAll(status).split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        return 0;
    }

    void watch()
    {
        while (!m_done) {
            qint64 sum = 0;
            const QList<QByteArray> children = runningChildren();
            for (const QByteArray &pid : children)
                sum += peakOf(pid);
            m_peak = std::max<qint64>(m_peak, sum);
            m_mostAtOnce = std::max(m_mostAtOnce.load(), int(children.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::atomic<bool> m_done{false};
    std::atomic<qint64> m_peak{0};
    std::atomic<int> m_mostAtOnce{0};
    std::thread m_thread; // last: starts once the rest is set
};

} // namespace testsupport
