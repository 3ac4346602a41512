#pragma once

#include "platform/report/TemplateFile.h"

namespace attendance {

// The operator's message for a template that cannot be used: the file, the object and what is
// wrong, in the current language.
QString templateErrorText(const platform::report::TemplateError &error);
// The same for a saved report file (PreparedReportFile) that cannot be opened.
QString savedReportErrorText(const platform::report::TemplateError &error);

} // namespace attendance
