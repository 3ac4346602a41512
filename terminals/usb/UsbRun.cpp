#include "terminals/usb/UsbRun.h"

#include "core/jobs/JobProgress.h"
#include "core/language/LangFormat.h"

#include <QFile>
#include <QTime>
#include <algorithm>

namespace terminals::usb {

bool UsbRun::stopped() const
{
    return progress.stopRequested();
}

void UsbRun::line(const QString &text) const
{
    progress.progressLine(text);
}

void UsbRun::stampedLine(const QString &text) const
{
    progress.progressLine(QLatin1Char('[') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(']')
                          + text);
}

void UsbRun::gauge(qint64 done, qint64 total) const
{
    progress.progressPercent(total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0);
}

std::optional<QByteArray> ReadDiskFile(const UsbRun &run, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        run.line(core::FormatLangText(run.texts.cannotOpen, {path}));
        return std::nullopt;
    }
    return file.readAll();
}

void RefuseFile(const UsbRun &run, const QString &path)
{
    run.line(run.texts.badFile + QLatin1Char(' ') + path);
}

void EndFile(const UsbRun &run, const QString &summaryPattern, const ImportCounters &counters, bool shortOfCount,
             quint32 announced, qsizetype present)
{
    if (shortOfCount) {
        run.line(core::FormatLangText(run.texts.shortOfCount, {qint64(announced), qint64(present)}));
        return;
    }
    run.stampedLine(core::FormatLangText(summaryPattern, {counters.total, counters.imported}));
}

} // namespace terminals::usb
