#pragma once

#include "support/forms/ScreenChecks.h"

class QWidget;

namespace testsupport::screen {

// Walks a shown window's visible widgets and collects what a person reads there and how much
// room it has: titles, labels, buttons, check and radio boxes, group-box titles, tab texts, header
// sections, the items of combo boxes, list, tree and table widgets (the program's own: widgets marked
// with the property dataItems hold data and are left out, as are views on models), placeholders
// and tool tips; the input fields with their accessible names. A widget that shows data among its
// own words (a name in a caption, in a combo's items or as a header) lists that data in the
// property dataTexts (a QStringList), and the checks judge the rest. A label names its field by
// QLabel::setBuddy, or the field carries an accessible name.
ScreenReading readWindow(QWidget *window, const QString &form);

// The name a finding gives a widget: its objectName, else its nearest named ancestor's with the
// class name appended.
QString widgetName(const QWidget *widget);

} // namespace testsupport::screen
