#include "core/forms/FieldNames.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>

#include <algorithm>

namespace core {

namespace {

// A caption is at most this far from its field (pixels).
constexpr int kLeftReach = 160;
constexpr int kAboveReach = 24;

// Holds the accessible name this helper gave a field, so that it follows the language while a
// name the form sets later stays.
const char kNamedFromCaption[] = "nameFromCaption";

bool isField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QComboBox *>(widget);
}

// The editor inside a combo or spin box, or a cell editor, is named through its owner.
bool isInnerField(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *p = widget->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p)
            || qobject_cast<const QAbstractItemView *>(p))
            return true;
    return false;
}

// A text with a letter or digit: a lone dash between two fields captions neither.
bool hasWord(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

bool isCaption(const QLabel *label)
{
    return label && label->pixmap().isNull() && hasWord(label->text()) && !label->buddy();
}

QLabel *labelOf(QLayoutItem *item)
{
    if (!item || !item->widget())
        return nullptr;
    auto *label = qobject_cast<QLabel *>(item->widget());
    return isCaption(label) ? label : nullptr;
}

// The layout that holds the widget itself, searched from its parent's layout down.
QLayout *holdingLayout(QLayout *layout, const QWidget *widget)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(const_cast<QWidget *>(widget)) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout *found = holdingLayout(layout->itemAt(i)->layout(), widget))
            return found;
    return nullptr;
}

// The caption of a form layout's row whose field is the row layout `row`: the fields on that row
// share it.
QLabel *formRowLabel(QLayout *row)
{
    auto *form = qobject_cast<QFormLayout *>(row ? row->parent() : nullptr);
    return form ? qobject_cast<QLabel *>(form->labelForField(row)) : nullptr;
}

QLabel *labelInLayout(QWidget *field)
{
    QLayout *layout = field->parentWidget() ? holdingLayout(field->parentWidget()->layout(), field) : nullptr;
    if (!layout)
        return nullptr;
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        auto *label = qobject_cast<QLabel *>(form->labelForField(field));
        return isCaption(label) ? label : nullptr;
    }
    const int index = layout->indexOf(field);
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        for (int c = column - 1; c >= 0; --c)
            if (QLayoutItem *item = grid->itemAtPosition(row, c); item && item->widget()) {
                if (QLabel *label = labelOf(item))
                    return label;
                break;
            }
        return row > 0 ? labelOf(grid->itemAtPosition(row - 1, column)) : nullptr; // a column caption
    }
    if (auto *box = qobject_cast<QBoxLayout *>(layout);
        box && (box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft)) {
        for (int i = index - 1; i >= 0; --i)
            if (QLayoutItem *item = box->itemAt(i); item->widget())
                return labelOf(item);
        if (QLabel *label = formRowLabel(box); isCaption(label)) // the row's first field
            return label;
    }
    return nullptr;
}

bool placedByLayout(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return parent && holdingLayout(parent->layout(), widget);
}

// A caption among the field's siblings: on its line just to its left, else just above it.
// Positions are only trusted once a layout placing them has run (the parent is shown).
QLabel *labelByPosition(QWidget *field)
{
    QWidget *parent = field->parentWidget();
    if (!parent || (!parent->isVisible() && placedByLayout(field)))
        return nullptr;
    const QRect f = field->geometry();
    QLabel *left = nullptr, *above = nullptr;
    int leftGap = kLeftReach + 1, aboveGap = kAboveReach + 1;
    for (QObject *child : parent->children()) {
        auto *label = qobject_cast<QLabel *>(child);
        if (!isCaption(label) || label->isHidden() || (!parent->isVisible() && placedByLayout(label)))
            continue;
        const QRect l = label->geometry();
        const bool sameLine = (l.top() <= f.center().y() && f.center().y() <= l.bottom())
            || (f.top() <= l.center().y() && l.center().y() <= f.bottom());
        const int gap = f.left() - l.right() - 1;
        if (sameLine && gap >= -2 && gap < leftGap) {
            left = label;
            leftGap = gap;
        }
        const int aboveBy = f.top() - l.bottom() - 1;
        const bool overColumn = l.left() >= f.left() - 8 && l.left() < f.right();
        if (overColumn && aboveBy >= -2 && aboveBy < aboveGap) {
            above = label;
            aboveGap = aboveBy;
        }
    }
    return left ? left : above;
}

// A text that captions a field although it is not its own label: a label already naming another
// field, or a check or radio box that switches the field on.
QString sharedCaption(const QWidget *widget)
{
    if (!widget || widget->isHidden())
        return {};
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(widget); label && label->pixmap().isNull())
        text = label->text();
    else if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget))
        text = static_cast<const QAbstractButton *>(widget)->text();
    if (!hasWord(text))
        return {};
    text = text.trimmed();
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A)))
        text.chop(1);
    return text.trimmed();
}

