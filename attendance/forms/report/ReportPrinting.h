#pragma once

#include "platform/report/PreparedReport.h"

class QPrinter;

namespace attendance {

// Prints the pages the printer asks for (all, or its from-to range) on its paper, full page.
bool printReport(const platform::report::PreparedReport &report, QPrinter &printer, QString *error = nullptr);

} // namespace attendance
