#pragma once

class QWidget;

namespace core {

// Gives every input field of a window (line edit, spin box, date edit, combo box) that has neither
// an accessible name nor a buddy label the label that captions it, so that screen readers and
// outside tools can find it: the label paired with it in a form layout, the label in the layout
// cell or row place just before it, or else, by position, the nearest caption on its line just to
// its left or just above it. The label becomes the field's buddy, so the name follows the language.
// Fields with no caption at all are named where they are made (setAccessibleName).
void NameFields(QWidget *window);

} // namespace core
