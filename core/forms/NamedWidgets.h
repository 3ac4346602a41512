#pragma once

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace core {

// A widget made with its objectName: the name the language files and the rights know it by.
template <typename T>
T *named(const char *name, QWidget *parent)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A named label, button or check box with its design caption (the language files replace it).
template <typename T> T *captioned(const char *name, const char *caption, QWidget *parent)
{
    auto *widget = named<T>(name, parent);
    widget->setText(QString::fromUtf8(caption));
    return widget;
}

// A named line edit that takes at most maxLength digits and nothing else.
inline QLineEdit *digitsEdit(const char *name, QWidget *parent, int maxLength)
{
    auto *edit = named<QLineEdit>(name, parent);
    edit->setMaxLength(maxLength);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// A named tool-bar button with its design caption (the language files replace it), which Enter
// does not press.
inline QPushButton *barButton(const char *name, const char *caption, QWidget *parent)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

// A dialog's OK (S_OK) and Cancel (S_Exit) buttons with their design captions, at the right of a row.
struct OkCancelRow {
    QHBoxLayout *row;
    QPushButton *ok, *cancel;
};
inline OkCancelRow okCancelRow(QWidget *parent)
{
    const OkCancelRow made{new QHBoxLayout, named<QPushButton>("S_OK", parent), named<QPushButton>("S_Exit", parent)};
    made.ok->setText(QStringLiteral("确定(&O)"));
    made.cancel->setText(QStringLiteral("取消(&C)"));
    made.row->addStretch();
    made.row->addWidget(made.ok);
    made.row->addWidget(made.cancel);
    return made;
}

} // namespace core
