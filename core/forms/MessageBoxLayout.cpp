#include "core/forms/MessageBoxLayout.h"

namespace core {

namespace {
constexpr int kButtonBottomMargin = 10;
}

MessageBoxLayout layoutMessageBox(QSize label, bool twoButtons)
{
    MessageBoxLayout layout;
    int width = kMessageBoxSize.width();
    int height = kMessageBoxSize.height();
    if (label.width() > 210)
        width += label.width() - 190;
    if (label.height() > 46)
        height += label.height() - 46;
    layout.size = QSize(width, height);
    const int button = kMessageButtonSize.width();
    if (twoButtons) {
        layout.okLeft = width / 2 - button - width / 20;
        layout.cancelLeft = width / 2 + width / 20;
    } else {
        layout.okLeft = (width - button) / 2;
    }
    layout.buttonTop = height - kMessageButtonSize.height() - kButtonBottomMargin;
    return layout;
}

} // namespace core
