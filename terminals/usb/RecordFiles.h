#pragma once

#include "core/database/DbDateTime.h"
#include "terminals/protocol/Record.h"

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace terminals::usb {

// A binary records file ("bak.kq", "*KQ*"): a 3-byte count, then 14-byte records in the layout of
// the terminal link. valid: the size is 3 + 14n. The records are the first min(count, n); fewer
// than announced means the count promised more than the file holds.
struct RecordFileContent {
    bool valid = false;
    quint32 announced = 0;
    std::vector<AttendanceRecord> records;

    bool shortOfCount() const { return records.size() < announced; }
};

RecordFileContent DecodeRecordFile(QByteArrayView bytes);

// One data line of "records.csv": the user id (digits), the punch time and the status (counted
// from 0), or why the line cannot be stored.
struct CsvRecord {
    int lineNumber = 0; // 1 = the header
    QString line;
    bool valid = false;
    QString userId;
    core::DbDateTime checkTime;
    int checkType = 0;
};

// "records.csv": a header line holding a comma, then one record a line up to the first empty line
// or the first line beginning with ",". Field 3 is the user id, 6 the date, 7 the time, and what
// follows the eleventh comma the status counted from 1. valid: the header holds a comma.
struct CsvFileContent {
    bool valid = false;
    std::vector<CsvRecord> records;
};

CsvFileContent DecodeRecordsCsv(QByteArrayView bytes);

// The same a line at a time (with or without its line end): whether the first line is a header,
// and a data line's record; nullopt for the line that ends the data.
bool IsRecordsCsvHeader(const QString &line);
std::optional<CsvRecord> DecodeRecordsCsvLine(int lineNumber, QString line);

} // namespace terminals::usb
