#pragma once

#include <QSize>

namespace core {

// The main window's designed size, and the smallest it may be made: small enough for a
// 1024 x 600 screen with a panel and a title bar, where the window still shows its status bar.
inline constexpr QSize MainWindowDesignedSize{1028, 742};
inline constexpr QSize MainWindowMinimumSize{760, 480};

struct StartupWindowSize {
    bool maximised = false;
    QSize size; // when not maximised
};

// The main window's size at start-up for a screen and the part of it windows may use: on screens
// up to 1,366 pixels wide the window is maximised (it takes the available part); on wider ones it
// grows by half of what the screen has beyond 1,366 x 768, at most to the screen's width and its
// height less 60, and never beyond the available part.
StartupWindowSize startupWindowSize(QSize screen, QSize available);

} // namespace core
