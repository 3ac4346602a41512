/*
 * Shared plumbing of the disk transfers: progress lines and gauge, a per-file cap on refusal
 * lines, the run's first database error, the CSV cap from settings and guarded opening of disk
 * files. Importers open files here and report items through refusal or storeRefused. They close
 * each file with EndFile and the run with EndImport, which weighs storeError and Stop to pick the
 * outcome.
 */
#include "terminals/usb/UsbRun.h"

#include "core/jobs/JobProgress.h"
#include "core/language/LangFormat.h"

#include "core/settings/AttIni.h"
#include "platform/Clock.h"
#include "terminals/settings/TerminalSettings.h"
#include "terminals/usb/BackupFields.h"

#include <QFile>
#include <QTime>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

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
    progress.progressLine(QLatin1Char('[') + platform::Clock::now().time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(']')
                          + text);
}

void UsbRun::gauge(qint64 done, qint64 total) const
{
    // Percent of done over total, clamped to 0..100; 3 of 8 gives 37. A total of zero or less
    // shows 0.
    progress.progressPercent(total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0);
}

void UsbRun::refusal(const QString &text) const
{
    // Every refusal is counted, but only the first kRefusalLinesShown are written.
    if (++refusalsOfFile <= kRefusalLinesShown)
        line(text);
}

void UsbRun::endRefusals() const
{
    if (refusalsOfFile > kRefusalLinesShown)
        line(core::FormatLangText(texts.moreRefused, {refusalsOfFile - kRefusalLinesShown}));
    // Reset so the next file counts from zero. With 130 refusals, a file shows 100 lines and then
    // one line for the other 30.
    refusalsOfFile = 0;
}

void UsbRun::storeRefused(const QString &error, const QString &item) const
{
    if (storeError.isEmpty())
        storeError = error.isEmpty() ? QStringLiteral("?") : error;
    refusal(core::FormatLangText(texts.databaseError, {error}) + QLatin1Char(' ') + item);
}

qint64 UsbCsvMaxBytes()
{
    const auto ini = core::openAttIni();
    const int megabytes = ini ? TerminalSettings::UsbCsvMaxMB.read(*ini) : TerminalSettings::UsbCsvMaxMB.defaultValue;
    // A setting of 10 gives 10,485,760 bytes; zero or a negative value falls back to the 64 MiB
    // default.
    return megabytes > 0 ? qint64(megabytes) * 1024 * 1024 : kDefaultCsvMaxBytes;
}

std::unique_ptr<QFile> OpenDiskFile(const UsbRun &run, const QString &path, qint64 maxBytes)
{
    // The last name is not followed and a fifo does not block the open: what it is shows after.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        run.line(core::FormatLangText(errno == ELOOP ? run.texts.notRegularFile : run.texts.cannotOpen, {path}));
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        run.line(core::FormatLangText(run.texts.notRegularFile, {path}));
        return nullptr;
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        run.line(core::FormatLangText(run.texts.fileTooLarge, {path, maxBytes}));
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    // With AutoCloseHandle the QFile owns fd from here on; only a failed open closes it by hand.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        run.line(core::FormatLangText(run.texts.cannotOpen, {path}));
        return nullptr;
    }
    return file;
}

std::optional<QByteArray> ReadCountedFile(const UsbRun &run, const QString &path, int headerBytes, int recordBytes)
{
    const auto file = OpenDiskFile(run, path, std::numeric_limits<qint64>::max());
    if (!file)
        return std::nullopt;
    QByteArray bytes = file->read(headerBytes);
    // When fewer than headerBytes come back, only those bytes are returned and the decoder judges
    // them.
    if (bytes.size() == headerBytes) {
        const qint64 most = headerBytes + qint64(ReadCountHeader(QByteArrayView(bytes).sliced(headerBytes - kCountHeaderBytes)))
                                              * recordBytes;
        // A file larger than its count allows is refused; a shorter one is read and left to the
        // decoder. A count of 2 with 28-byte records allows headerBytes + 56 bytes.
        if (file->size() > most) {
            run.line(core::FormatLangText(run.texts.fileTooLarge, {path, most}));
            return std::nullopt;
        }
        bytes += file->readAll();
    }
    return bytes;
}

void RefuseFile(const UsbRun &run, const QString &path)
{
    run.line(run.texts.badFile + QLatin1Char(' ') + path);
}

void EndFile(const UsbRun &run, const QString &summaryPattern, const ImportCounters &counters, bool shortOfCount,
             quint32 announced, qsizetype present)
{
    run.endRefusals();
    if (shortOfCount) {
        run.line(core::FormatLangText(run.texts.shortOfCount, {qint64(announced), qint64(present)}));
        return;
    }
    run.stampedLine(core::FormatLangText(summaryPattern, {counters.total, counters.imported}));
}

UsbOutcome EndImport(const UsbRun &run, bool found, const QString &notStored)
{
    if (!run.storeError.isEmpty())
        run.stampedLine(core::FormatLangText(notStored, {run.storeError}));
    // Stop outranks a database failure, but the not-stored line above is written either way.
    if (run.stopped())
        return UsbOutcome::Stopped;
    if (!run.storeError.isEmpty())
        return UsbOutcome::Failed;
    return found ? UsbOutcome::Completed : UsbOutcome::NothingFound;
}

} // namespace terminals::usb
