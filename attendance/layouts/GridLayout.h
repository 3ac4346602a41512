#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace attendance {

// A grid's stored layout: one character per column in column order, "1" shown, anything else
// hidden; applied by position.

// The visibility a stored value gives each of `columnCount` columns: nothing for columns beyond
// the value's end (they keep their state); characters beyond the last column are ignored.
std::vector<std::optional<bool>> applyLayout(const QString &text, int columnCount);

// The value stored for columns of this visibility.
QString layoutString(const std::vector<bool> &visible);

// The four analysis grids (objectName) and their keys in Att.ini [FormSetting].
struct GridLayoutKey {
    const char *grid;
    const char *key;
};
inline constexpr const char *kGridLayoutSection = "FormSetting";
inline constexpr std::array<GridLayoutKey, 4> kGridLayoutKeys{{
    {"cxGridDBTableView1", "RecordTableView"}, // record analysis
    {"cxGridDBTableView2", "ClassTableView"},  // schedule analysis
    {"cxGridDBTableView3", "LeaveTableView"},  // away and leave
    {"cxGrid4", "StatTableView"},              // statistics result (columns of the last run)
}};
inline constexpr int kStatisticsGrid = 3;

// The grids a load mode applies: 0 the first three, 1 the statistics grid, else none.
std::vector<int> gridsOfLoadMode(int mode);

} // namespace attendance
