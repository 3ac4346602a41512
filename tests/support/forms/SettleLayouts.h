#pragma once

#include <QApplication>
#include <QEvent>

namespace testsupport {

// Lets shown widgets finish laying out: a layout change posts requests that lay out the next
// level, so a few rounds are needed before sizes are final.
inline void settleLayouts()
{
    for (int i = 0; i < 10; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

} // namespace testsupport
