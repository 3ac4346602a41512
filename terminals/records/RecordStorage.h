#pragma once

#include "core/database/PunchStore.h"
#include "terminals/protocol/Record.h"

#include <QElapsedTimer>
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

// Where downloaded records go: one writer and the rules of the terminal. A download's batches are
// gathered into transactions of at most kGroupMs milliseconds (and kGroupRecords records), each
// batch still all or nothing: a commit rewrites every index page the punches touched, and punches
// of many people touch many, so a commit every 25 records made storing the bottleneck of a fast
// link. A transaction that short never holds pushes back for long. FinishStoring commits what is
// open and must run before the new-record marks are cleared. stored, duplicates and onStored (every
// punch stored as a new row, for the real-time grid) count a batch once its transaction is
// committed.
struct RecordSink {
    static constexpr int kGroupMs = 250;
    static constexpr int kGroupRecords = 10000;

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

    // The open transaction's batches.
    struct Group {
        int records = 0;
        int stored = 0;
        int duplicates = 0;
        std::vector<core::PunchRecord> newRows;
        QElapsedTimer age;
    } group;
};

// Stores one batch of decoded records inside the sink's open transaction (opening one when none is
// open, committing it when it is full or old). False when the database refused the batch (nothing
// of it is stored; the earlier batches are committed) or the commit failed.
bool StoreRecordBatch(RecordSink &sink, const std::vector<AttendanceRecord> &records);
// Commits the open transaction. False when the database refused it (lastError).
bool FinishStoring(RecordSink &sink);

} // namespace terminals
