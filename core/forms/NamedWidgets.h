#pragma once

#include <QLineEdit>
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

} // namespace core
