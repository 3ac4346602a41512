#pragma once

#include <QDateTime>
#include <QSet>
#include <deque>
#include <optional>

namespace terminals {

// The unregistered terminal ids whose connections were closed to make room, summed up so that a
// stream of made-up ids costs neither memory nor a log line per id: the last `remembered` ids are
// known (oldest out), and what was refused since the last report is one count, reported at most
// once per interval.
class RefusedIds {
public:
    struct Report {
        int count = 0;      // ids refused since the report before
        quint32 lastId = 0; // the latest of them
    };

    RefusedIds(int remembered, qint64 intervalMs);
    // A connection bound to `id` was closed; an id among the last remembered ones is not counted again.
    void add(quint32 id);
    // The report due at `now`: what was refused, when the interval since the last report has
    // passed (or `force`); nothing otherwise.
    std::optional<Report> due(const QDateTime &now, bool force = false);
    qsizetype remembered() const { return m_ids.size(); }

private:
    int m_capacity;
    qint64 m_intervalMs;
    QSet<quint32> m_ids;
    std::deque<quint32> m_order; // oldest first
    Report m_pending;
    QDateTime m_lastReport; // invalid before the first
};

} // namespace terminals
