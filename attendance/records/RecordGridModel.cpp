/*
 * Serves the record grid from a RecordPageReader, reading rows only when the view asks for them.
 * setQuery counts rows per id block, which gives the total and the position where each block
 * starts. data reaches rows through recordAt, page and readPage. Pages of kPageSize rows are
 * cached in m_pages, and m_recent orders them for eviction. The first and last keys of every page
 * read stay in m_pageStarts and m_pageEnds, so a neighbouring page can seek from them. setQuery
 * and clear both reset the model, so views drop the rows they hold.
 */
#include "attendance/records/RecordGridModel.h"

#include "core/language/LanguageTexts.h"
#include "terminals/params/StatusDisplay.h"

#include <algorithm>

namespace attendance {

namespace {

// Per grid column: the V_Record column it shows (-1: the verification text of AttFlag).
constexpr int kSourceColumn[] = {3, 1, 4, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1, 14};
// Index of AttFlag in a V_Record row; the grid column mapped to -1 shows its verification text.
constexpr int kAttFlag = 13;
// Index of StatusText, which is shown through StatusDisplayText instead of as stored.
constexpr int kStatusText = 6;

QString caption(int column)
{
    static const char *const defaults[] = {"人员编号", "考勤号", "姓名", "日期/时间", "状态", "状态说明", "机器号",
                                           "机器序列号", "机器名称", "部门", "职务", "工作码", "验证方式编码",
                                           "验证方式", "是否开门"};
    // The caption is looked up by grid column number, and the built-in caption at the same index
    // is the fallback, so column must stay within the 15 defaults.
    return core::GetLangText(QStringLiteral("FrmMain"), QStringLiteral("cxGrid3DBTableView1Column%1.Caption").arg(column),
                             QString::fromUtf8(defaults[column]));
}

} // namespace

RecordGridModel::RecordGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void RecordGridModel::forget()
{
    // Drops every cached page, page key and block count, since all of them belong to the query
    // that read them.
    m_pages.clear();
    m_recent.clear();
    m_pageStarts.clear();
    m_pageEnds.clear();
    m_blocks.clear();
    m_blockStarts.clear();
    m_rows = 0;
}

bool RecordGridModel::setQuery(QSqlDatabase db, const RecordQuery &query)
{
    beginResetModel();
    forget();
    m_reader = std::make_unique<RecordPageReader>(std::move(db), query);
    m_query = query;
    m_error.clear();
    // The block counts give the total: blocks of 150, 300 and 100 rows start at 0, 150 and 450,
    // and m_rows ends at 550.
    if (m_reader->countBlocks(m_blocks)) {
        m_blockStarts.reserve(m_blocks.size());
        for (const IdBlock &block : m_blocks) {
            m_blockStarts.push_back(m_rows);
            m_rows += block.rows;
        }
    } else {
        // On failure the model is left empty with no reader, so page returns null and data returns
        // nothing.
        m_error = m_reader->lastError();
        forget();
        m_reader.reset();
        m_query.reset();
    }
    endResetModel();
    return m_error.isEmpty();
}

void RecordGridModel::clear()
{
    beginResetModel();
    m_reader.reset();
    m_query.reset();
    forget();
    endResetModel();
}

bool RecordGridModel::readPage(int pageIndex, std::vector<RecordRow> &rows) const
{
    const int first = pageIndex * kPageSize;
    if (pageIndex == 0)
        return m_reader->readAfter(std::nullopt, kPageSize, rows);
    // A page after one already read continues from that page's last key; a page before one read
    // goes backwards from its first key.
    if (const auto above = m_pageEnds.constFind(pageIndex - 1); above != m_pageEnds.cend())
        return m_reader->readAfter(*above, kPageSize, rows);
    if (const auto below = m_pageStarts.constFind(pageIndex + 1); below != m_pageStarts.cend())
        return m_reader->readBefore(*below, kPageSize, rows);
    // The last page is read from the end: with 550 rows, page 2 starts at 400 and reads the last
    // 150 rows.
    if (first + kPageSize >= m_rows)
        return m_reader->readFromEnd(0, m_rows - first, rows);
    // A jump: the block holding the page's first row, then the rows of that block before it skipped.
    const auto next = std::upper_bound(m_blockStarts.begin(), m_blockStarts.end(), first);
    // upper_bound finds the first block starting after the row, so the block before it holds the
    // row: with starts 0, 150 and 450, page 1 (row 200) gives block 1 and offset 50.
    const size_t block = size_t(std::distance(m_blockStarts.begin(), next)) - 1;
    return m_reader->readInBlock(m_blocks.at(block).userId, first - m_blockStarts.at(block), kPageSize, rows);
}

const std::vector<RecordRow> *RecordGridModel::page(int pageIndex) const
{
    auto found = m_pages.find(pageIndex);
    if (found != m_pages.end()) {
        // A cache hit moves the page to the end of m_recent, which keeps the least recently used
        // page first.
        m_recent.removeOne(pageIndex);
        m_recent << pageIndex;
        return &found.value();
    }
    std::vector<RecordRow> rows;
    if (!m_reader || !readPage(pageIndex, rows))
        return nullptr;
    // An empty page stores no keys, so its neighbours cannot seek from it.
    if (!rows.empty()) {
        m_pageStarts.insert(pageIndex, RecordPageReader::keyOf(rows.front()));
        m_pageEnds.insert(pageIndex, RecordPageReader::keyOf(rows.back()));
    }
    // At kCachedPages the least recently used page is evicted before the new one is added; a
    // failed read caches nothing.
    if (m_recent.size() >= kCachedPages)
        m_pages.remove(m_recent.takeFirst());
    m_recent << pageIndex;
    return &m_pages.insert(pageIndex, rows).value();
}

RecordRow RecordGridModel::recordAt(int row) const
{
    if (row < 0 || row >= m_rows)
        return {};
    const std::vector<RecordRow> *rows = page(row / kPageSize);
    const size_t at = size_t(row % kPageSize);
    // A short page or a failed read gives an empty row, which data shows as no value.
    return rows && at < rows->size() ? rows->at(at) : RecordRow{};
}

int RecordGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int RecordGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(std::size(kSourceColumn));
}

QVariant RecordGridModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const RecordRow row = recordAt(index.row());
    if (row.isEmpty())
        return {};
    // Grid columns map through kSourceColumn, so grid column 0 shows V_Record column 3.
    const int source = kSourceColumn[index.column()];
    if (source < 0)
        return recordVerifyModeText(row.at(kAttFlag).toString());
    if (source == kStatusText)
        return terminals::StatusDisplayText(row.at(source).toString());
    return row.at(source);
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return caption(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace attendance
