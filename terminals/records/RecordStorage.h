#pragma once

#include "core/database/PunchStore.h"
#include "terminals/protocol/Record.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace terminals {

// How the records of one terminal become rows of Checkinout.
struct RecordStorageRules {
    QString model;       // the model of the terminal (long user ids are rebuilt on some models)
    int recStatus = 0;   // FingerClient.RecStatus: 0 keep, 1 store every record as in (0), 2 as out (1)
    int sensorId = 0;    // the terminal number, written to Checkinout.Sensorid
    bool pushed = false; // the records came as a push: invalid (FF-prefixed) records are skipped
    bool rebuildLongIds = true; // false when the model is not known (a push before any operation)
};

// The row for one record; nothing for a record that is not stored (user id 0 or 4294967295, or an
// invalid record inside a push). Times are kept as the terminal's wall-clock time.
std::optional<core::PunchRecord> PunchFromRecord(const AttendanceRecord &record, const RecordStorageRules &rules);

// FingerClient.RecStatus of the terminal with that machine number; 0 when there is none.
int ReadRecStatus(const QSqlDatabase &db, qint64 machineNo);

// Where downloaded records go: one writer (one short transaction per batch, duplicates skipped) and
// the rules of the terminal. onStored sees every punch stored as a new row (the real-time grid).
struct RecordSink {
    RecordSink(core::PunchWriter &w, RecordStorageRules r = {}) : writer(w), rules(std::move(r)) {}

    core::PunchWriter &writer;
    RecordStorageRules rules;
    std::function<void(const core::PunchRecord &)> onStored;

    // What the running download announced, received and stored.
    int RecTotal = 0;
    int RecRead = 0;
    int stored = 0;
    int duplicates = 0;
    QString lastError; // the database's reason when a batch could not be stored
};

// Stores one batch of decoded records in one transaction. False when the database refused the
// batch (nothing of it is stored).
bool StoreRecordBatch(RecordSink &sink, const std::vector<AttendanceRecord> &records);

} // namespace terminals