QString gridCaption(QGridLayout *grid, int index)
{
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    const auto captionAt = [grid](int r, int c) {
        QLayoutItem *item = grid->itemAtPosition(r, c);
        return item ? sharedCaption(item->widget()) : QString();
    };
    QString rowCaption, columnCaption;
    for (int c = column - 1; c >= 0 && rowCaption.isEmpty(); --c)
        rowCaption = captionAt(row, c);
    // A column's caption heads fields below it; a label naming a field beside it is a row's.
    const auto headsColumn = [grid, column](int r) {
        QLayoutItem *item = grid->itemAtPosition(r, column);
        auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
        if (!label || !label->buddy())
            return true;
        int buddyRow = 0, buddyColumn = 0, rowSpan = 0, columnSpan = 0;
        const int at = grid->indexOf(label->buddy());
        if (at >= 0)
            grid->getItemPosition(at, &buddyRow, &buddyColumn, &rowSpan, &columnSpan);
        return at >= 0 && buddyColumn == column;
    };
    for (int r = row - 1; r >= 0 && columnCaption.isEmpty(); --r) {
        columnCaption = captionAt(r, column);
        if (!columnCaption.isEmpty() && !headsColumn(r))
            return rowCaption;
    }
    if (rowCaption.isEmpty() || columnCaption.isEmpty())
        return rowCaption + columnCaption;
    return rowCaption + QLatin1Char(' ') + columnCaption;
}

// The caption a field shares with others: its row's and column's captions in a grid, the caption
// before it in a form or row, by position the caption on its line or above it, else the title
// of the group box it stands in alone.
QString sharedCaptionOf(QWidget *field)
{
    QWidget *parent = field->parentWidget();
    if (QLayout *layout = parent ? holdingLayout(parent->layout(), field) : nullptr) {
        const int index = layout->indexOf(field);
        if (auto *form = qobject_cast<QFormLayout *>(layout)) {
            if (QString text = sharedCaption(form->labelForField(field)); !text.isEmpty())
                return text;
        } else if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            if (QString text = gridCaption(grid, index); !text.isEmpty())
                return text;
        } else if (auto *box = qobject_cast<QBoxLayout *>(layout);
                   box && (box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft)) {
            for (int i = index - 1; i >= 0; --i)
                if (QString text = sharedCaption(box->itemAt(i)->widget()); !text.isEmpty())
                    return text;
            if (QString text = sharedCaption(formRowLabel(box)); !text.isEmpty())
                return text;
        }
    }
    if (parent && (parent->isVisible() || !placedByLayout(field))) {
        const QRect f = field->geometry();
        QString left;
        int leftGap = 2 * kLeftReach + 1;
        for (QObject *child : parent->children()) {
            auto *widget = qobject_cast<QWidget *>(child);
            const QString text = widget ? sharedCaption(widget) : QString();
            if (text.isEmpty() || (!parent->isVisible() && placedByLayout(widget)))
                continue;
            const QRect l = widget->geometry();
            const int gap = f.left() - l.right() - 1;
            if (l.top() <= f.center().y() && f.center().y() <= l.bottom() && gap >= -2 && gap < leftGap) {
                left = text;
                leftGap = gap;
            }
        }
        if (!left.isEmpty())
            return left;
    }
    if (auto *group = qobject_cast<QGroupBox *>(parent)) {
        QString title = group->title().trimmed();
        title.remove(QLatin1Char('&'));
        return title;
    }
    return {};
}

} // namespace

void NameFields(QWidget *window)
{
    QSet<const QWidget *> named;
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy())
            named.insert(label->buddy());
    for (QWidget *field : window->findChildren<QWidget *>()) {
        const bool ownName = !field->accessibleName().isEmpty()
            && field->accessibleName() != field->property(kNamedFromCaption).toString();
        if (!isField(field) || isInnerField(field, window) || named.contains(field) || ownName)
            continue;
        QLabel *label = labelInLayout(field);
        if (!label)
            label = labelByPosition(field);
        if (label) {
            label->setBuddy(field);
            named.insert(field);
            if (!field->property(kNamedFromCaption).isNull()) {
                field->setAccessibleName(QString());
                field->setProperty(kNamedFromCaption, QVariant());
            }
        } else if (const QString caption = sharedCaptionOf(field); !caption.isEmpty()) {
            field->setAccessibleName(caption);
            field->setProperty(kNamedFromCaption, caption);
        }
    }
}

} // namespace core
