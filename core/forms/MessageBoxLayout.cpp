#include "core/forms/MessageBoxLayout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace core {

namespace {
constexpr int kButtonBottomMargin = 10;
// A label up to this wide leaves the box at its own size; a wider one adds kLabelToBox around it.
constexpr int kWidestNotGrowing = 210;
constexpr int kLabelToBox = kMessageBoxSize.width() - 190;
constexpr int kScreenMargin = 16;
} // namespace

MessageBoxLayout layoutMessageBox(QSize label, bool twoButtons)
{
    MessageBoxLayout layout;
    int width = kMessageBoxSize.width();
    int height = kMessageBoxSize.height();
    if (label.width() > kWidestNotGrowing)
        width = label.width() + kLabelToBox;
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

int widestMessageLabel(int available)
{
    return std::max(kWidestNotGrowing, available - kLabelToBox - 2 * kScreenMargin);
}

void fitMessageLabel(QLabel *label, const QWidget *box)
{
    label->setWordWrap(false);
    label->adjustSize();
    const QScreen *screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const int widest = widestMessageLabel(screen->availableGeometry().width());
    if (label->width() <= widest)
        return;
    // Lines broken between words; the box then grows in height instead.
    label->setWordWrap(true);
    label->resize(widest, label->heightForWidth(widest));
}

} // namespace core
