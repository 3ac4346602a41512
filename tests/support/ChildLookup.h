#pragma once

#include <QObject>
#include <gtest/gtest.h>

namespace testsupport {

// A window's part by its objectName (the name language files and rights know it by); a missing
// one fails the test instead of crashing it later.
template <typename T>
T *child(const QObject &root, const char *objectName)
{
    T *found = root.findChild<T *>(QLatin1String(objectName));
    if (!found)
        ADD_FAILURE() << "no child named " << objectName;
    return found;
}

// A part found below the part named `within`, for windows whose pages reuse names.
template <typename T>
T *child(const QObject &root, const char *objectName, const char *within)
{
    const QObject *scope = child<QObject>(root, within);
    return scope ? child<T>(*scope, objectName) : nullptr;
}

} // namespace testsupport
