/*
 * Keeps a bounded oldest-out set of refused ids and a pending count that due() hands out and
 * resets, at most once per interval unless forced.
 */
#include "terminals/server/RefusedIds.h"

namespace terminals {

RefusedIds::RefusedIds(int remembered, qint64 intervalMs) : m_capacity(qMax(1, remembered)), m_intervalMs(intervalMs) {}

void RefusedIds::add(quint32 id)
{
    if (m_ids.contains(id))
        return;
    // With capacity 3 remembering 1, 2, 3, adding 4 forgets 1, so a later 1 counts again.
    if (qsizetype(m_order.size()) >= m_capacity) {
        m_ids.remove(m_order.front());
        m_order.pop_front();
    }
    m_ids.insert(id);
    m_order.push_back(id);
    ++m_pending.count;
    m_pending.lastId = id;
}

std::optional<RefusedIds::Report> RefusedIds::due(const QDateTime &now, bool force)
{
    if (m_pending.count == 0)
        return std::nullopt;
    if (!force && m_lastReport.isValid() && m_lastReport.msecsTo(now) < m_intervalMs)
        return std::nullopt;
    m_lastReport = now;
    return std::exchange(m_pending, Report{});
}

} // namespace terminals
