/*
 * Turns a pg_dump archive, read through PgArchiveRows, into the rows a restore asks for, and words
 * each refusal for the operator. tables() lower-cases the asked tables, opens the archive and
 * reads every table's COPY columns, keeping both. readRows() and counters() then read from that
 * same archive object; before a successful tables() there is none, and both fail with no refusal
 * set. Every archive problem reaches the caller through refuse(), which leaves the refusal unset
 * when Stop ended the reading.
 */
#include "core/database/PgBackupRows.h"

#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <algorithm>

namespace core {

QString pgArchiveProblemText(const PgArchiveProblem &problem)
{
    using Kind = PgArchiveProblem::Kind;
    const QString row = QString::number(problem.row);
    switch (problem.kind) {
    case Kind::NotAnArchive:
        return GetLangText("Resource", "RestorePgNotArchive",
                           "所选文件不是 pg_dump 自定义格式的备份，未恢复任何内容。");
    case Kind::CutShort:
        return GetLangText("Resource", "RestorePgCutShort",
                           "备份在其目录结束之前就已结束（文件被截断），未恢复任何内容。");
    case Kind::TooManyEntries:
        return FormatLangText(GetLangText("Resource", "RestorePgTooManyEntries",
                                          "备份的目录超过 %s 项，本软件的备份从不会有这么多，未恢复任何内容。"),
                              {QString::number(problem.count)});
    // count is in bytes and is shown in whole megabytes, rounded down: the cap of 4194304 bytes
    // shows as 4.
    case Kind::TocTooLarge:
        return FormatLangText(GetLangText("Resource", "RestorePgTocTooLarge",
                                          "备份的目录超过 %s MB，恢复不能占用这么多内存，未恢复任何内容。"),
                              {QString::number(problem.count / (qint64{1024} * 1024))});
    case Kind::NotUtf8:
        return GetLangText("Resource", "RestorePgNotUtf8", "备份中的数据不是 UTF8 编码，未恢复任何内容。");
    case Kind::InsertFormat:
        return FormatLangText(
            GetLangText(
                "Resource", "RestorePgInsertFormat",
                "备份中表 %s 的数据不是以 COPY 形式保存（而是 INSERT 语句），只接受 COPY 形式的数据，未恢复任何内容。"),
            {problem.table});
    case Kind::TwoEntries:
        return FormatLangText(
            GetLangText("Resource", "RestorePgTwoEntries", "备份中表 %s 的数据出现了两次，未恢复任何内容。"),
            {problem.table});
    case Kind::NotCopyData:
        if (problem.row > 0)
            return FormatLangText(GetLangText("Resource", "RestorePgBadRow",
                                              "备份中表 %s 的第 %s 行不是该表的一行数据，未恢复任何内容。"),
                                  {problem.table, row});
        return FormatLangText(GetLangText("Resource", "RestorePgNotCopyData",
                                          "备份中表 %s 的数据不只是该表各行的 COPY，未恢复任何内容。"),
                              {problem.table});
    case Kind::LineTooLong:
        return FormatLangText(GetLangText("Resource", "RestorePgLineTooLong",
                                          "备份中表 %s 的数据有一行（第 %s 行）过长，未恢复任何内容。"),
                              {problem.table, row});
    case Kind::BadCounter:
        return GetLangText("Resource", "RestorePgBadCounter", "备份中的编号计数不是数字，未恢复任何内容。");
    // Only the first line of pg_restore's report, cut to 300 characters, is shown; refuse() passes
    // the full text along through describe().
    case Kind::ToolFailed:
        return FormatLangText(
            GetLangText("Resource", "RestorePgToolFailed", "pg_restore 无法读取所选文件：%s 未恢复任何内容。"),
            {problem.detail.section(QLatin1Char('\n'), 0, 0).left(300)});
    case Kind::Stopped: return GetLangText("Resource", "CommProcess3", "操作被终止");
    }
    return {};
}

PgBackupRows::PgBackupRows(QString file, std::function<bool()> stopRequested)
    : m_file(std::move(file)), m_stop(std::move(stopRequested))
{
}

RestoreFault pgArchiveProblemFault(const PgArchiveProblem &problem)
{
    // A table of contents too large to hold, or pg_restore ending at its memory limit (the
    // archive asked it for a larger block than a backup of ours holds).
    if (problem.kind == PgArchiveProblem::Kind::TocTooLarge
        || (problem.kind == PgArchiveProblem::Kind::ToolFailed
            && problem.detail.contains(QLatin1String("out of memory"))))
        return RestoreFault::Memory;
    // A file that is no pg_dump archive at all is told apart from an archive that is cut short or
    // refused, which falls to File.
    if (problem.kind == PgArchiveProblem::Kind::NotAnArchive)
        return RestoreFault::NotOurs;
    return RestoreFault::File;
}

// Always returns false, so a failed reading can end with return refuse(refusal). The refusal is
// filled only when the archive reports a problem other than Stopped.
bool PgBackupRows::refuse(RestoreRefusal *refusal) const
{
    const std::optional<PgArchiveProblem> &problem = m_archive->problem();
    // A reading that its sink or Stop ended is no refusal.
    if (refusal && problem && problem->kind != PgArchiveProblem::Kind::Stopped)
        *refusal = {pgArchiveProblemText(*problem), problem->describe(), pgArchiveProblemFault(*problem)};
    return false;
}

std::optional<std::vector<BackupTable>> PgBackupRows::tables(const QStringList &ourTables, RestoreRefusal *refusal)
{
    QStringList asked;
    for (const QString &table : ourTables)
        asked << table.toLower();
    // The kept tables serve a second call only for the same lower-cased tables in the same order,
    // since QStringList equality follows order.
    if (m_tables && asked == m_ourTables)
        return m_tables;
    m_ourTables = asked;
    m_counters.reset();
    // A new table list means a new archive object, with an entry cap that grows with the number of
    // tables asked.
    m_archive = std::make_unique<PgArchiveRows>(m_file, m_ourTables, pgArchiveEntryLimit(int(ourTables.size())));
    if (!m_archive->open(m_stop)) {
        refuse(refusal);
        return std::nullopt;
    }
    // The columns are those each table's COPY names.
    QHash<QString, QStringList> columns;
    if (!m_archive->readColumns(&columns, m_stop)) {
        refuse(refusal);
        return std::nullopt;
    }
    std::vector<BackupTable> tables;
    // Tables come in the archive's order and only those with a data entry; a table of ours with no
    // data entry gets no BackupTable.
    for (const QString &table : m_archive->tables())
        tables.push_back({table, columns.value(table)});
    m_tables = tables;
    return tables;
}

bool PgBackupRows::readRows(const BackupTable &table, const QStringList &columns, const BackupRowSink &sink,
                            RestoreRefusal *refusal)
{
    if (!m_archive)
        return false;
    std::vector<int> picked;
    BackupRow values(size_t(columns.size()));
    m_columnsAsArchived = false;
    const bool read = m_archive->readRows(
        table.name,
        [&](const QStringList &archived) {
            if (archived != table.columns) // the archive named other columns a moment ago
                return false;
            // Each asked column maps to its index in the archive's order: asking {a,b} of archived
            // {b,a,c} gives picked {1,0}. A column the archive lacks gives -1, and the callback's
            // false then ends the reading.
            for (const QString &column : columns)
                picked.push_back(int(archived.indexOf(column)));
            // The archive's plain line matches the values handed to the sink only when the asked
            // columns are the archived ones in the same order; copyTextLine depends on this.
            m_columnsAsArchived = columns == archived;
            return std::find(picked.begin(), picked.end(), -1) == picked.end();
        },
        [&](const PgCopyRow &row) {
            for (size_t i = 0; i < picked.size(); ++i) {
                const std::optional<QString> &value = row[size_t(picked[i])];
                values[i] = value ? QVariant(*value) : QVariant();
            }
            return sink(values);
        },
        m_stop);
    // Cleared after the reading, so copyTextLine returns nothing outside the sink.
    m_columnsAsArchived = false;
    if (read)
        return true;
    if (m_archive->problem())
        return refuse(refusal);
    // Reached without a problem when a callback returned false. picked is still shorter than the
    // asked columns only when the header callback returned at its first test; a stop by the sink
    // leaves it full, and then nothing is written. A refusal already shown is kept.
    if (refusal && picked.size() != size_t(columns.size()) && refusal->shown.isEmpty())
        *refusal = {pgArchiveProblemText({PgArchiveProblem::Kind::NotCopyData, table.name, 0, 0, {}}),
                    QStringLiteral("the columns of %1 changed between two readings").arg(table.name)};
    return false;
}

QByteArrayView PgBackupRows::copyTextLine() const
{
    return m_columnsAsArchived && m_archive ? m_archive->currentPlainLine() : QByteArrayView();
}

std::optional<std::map<QString, qint64>> PgBackupRows::counters(RestoreRefusal *refusal)
{
    if (!m_archive)
        return std::nullopt;
    // Read once per archive object; tables() drops them when it opens a new one.
    if (m_counters)
        return m_counters;
    QHash<QString, PgArchiveRows::Counter> sequences;
    if (!m_archive->readCounters(&sequences, m_stop)) {
        refuse(refusal);
        return std::nullopt;
    }
    // An identity's sequence is named "<table>_<column>_seq"; the longest table name that fits
    // is the owner. One counter per table: a second one is not a backup of ours.
    std::map<QString, qint64> counters;
    for (auto it = sequences.cbegin(); it != sequences.cend(); ++it) {
        const QString &name = it.key();
        if (!name.endsWith(QLatin1String("_seq")))
            continue;
        QString owner;
        // Several tables can prefix one name: with tables order and order_item, order_item_id_seq
        // starts with both and goes to order_item, the longer.
        for (const QString &table : m_ourTables)
            if (name.startsWith(table + QLatin1Char('_')) && table.size() > owner.size())
                owner = table;
        if (owner.isEmpty())
            continue;
        if (counters.count(owner)) {
            if (refusal)
                *refusal = {pgArchiveProblemText({PgArchiveProblem::Kind::BadCounter, owner, 0, 0, {}}),
                            QStringLiteral("two counters for %1").arg(owner)};
            return std::nullopt;
        }
        // A counter not yet called hands out its value next: the last one handed out is below it.
        counters[owner] = it.value().called ? it.value().value : it.value().value - 1;
    }
    m_counters = counters;
    return counters;
}

} // namespace core
