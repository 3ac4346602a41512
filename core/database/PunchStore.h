#pragma once

#include "core/database/DbDateTime.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <vector>

namespace core {

// One punch as a terminal, a file or the terminal server delivers it.
struct PunchRecord {
    QString Userid;
    DbDateTime Checktime;
    int Checktype = 0;
    int Sensorid = 0;
    int WorkType = 0;
    int AttFlag = 0;
    bool OpenDoorFlag = false;
};

struct PunchBatchResult {
    bool ok = false;
    int stored = 0;     // new rows
    int duplicates = 0; // already stored (same person and second) and skipped
    std::vector<bool> inserted; // per punch of the batch: stored as a new row (empty when !ok)
    QString error;
};

// Stores punches into Checkinout, one short transaction per batch, skipping a punch that is already
// there (IX_Checkinout). The statement is prepared once per writer. Use one writer per connection and
// thread; a batch is what one download step delivers, never a whole download.
class PunchWriter {
public:
    explicit PunchWriter(const QSqlDatabase &db);

    PunchBatchResult store(const std::vector<PunchRecord> &batch);

private:
    QSqlDatabase m_db;
    QSqlQuery m_insert;
    bool m_prepared = false;
};

} // namespace core
