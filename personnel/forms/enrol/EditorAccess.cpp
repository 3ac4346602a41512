/*
 * Colours a prompt label red for errors, blue otherwise, by replacing its whole style sheet, then
 * sets its text.
 */
#include "personnel/forms/enrol/EditorAccess.h"

#include <QLabel>

namespace personnel {

void ShowPrompt(QLabel *label, const QString &text, bool error)
{
    label->setStyleSheet(error ? QStringLiteral("color: #FF0000;") : QStringLiteral("color: #0000FF;"));
    label->setText(text);
}

} // namespace personnel
