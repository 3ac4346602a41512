#pragma once

#include "personnel/enrol/EnrolTerminals.h"
#include "personnel/enrol/TerminalEnroll.h"

#include <QObject>
#include <QStringList>
#include <functional>

namespace personnel {

// What a terminal enrolment brought back to the user-interface thread.
struct TerminalEnrolOutcome {
    TerminalEnrolResult result;
    QStringList lines; // each shown line, "!" before the error lines
    terminals::EnrolmentBuffers buffers;
    bool connected = false; // the QR page's read of the hardware address
    QString mac;
    int usbCard = -1;       // the card read's UsbCardOutcome
    quint32 card = 0;
    std::vector<ReadModel> models; // models read for the terminal lists
};

// Runs an enrolment on the terminal worker through the program's job runner, then hands the
// outcome to `done` on the user-interface thread. False (and no call of done) when no runner is
// wired or another job runs. work: the enrolment, on the worker, with the session options.
bool RunTerminalEnrol(QObject *receiver, const QString &title,
                      std::function<TerminalEnrolOutcome(const terminals::SessionOptions &options, const EnrolLine &line)> work,
                      std::function<void(const TerminalEnrolOutcome &)> done);

} // namespace personnel
