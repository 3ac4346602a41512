/*
 * Records each combo box's value in a window as its current item's data, or its index where the
 * item has no data. Later it compares each combo that still exists against that record and reports
 * the ones that differ as 'v' findings.
 */
#include "support/forms/ComboValues.h"

#include "support/forms/ScreenWalker.h"

#include <QComboBox>

namespace testsupport::screen {

QString comboValue(const QComboBox *combo)
{
    // An item without data gives an invalid QVariant, so a combo filled without codes falls back
    // to its position; for example, the third item reads "item 2".
    const QVariant code = combo->currentData();
    return code.isValid() ? QStringLiteral("code ") + code.toString()
                          : QStringLiteral("item ") + QString::number(combo->currentIndex());
}

std::vector<ComboValue> comboValues(QWidget *window, const QStringList &skipped)
{
    std::vector<ComboValue> values;
    for (QComboBox *combo : window->findChildren<QComboBox *>())
        if (!skipped.contains(combo->objectName()))
            values.push_back({combo, comboValue(combo)});
    return values;
}

std::vector<Finding> changedComboValues(const std::vector<ComboValue> &before, const QString &form)
{
    std::vector<Finding> findings;
    // The QPointer turns null once its combo is deleted, so a destroyed combo is skipped and not
    // reported.
    for (const ComboValue &was : before)
        if (was.combo && comboValue(was.combo) != was.value)
            findings.push_back(
                {form, widgetName(was.combo), was.value + QStringLiteral(" -> ") + comboValue(was.combo), 'v'});
    return findings;
}

} // namespace testsupport::screen
