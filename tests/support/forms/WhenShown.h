#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// Runs handle on the first visible dialog of type T once it shows and is not busy with a read
// (modal dialogs block the test's own code, so the handler runs inside their loop). The flag
// turns true when the handler starts. A dialog that has not shown by the deadline fails the test,
// and whatever modal window is open then is closed, so that no test hangs on it.
template <typename T>
std::shared_ptr<bool> whenShown(std::function<void(T *)> handle, int deadlineMs = 30000)
{
    auto handled = std::make_shared<bool>(false);
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handled, handle, started, deadlineMs] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<T *>(w); dialog && dialog->isVisible() && dialog->isEnabled()) {
                timer->stop();
                timer->deleteLater();
                *handled = true;
                handle(dialog);
                return;
            }
        }
        if (started->elapsed() > deadlineMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no " << T::staticMetaObject.className() << " was shown within " << deadlineMs << " ms";
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start();
    return handled;
}

} // namespace testsupport
