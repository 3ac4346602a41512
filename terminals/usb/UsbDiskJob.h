#pragma once

#include "core/jobs/Job.h"
#include "terminals/usb/UsbRun.h"

#include <functional>

namespace terminals::usb {

// The three disk transfers.
enum class UsbTransfer { ReadRecords, RestorePeople, BackupPeople };

// One disk transfer as a job on the long-work runner, with its own connection. At the end the
// progress window's label shows the outcome; done runs on the user-interface thread. The CSV cap is read
// from the settings when the job is made (on the user-interface thread).
class UsbDiskJob : public core::Job {
public:
    UsbDiskJob(UsbTransfer transfer, QString root, UsbTexts texts, std::function<void(UsbOutcome)> done = {});

    void run(core::JobContext &context) override;
    void finished(const core::JobEnd &end) override;

private:
    UsbTransfer m_transfer;
    QString m_root;
    UsbTexts m_texts;
    qint64 m_csvMaxBytes;
    std::function<void(UsbOutcome)> m_done;
    UsbOutcome m_outcome = UsbOutcome::Stopped;
};

// Runs a transfer on a connection with any progress (the job's body).
UsbOutcome RunUsbTransfer(UsbTransfer transfer, const QString &root, const UsbRun &run);
// The progress label at the end.
QString OutcomeText(UsbTransfer transfer, UsbOutcome outcome, const UsbTexts &texts);

} // namespace terminals::usb
