#pragma once

// A second process that holds a file open for reading and writing, as another user's process that
// opened it while it was open to others: what it writes later goes through that old descriptor.

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace testsupport {

class HeldOpen {
public:
    // Opens `path` (without truncating it) in a child sh, which then waits for what to write.
    explicit HeldOpen(const QString &path)
    {
        m_sh.start(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"), QStringLiteral("exec 3<>\"$1\" || exit 1; echo held; cat >&3"),
                    QStringLiteral("sh"), path});
        m_held = m_sh.waitForReadyRead(10000) && m_sh.readAllStandardOutput().startsWith("held");
    }
    ~HeldOpen()
    {
        if (m_sh.state() != QProcess::NotRunning) {
            m_sh.kill();
            m_sh.waitForFinished(10000);
        }
    }
    HeldOpen(const HeldOpen &) = delete;
    HeldOpen &operator=(const HeldOpen &) = delete;

    bool held() const { return m_held; }

    // Writes `bytes` through the descriptor, at the file's start, and ends the child.
    bool write(const QByteArray &bytes)
    {
        m_sh.write(bytes);
        m_sh.closeWriteChannel();
        return m_sh.waitForFinished(10000) && m_sh.exitStatus() == QProcess::NormalExit && m_sh.exitCode() == 0;
    }

private:
    QProcess m_sh;
    bool m_held = false;
};

} // namespace testsupport
