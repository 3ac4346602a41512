#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace testsupport {

// Runs handle on the first visible dialog of type T once it shows and is not busy with a read
// (modal dialogs block the test's own code, so the handler runs inside their loop). The flag
// turns true when the handler starts.
template <typename T>
std::shared_ptr<bool> whenShown(std::function<void(T *)> handle)
{
    auto handled = std::make_shared<bool>(false);
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handled, handle] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<T *>(w); dialog && dialog->isVisible() && dialog->isEnabled()) {
                timer->stop();
                timer->deleteLater();
                *handled = true;
                handle(dialog);
                return;
            }
        }
    });
    timer->start();
    return handled;
}

} // namespace testsupport
