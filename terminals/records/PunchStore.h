#pragma once

#include "core/database/DbDateTime.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <vector>

namespace terminals {

class PunchStatements;

// One punch as a terminal, a file or the terminal server delivers it.
struct PunchRecord {
    QString Userid;
    core::DbDateTime Checktime;
    int Checktype = 0;
    int Sensorid = 0;
    int WorkType = 0;
    int AttFlag = 0;
    bool OpenDoorFlag = false;
};

struct PunchBatchResult {
    bool ok = false;
    int stored = 0;             // new rows
    int duplicates = 0;         // already stored (same person and second) and skipped
    std::vector<bool> inserted; // per punch of the batch: stored as a new row (empty when !ok)
    QString error;
};

// Stores punches into Checkinout, skipping a punch that is already there (IX_Checkinout; a clash
// with any other unique index fails the batch). A batch
// is all or nothing: its own short transaction, or, between beginGroup() and commitGroup(), a part
// of the group's transaction, so that a download gathers its batches into fewer commits while a
// refused batch still leaves the earlier ones to be committed. The group holds one savepoint at its
// start, not one per batch (a savepoint copies every page it touches, which for small batches cost
// as much as the inserts): a refused batch rolls the group back to it and the group's earlier new
// rows are stored again, in their order, so the group ends as if the batch had never come. A group
// is short (a second at most), never a whole download. The statements are
// prepared once per writer; on SQLite they run on the connection's own handle. Use one writer per
// connection and thread, and end it before the connection closes.
class PunchWriter {
public:
    explicit PunchWriter(const QSqlDatabase &db);
    ~PunchWriter();
    PunchWriter(const PunchWriter &) = delete;
    PunchWriter &operator=(const PunchWriter &) = delete;

    PunchBatchResult store(const std::vector<PunchRecord> &batch);

    bool beginGroup();
    // False: nothing of the group is stored (lastError()). Committed, the group's new rows go to
    // `committedRows` when given, in their order.
    bool commitGroup(std::vector<PunchRecord> *committedRows = nullptr);
    void rollbackGroup();
    bool inGroup() const { return m_inGroup; }
    QString lastError() const;

private:
    PunchBatchResult refuse(QString error, size_t groupRowsBefore);
    bool restoreGroup();

    std::unique_ptr<PunchStatements> m_statements;
    bool m_inGroup = false;
    std::vector<PunchRecord> m_groupRows; // the group's new rows, in order
    QString m_groupLost;                  // why the open group can no longer be committed
};

} // namespace terminals
