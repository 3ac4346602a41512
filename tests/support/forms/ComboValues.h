#pragma once

#include "support/forms/ScreenChecks.h"

#include <QPointer>
#include <QStringList>
#include <vector>

class QComboBox;
class QWidget;

namespace testsupport::screen {

// The value of each combo box of a window, shown or not: the current item's data where it has
// some (its code), else the item's position. A language switch must keep every value: a refilled
// combo keeps it by code, never by the position or the text of its item.
struct ComboValue {
    QPointer<QComboBox> combo;
    QString value;
};
QString comboValue(const QComboBox *combo);
std::vector<ComboValue> comboValues(QWidget *window, const QStringList &skipped = {});

// The combos whose value is not what it was (check 'v': "before -> after"); a combo gone is left out.
std::vector<Finding> changedComboValues(const std::vector<ComboValue> &before, const QString &form);

} // namespace testsupport::screen
