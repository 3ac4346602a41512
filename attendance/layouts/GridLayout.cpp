/*
 * Turns a grid's stored column string into per-column visibility and back, and names the analysis
 * grids each load mode restores.
 */
#include "attendance/layouts/GridLayout.h"

#include <algorithm>

namespace attendance {

std::vector<std::optional<bool>> applyLayout(const QString &text, int columnCount)
{
    // A negative count gives no columns, and "101" over five columns gives shown, hidden, shown
    // and two unset.
    std::vector<std::optional<bool>> result(std::max(columnCount, 0));
    const int n = std::min<int>(static_cast<int>(text.size()), static_cast<int>(result.size()));
    for (int i = 0; i < n; ++i)
        result[i] = text[i] == QLatin1Char('1');
    return result;
}

QString layoutString(const std::vector<bool> &visible)
{
    QString text;
    text.reserve(static_cast<qsizetype>(visible.size()));
    for (const bool shown : visible)
        text += shown ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

std::vector<int> gridsOfLoadMode(int mode)
{
    if (mode == 0)
        return {0, 1, 2};
    if (mode == 1)
        return {kStatisticsGrid};
    return {};
}

} // namespace attendance
