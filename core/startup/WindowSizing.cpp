#include "core/startup/WindowSizing.h"

#include <algorithm>

namespace core {

StartupWindowSize startupWindowSize(QSize screen, QSize available)
{
    if (screen.width() <= 1366)
        return {true, MainWindowDesignedSize};
    // Integer division truncates toward zero, also for a screen lower than 768.
    int width = MainWindowDesignedSize.width() + (screen.width() - 1366) / 2;
    int height = MainWindowDesignedSize.height() + (screen.height() - 768) / 2;
    width = std::min({width, screen.width(), available.width()});
    height = std::min({height, screen.height() - 60, available.height()});
    return {false, QSize(width, height)};
}

} // namespace core
