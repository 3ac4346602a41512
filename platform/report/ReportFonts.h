#pragma once

#include "platform/report/ReportTemplate.h"

#include <QFont>

namespace platform::report {

// Templates name the fonts of the machines they were made on ("宋体", "Arial", "Tahoma"). These are
// mapped to installed families: Chinese names to a CJK font (WenQuanYi Micro Hei), Latin names to
// an installed sans or serif font, with the CJK font after it for the characters it lacks.
// The mapping is set up once per process (thread-safe).
void InstallFontSubstitutions();

// The family a template's font name is drawn with on this machine.
QString mappedFamily(const QString &templateFamily);

// The font of a FontSpec at its point size (for a device of any resolution).
QFont qtFont(const FontSpec &spec);

} // namespace platform::report
