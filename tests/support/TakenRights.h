#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <utility>
#include <vector>

namespace testsupport {

// Takes rights away from files and folders for a test's time and gives them back when it ends, pass
// or fail, the last taken first. A folder left read-only can be emptied by root alone: an ordinary
// user's test run would leave its temporary folder behind. A path that the code under test removed
// or renamed meanwhile is let be.
class TakenRights {
public:
    TakenRights() = default;
    ~TakenRights()
    {
        for (auto it = m_before.rbegin(); it != m_before.rend(); ++it)
            ::chmod(QFile::encodeName(it->first).constData(), it->second);
    }
    TakenRights(const TakenRights &) = delete;
    TakenRights &operator=(const TakenRights &) = delete;

    // Gives `path` the mode `mode`; false when it could not.
    bool take(const QString &path, QFileDevice::Permissions mode)
    {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !QFile::setPermissions(path, mode))
            return false;
        m_before.emplace_back(path, info.st_mode & 07777);
        return true;
    }

private:
    std::vector<std::pair<QString, mode_t>> m_before;
};

} // namespace testsupport
