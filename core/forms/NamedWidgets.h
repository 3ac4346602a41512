#pragma once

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

} // namespace core
