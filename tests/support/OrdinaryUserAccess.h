#pragma once

#include <QString>

namespace testsupport {

// File modes bite root only as far as it chooses: while this lives, a test that runs as root has the
// calling thread's file access checked as the user "nobody" (the folder is handed to that user for
// the time), so that a read-only file or folder is read-only to the program as to an ordinary user.
// Nothing changes for a test that does not run as root.
class OrdinaryUserAccess {
public:
    explicit OrdinaryUserAccess(const QString &folder);
    ~OrdinaryUserAccess();
    OrdinaryUserAccess(const OrdinaryUserAccess &) = delete;
    OrdinaryUserAccess &operator=(const OrdinaryUserAccess &) = delete;

private:
    QString m_folder;
};

} // namespace testsupport
