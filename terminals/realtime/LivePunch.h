#pragma once

#include "terminals/records/PunchStore.h"

#include <QMetaType>
#include <QString>

namespace terminals {

// A punch stored in Checkinout on its way to the real-time grid: the row as stored and the terminal
// it came from.
struct LivePunch {
    PunchRecord punch;
    qint64 machineNo = 0;  // the terminal's machine number
    int clientNumber = 0;  // FingerClient.ClientNumber; 0 when the terminal is not registered
    QString clientName;
    bool pushed = false;   // sent by the terminal on its own (shown even with real-time mode off)
};

} // namespace terminals

Q_DECLARE_METATYPE(terminals::LivePunch)
