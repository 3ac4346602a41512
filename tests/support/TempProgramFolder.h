#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh copy of the shipped files in a temporary folder, made the program folder for the test's
// lifetime. No test writes into the build's program folder.
class TempProgramFolder {
public:
    // below: a path of folders inside the temporary folder that becomes the program folder
    // ("checkout/build/bin"), made with the test's umask.
    explicit TempProgramFolder(const QString &below = {});
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder &) = delete;
    TempProgramFolder &operator=(const TempProgramFolder &) = delete;

    QString path() const; // with a trailing "/"
    QString file(const QString &relative) const { return path() + relative; }
    // Writes a file below the folder (creating its folders).
    void writeFile(const QString &relative, const QByteArray &content) const;

private:
    QTemporaryDir m_dir;
    QString m_path; // the program folder
    QString m_previousAppPath;
    QString m_previousRegistryRoot;
};

} // namespace testsupport
