#pragma once

#include "core/database/BackupRows.h"
#include "core/database/PgArchiveRows.h"

#include <functional>
#include <memory>

namespace core {

// A pg_dump archive as a backup's rows (PgArchiveRows): each table's columns as its COPY names
// them, each value a QString or null, the counters from the archive's setval lines. Refusals are
// worded for the operator in the chosen language. The tables and counters found are kept, so the
// check before the restore and the restore itself read them once.
class PgBackupRows final : public BackupRows {
public:
    PgBackupRows(QString file, std::function<bool()> stopRequested);
    // The step now reading asks for Stop here.
    void setStopRequested(std::function<bool()> stopRequested) { m_stop = std::move(stopRequested); }

    std::optional<std::vector<BackupTable>> tables(const QStringList &ourTables, RestoreRefusal *refusal) override;
    bool readRows(const BackupTable &table, const QStringList &columns, const BackupRowSink &sink,
                  RestoreRefusal *refusal) override;
    std::optional<std::map<QString, qint64>> counters(RestoreRefusal *refusal) override;
    QByteArrayView copyTextLine() const override;

private:
    bool refuse(RestoreRefusal *refusal) const;

    QString m_file;
    std::function<bool()> m_stop;
    QStringList m_ourTables;
    std::unique_ptr<PgArchiveRows> m_archive;
    std::optional<std::vector<BackupTable>> m_tables;
    std::optional<std::map<QString, qint64>> m_counters;
    bool m_columnsAsArchived = false; // the rows being read are asked in the archive's own columns
};

// What the operator is told of an archive refused for `problem`.
QString pgArchiveProblemText(const PgArchiveProblem &problem);
// What is at fault for `problem`: the file, or the memory a restore may take.
RestoreFault pgArchiveProblemFault(const PgArchiveProblem &problem);

} // namespace core
