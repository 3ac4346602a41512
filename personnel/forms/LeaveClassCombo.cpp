/*
 * Refills the combo with the leave classes read from the database, each text paired with its class
 * id.
 */
#include "personnel/forms/LeaveClassCombo.h"

#include "personnel/settings/LeaveClassChoices.h"

#include <QComboBox>

namespace personnel {

void FillLeaveClassCombo(QComboBox *combo, QSqlDatabase db)
{
    const LeaveClassChoices choices = ReadLeaveClassChoices(db);
    combo->clear();
    for (int i = 0; i < choices.texts.size(); ++i)
        combo->addItem(choices.texts[i], choices.ids[i]);
}

} // namespace personnel
