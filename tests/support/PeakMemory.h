#pragma once

// The process's peak resident memory, reset before a case so that the case's own peak is read.
// Sanitizer builds hold shadow memory and quarantine: their figures say nothing of the program's.

#include <QByteArray>
#include <QFile>

namespace testsupport {

#ifdef PALVENORA_SANITIZE
inline constexpr bool kPeakMemoryMeaningful = false;
#else
inline constexpr bool kPeakMemoryMeaningful = true;
#endif

// Sets the peak to the current resident size (Linux: "5" into /proc/self/clear_refs).
inline bool resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// VmHWM in bytes; -1 when it cannot be read.
inline qint64 peakMemoryBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

} // namespace testsupport
