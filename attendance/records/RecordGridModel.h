#pragma once

#include "attendance/records/RecordPageReader.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <memory>

namespace attendance {

// The rows of a record query for the record grid (cxGrid3). It knows the number of rows from a count
// of each id's rows and reads the rows in pages when the view asks for them, keeping a bounded
// number of pages, so a year of the whole company opens at once and memory stays small. Every page
// is a seek in the order's index: after the page above it, before the page below it, or (after a
// jump) into the id's rows where the page starts.
class RecordGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 200;
    static constexpr int kCachedPages = 64;

    explicit RecordGridModel(QObject *parent = nullptr);

    // Runs the query on `db` (the count now, the rows when shown). False on a database error; the
    // model is empty then.
    bool setQuery(QSqlDatabase db, const RecordQuery &query);
    void clear();
    const std::optional<RecordQuery> &query() const { return m_query; }
    QString lastError() const { return m_error; }

    // The V_Record row at a position (a page is read when needed); empty on an error.
    RecordRow recordAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const std::vector<RecordRow> *page(int pageIndex) const;
    bool readPage(int pageIndex, std::vector<RecordRow> &rows) const;
    void forget();

    std::unique_ptr<RecordPageReader> m_reader;
    std::optional<RecordQuery> m_query;
    int m_rows = 0;
    QString m_error;
    mutable QHash<int, std::vector<RecordRow>> m_pages;
    mutable QList<int> m_recent;              // page indexes, most recent last
    std::vector<IdBlock> m_blocks;
    std::vector<int> m_blockStarts;             // the position of each block's first row
    mutable QHash<int, RecordKey> m_pageStarts; // key of the first row of each page read
    mutable QHash<int, RecordKey> m_pageEnds;   // key of the last row of each page read
};

} // namespace attendance
