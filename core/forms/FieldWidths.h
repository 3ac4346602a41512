#pragma once

#include <QString>

class QWidget;

namespace core {

// Keeps a line edit or combo box at least as wide as showing `sample` whole needs in its font, now
// and after its font or style changes (a language switch), so that a layout short of room does not
// squeeze the field below its value.
void keepWideEnoughFor(QWidget *field, const QString &sample);

// The least width the field needs to show `text` whole inside its frame (and a combo's arrow).
int widthShowing(const QWidget *field, const QString &text);

} // namespace core
