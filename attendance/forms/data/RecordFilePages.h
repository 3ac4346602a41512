#pragma once

#include "attendance/forms/data/DataPages.h"

#include <QWidget>
#include <functional>

namespace attendance {

// Data page 3: punches into a text file the record import reads.
QWidget *makeTextExportPage(core::MainFrame &window, const DataPagesSeams &seams);
// Data page 4: old punches, logs and shift assignments cleared.
QWidget *makeCleanupPage(const DataPagesSeams &seams);

} // namespace attendance
