#include "support/forms/ComboValues.h"

#include "support/forms/ScreenWalker.h"

#include <QComboBox>

namespace testsupport::screen {

namespace {

QString valueOf(const QComboBox *combo)
{
    const QVariant code = combo->currentData();
    return code.isValid() ? QStringLiteral("code ") + code.toString()
                          : QStringLiteral("item ") + QString::number(combo->currentIndex());
}

} // namespace

std::vector<ComboValue> comboValues(QWidget *window, const QStringList &skipped)
{
    std::vector<ComboValue> values;
    for (QComboBox *combo : window->findChildren<QComboBox *>())
        if (!skipped.contains(combo->objectName()))
            values.push_back({combo, valueOf(combo)});
    return values;
}

std::vector<Finding> changedComboValues(const std::vector<ComboValue> &before, const QString &form)
{
    std::vector<Finding> findings;
    for (const ComboValue &was : before)
        if (was.combo && valueOf(was.combo) != was.value)
            findings.push_back(
                {form, widgetName(was.combo), was.value + QStringLiteral(" -> ") + valueOf(was.combo), 'v'});
    return findings;
}

} // namespace testsupport::screen
