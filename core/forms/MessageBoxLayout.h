#pragma once

#include <QSize>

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

} // namespace core
