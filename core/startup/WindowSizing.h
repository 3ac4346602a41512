#pragma once

#include <QSize>

namespace core {

// The main window's designed and smallest sizes.
inline constexpr QSize MainWindowDesignedSize{1028, 742};
inline constexpr QSize MainWindowMinimumSize{1000, 742};

struct StartupWindowSize {
    bool maximised = false;
    QSize size; // when not maximised
};

// The main window's size at start-up for a screen: on screens up to 1,366 pixels wide the window
// is maximised; on wider ones it grows by half of what the screen has beyond 1,366 x 768, at most
// to the screen's width and its height less 60.
StartupWindowSize startupWindowSize(QSize screen);

} // namespace core
