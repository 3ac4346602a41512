#pragma once

class QWidget;

namespace core {

// Gives every input field of a window (line edit, spin box, date edit, combo box) that has neither
// an accessible name nor a buddy label the label that captions it, so that screen readers and
// outside tools can find it: the label paired with it in a form layout, the label in the layout
// cell or row place just before it, the caption of the form row its row of fields stands in (the
// others on that row take its text as accessible name), or else, by position, the nearest caption
// on its line just to its left or just above it. The label becomes the field's buddy, so the name follows the language.
// A field whose caption already names another field (a grid's row and column captions, a check or
// radio box before it, the group box it stands in) takes that text as its accessible name, renewed
// on every call. Fields with no caption at all are named where they are made (setAccessibleName).
void NameFields(QWidget *window);

} // namespace core
