#pragma once

#include "terminals/protocol/StatusSwitchCodec.h"

#include <QString>

class QBoxLayout;
class QPushButton;
class QTimeEdit;
class QWidget;

namespace terminals {

// What the two status-switching dialogs share: their time pickers, buttons and messages.
QTimeEdit *switchTimeEdit(const QString &name, QWidget *parent);
QPushButton *switchButton(const char *name, const char *text, QWidget *parent);
struct SwitchButtons {
    QPushButton *get, *set, *exit;
};
// The Get, Set and Exit buttons (S_Get, S_Set, S_Exit), right-aligned in a row added to `layout`.
SwitchButtons addSwitchButtons(QBoxLayout *layout, QWidget *parent);
void setWindow(QTimeEdit *start, QTimeEdit *end, const SwitchWindow &w);
SwitchWindow windowOf(const QTimeEdit *start, const QTimeEdit *end);
void tellSwitchRead(bool ok);    // Msg175 / Msg174
void tellSwitchWritten(bool ok); // Msg173 / Msg172

} // namespace terminals
