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

} // namespace testsupport
