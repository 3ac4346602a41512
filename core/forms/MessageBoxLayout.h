#pragma once

#include <QSize>

class QLabel;
class QWidget;

namespace core {

// Where the message boxes put things once their message is known: they grow with a wide or
// tall message and keep their buttons centred at the bottom.
struct MessageBoxLayout {
    QSize size;
    int okLeft = 0;
    int cancelLeft = 0; // the confirmation box's second button
    int buttonTop = 0;
};

inline constexpr QSize kMessageBoxSize{292, 138};
inline constexpr QSize kMessageButtonSize{80, 25};

MessageBoxLayout layoutMessageBox(QSize label, bool twoButtons);

// The widest message label whose box fits a screen `available` pixels wide with a margin each side.
int widestMessageLabel(int available);

// Sizes a box's message label to its text, wrapped at the width that keeps `box` within its screen.
void fitMessageLabel(QLabel *label, const QWidget *box);

} // namespace core
