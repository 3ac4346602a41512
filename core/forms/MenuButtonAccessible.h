#pragma once

class QToolButton;

namespace core {

// Gives a tool button whose command drops down a menu the accessible actions "Press" and
// "ShowMenu", both opening the menu as a click does (Qt's own interface offers no action for
// a button that only drops down a menu).
void makeMenuButtonAccessible(QToolButton *button);

} // namespace core
