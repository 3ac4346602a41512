#pragma once

#include "terminals/protocol/Record.h"
#include "terminals/records/PunchStore.h"
#include "terminals/records/RecordStore.h"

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
std::optional<PunchRecord> PunchFromRecord(const AttendanceRecord &record, const RecordStorageRules &rules);

// FingerClient.RecStatus of the terminal with that machine number; 0 when there is none.
int ReadRecStatus(const QSqlDatabase &db, qint64 machineNo);

// Where a download's records go: the store and the rules of the terminal. The exchange decodes
// each batch and hands it to the store's thread, which stores it while the next batch is asked for.
// RecRead, stored, duplicates and onStored (every punch stored as a new row, for the real-time
// grid) follow what the store reports: RecRead counts a batch once it is stored, the others once
// its transaction is committed. FinishStoring waits for all of it and must run before the
// new-record marks are cleared.
struct RecordSink {
    RecordSink(RecordStore &s, RecordStorageRules r = {}) : store(s), rules(std::move(r)) { store.begin(); }

    RecordStore &store;
    RecordStorageRules rules;
    std::function<void(const PunchRecord &)> onStored;

    // What the running download announced, received and stored.
    int RecTotal = 0;
    int RecRead = 0;
    int stored = 0;
    int duplicates = 0;
    QString lastError; // the database's reason when a batch could not be stored
    bool storeFailed = false;
};

// Decodes one batch of records and hands it to the store. False once storing has failed (this
// batch or an earlier one; lastError): nothing more is stored.
bool StoreRecordBatch(RecordSink &sink, const std::vector<AttendanceRecord> &records);
// The same for rows already made; received: the records they came from, counted into RecRead.
bool StorePunchBatch(RecordSink &sink, std::vector<PunchRecord> punches, int received);
// Commits what is open and waits for everything handed over. False when storing failed.
bool FinishStoring(RecordSink &sink);

} // namespace terminals
