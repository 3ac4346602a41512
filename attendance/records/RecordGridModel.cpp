#include "attendance/records/RecordGridModel.h"

#include "core/language/LanguageTexts.h"
#include "terminals/params/StatusDisplay.h"

#include <algorithm>

namespace attendance {

namespace {

// Per grid column: the V_Record column it shows (-1: the verification text of AttFlag).
constexpr int kSourceColumn[] = {3, 1, 4, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1, 14};
constexpr int kAttFlag = 13;
constexpr int kStatusText = 6;

QString caption(int column)
{
    static const char *const defaults[] = {"人员编号", "考勤号", "姓名", "日期/时间", "状态", "状态说明", "机器号",
                                           "机器序列号", "机器名称", "部门", "职务", "工作码", "验证方式编码",
                                           "验证方式", "是否开门"};
    return core::GetLangText(QStringLiteral("FrmMain"), QStringLiteral("cxGrid3DBTableView1Column%1.Caption").arg(column),
                             QString::fromUtf8(defaults[column]));
}

} // namespace

RecordGridModel::RecordGridModel(QObject *parent) : QAbstractTableModel(parent) {}

bool RecordGridModel::setQuery(QSqlDatabase db, const RecordQuery &query)
{
    beginResetModel();
    m_pages.clear();
    m_recent.clear();
    m_pageEnds.clear();
    m_reader = std::make_unique<RecordPageReader>(std::move(db), query);
    m_query = query;
    m_rows = m_reader->count();
    m_error = m_rows < 0 ? m_reader->lastError() : QString();
    if (m_rows < 0) {
        m_rows = 0;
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
    m_rows = 0;
    m_pages.clear();
    m_recent.clear();
    m_pageEnds.clear();
    endResetModel();
}

const std::vector<RecordRow> *RecordGridModel::page(int pageIndex) const
{
    auto found = m_pages.find(pageIndex);
    if (found != m_pages.end()) {
        m_recent.removeOne(pageIndex);
        m_recent << pageIndex;
        return &found.value();
    }
    if (!m_reader)
        return nullptr;
    std::vector<RecordRow> rows;
    const int first = pageIndex * kPageSize;
    // A jump into the second half counts from the end, so the last page is a seek from the end.
    const bool fromEnd = first >= m_rows / 2;
    const int size = fromEnd ? std::min(kPageSize, m_rows - first) : kPageSize;
    const bool ok = pageIndex == 0 ? m_reader->readAfter(std::nullopt, kPageSize, rows)
                    : m_pageEnds.contains(pageIndex - 1)
                        ? m_reader->readAfter(m_pageEnds.value(pageIndex - 1), kPageSize, rows)
                    : fromEnd ? m_reader->readFromEnd(std::max(0, m_rows - first - kPageSize), size, rows)
                              : m_reader->readAt(first, kPageSize, rows);
    if (!ok)
        return nullptr;
    if (!rows.empty())
        m_pageEnds.insert(pageIndex, RecordPageReader::keyOf(rows.back()));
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
