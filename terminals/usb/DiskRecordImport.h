#pragma once

#include "terminals/usb/UsbRun.h"

namespace terminals::usb {

// Reads the attendance records of the disk at root into Checkinout: every "*KQ*" file of the
// QUELT-C folder (terminal number 0), "bak.kq" of every machine folder (the folder's number), then
// "records.csv" of the root. Records of binary files need a known person; punches already stored
// are skipped with a line each.
UsbOutcome ReadRecordsFromDisk(const QString &root, const UsbRun &run);

// One binary records file, its records stored with Sensorid from the terminal number (the
// FingerClient row's number when a terminal has it as machine number).
void ImportRecordFile(const QString &path, qint64 terminalNo, const UsbRun &run);
// "records.csv".
void ImportRecordCsv(const QString &path, const UsbRun &run);

} // namespace terminals::usb
