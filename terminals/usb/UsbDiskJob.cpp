/*
 * Wraps one USB disk transfer as a core::Job. run checks the job's database connection, dispatches
 * to the read, restore or backup routine through RunUsbTransfer and shows OutcomeText. finished
 * then hands the final outcome to the optional done callback.
 */
#include "terminals/usb/UsbDiskJob.h"

#include "core/jobs/JobContext.h"
#include "terminals/usb/DiskBackup.h"
#include "terminals/usb/DiskPeopleImport.h"
#include "terminals/usb/DiskRecordImport.h"

namespace terminals::usb {

UsbDiskJob::UsbDiskJob(UsbTransfer transfer, QString root, UsbTexts texts, std::function<void(UsbOutcome)> done)
    : m_transfer(transfer), m_root(std::move(root)), m_texts(std::move(texts)), m_csvMaxBytes(UsbCsvMaxBytes()),
      m_done(std::move(done))
{
}

void UsbDiskJob::run(core::JobContext &context)
{
    QSqlDatabase db = context.database();
    // Without an open connection no transfer starts: the database error line is written, the
    // outcome is Failed and the label shows the failure text.
    if (!db.isValid() || !db.isOpen()) {
        context.progressLine(context.databaseError());
        m_outcome = UsbOutcome::Failed;
        context.progressText(m_texts.failed);
        return;
    }
    m_outcome = RunUsbTransfer(m_transfer, m_root, UsbRun{context, db, m_texts, m_csvMaxBytes});
    context.progressText(OutcomeText(m_transfer, m_outcome, m_texts));
}

void UsbDiskJob::finished(const core::JobEnd &end)
{
    // An error reported at the job's end overrides whatever run stored, Completed included.
    if (!end.error.isEmpty())
        m_outcome = UsbOutcome::Failed;
    if (m_done)
        m_done(m_outcome);
}

UsbOutcome RunUsbTransfer(UsbTransfer transfer, const QString &root, const UsbRun &run)
{
    switch (transfer) {
    case UsbTransfer::ReadRecords: return ReadRecordsFromDisk(root, run);
    case UsbTransfer::RestorePeople: return RestorePeopleFromDisk(root, run);
    case UsbTransfer::BackupPeople: return BackupPeopleToDisk(root, run);
    }
    return UsbOutcome::Stopped;
}

QString OutcomeText(UsbTransfer transfer, UsbOutcome outcome, const UsbTexts &texts)
{
    switch (outcome) {
    case UsbOutcome::NothingFound:
        // The empty-disk text depends on the transfer: record files for ReadRecords, user files
        // for both people transfers.
        return transfer == UsbTransfer::ReadRecords ? texts.noRecordFiles : texts.noUserFiles;
    case UsbOutcome::Completed: return texts.completed;
    case UsbOutcome::Stopped: return texts.stopped;
    case UsbOutcome::Failed: return texts.failed;
    }
    return {};
}

} // namespace terminals::usb
