/*
 * Computes the least width a combo box or line edit needs to show a given text whole, and keeps a
 * field's minimum width at that value. The text is measured in the field's font, then the widget's
 * style adds the frame, the margins and a combo's arrow around it. keepWideEnoughFor attaches a
 * WidthKeeper to the field. The keeper applies the width at once and again after every font or
 * style change, so the width always matches the field's current font.
 */
#include "core/forms/FieldWidths.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOption>

namespace core {

namespace {

// A line edit's own blank on either side of its text (Qt's QLineEdit keeps two pixels).
constexpr int kLineEditMargin = 2;

// Parented to the field it watches, so it is deleted with the field and needs no other owner.
class WidthKeeper : public QObject {
public:
    WidthKeeper(QWidget *field, QString sample) : QObject(field), m_field(field), m_sample(std::move(sample))
    {
        field->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only these two events change the font metrics or the style sizes that widthShowing
        // reads. The event is then passed on, never swallowed, because the base filter returns
        // false.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply() { m_field->setMinimumWidth(widthShowing(m_field, m_sample)); }

    QWidget *m_field;
    QString m_sample;
};

} // namespace

int widthShowing(const QWidget *field, const QString &text)
{
    const int textWidth = field->fontMetrics().horizontalAdvance(text);
    const int textHeight = field->fontMetrics().height();
    // Widgets that are neither combo box nor line edit fall through to the bare text width, with
    // no frame added.
    if (const auto *combo = qobject_cast<const QComboBox *>(field)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.frame = combo->hasFrame();
        // The label's own blank of a pixel on either side, as the style draws it.
        return combo->style()
            ->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(textWidth + 2, textHeight), combo)
            .width();
    }
    if (const auto *edit = qobject_cast<const QLineEdit *>(field)) {
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
        const QMargins margins = edit->textMargins();
        // For a sample 50 pixels wide and no text margins, the style is asked to wrap 54 pixels of
        // contents.
        const QSize contents(textWidth + 2 * kLineEditMargin + margins.left() + margins.right(), textHeight);
        return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, contents, edit).width();
    }
    return textWidth;
}

void keepWideEnoughFor(QWidget *field, const QString &sample)
{
    // The field deletes the keeper as its parent, so the pointer is not kept here.
    new WidthKeeper(field, sample);
}

} // namespace core
