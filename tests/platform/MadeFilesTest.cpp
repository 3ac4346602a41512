// Folders and files the program makes are writable by their owner alone: the umask may be 002, or
// a default access list on the folder may give another user write (the umask then does not apply).

#include "platform/MadeFiles.h"
#include "support/QtPrinters.h"
#include "support/WritableByOthers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MadeFiles : public ::testing::Test {
protected:
    void TearDown() override { ::umask(m_umask); }

    // Folders three deep and a file in the deepest, new and replacing one.
    void makeFoldersAndFile()
    {
        const QSet<QString> before = testsupport::entriesBelow(dir.path());
        const QString deep = dir.filePath(QStringLiteral("a/b/c"));
        ASSERT_TRUE(platform::makeFolders(deep));
        ASSERT_TRUE(platform::makeFolders(deep)) << "a folder already there";
        const QString file = deep + QStringLiteral("/page.html");
        ASSERT_TRUE(platform::saveFile(file, "first"));
        ASSERT_TRUE(platform::saveFile(file, "second"));
        EXPECT_EQ(contents(file), "second");
        EXPECT_EQ(testsupport::madeWritableByOthers(dir.path(), before), QStringList());
        EXPECT_EQ(QDir(deep).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.html")});
    }

    QTemporaryDir dir;
    mode_t m_umask = ::umask(022);
};

TEST_F(MadeFiles, UnderUmask002NothingMadeIsWritableByGroupOrOthers)
{
    ::umask(002);
    makeFoldersAndFile();
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("a"))), 0755u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("a/b/c/page.html"))), 0644u);
}

TEST_F(MadeFiles, UnderADefaultListGivingAnotherUserWriteNothingMadeIsWritableByOthers)
{
    switch (testsupport::giveNobodyDefaultWrite(dir.path())) {
    case testsupport::AclWrite::Done: break;
    case testsupport::AclWrite::NotSupported: GTEST_SKIP() << "the file system keeps no access lists";
    case testsupport::AclWrite::Failed: FAIL() << "cannot set the default access list";
    }
    makeFoldersAndFile();
}

// rw-r--r--, less the umask, less what a replaced file lacked; never write for group or others.
TEST_F(MadeFiles, AFileIs0644LessTheUmaskLessWhatTheReplacedFileLacked)
{
    struct Case {
        mode_t umask;
        mode_t before; // the replaced file's; 0: none there
        mode_t after;
    };
    for (const Case &c : {Case{022, 0600, 0600}, Case{022, 0640, 0640}, Case{022, 0664, 0644}, Case{022, 0666, 0644},
                          Case{022, 0755, 0644}, Case{077, 0, 0600}, Case{077, 0644, 0600}, Case{027, 0, 0640},
                          Case{002, 0666, 0644}}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask << ", replacing " << c.before);
        const QString file = dir.filePath(QStringLiteral("page.html"));
        QFile::remove(file);
        if (c.before) {
            ASSERT_TRUE(platform::saveFile(file, "old"));
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.before), 0);
        }
        ::umask(c.umask);
        ASSERT_TRUE(platform::saveFile(file, "new"));
        ::umask(022);
        EXPECT_EQ(QString::number(modeOf(file), 8), QString::number(c.after, 8));
        EXPECT_EQ(contents(file), "new");
    }
}

TEST_F(MadeFiles, WhatCannotBeMadeFailsNamingThePathAndLeavesNothingBehind)
{
    ASSERT_TRUE(platform::saveFile(dir.filePath(QStringLiteral("plain")), "x"));
    EXPECT_FALSE(platform::makeFolders(dir.filePath(QStringLiteral("plain/below"))));
    EXPECT_FALSE(platform::makeFolders(dir.filePath(QStringLiteral("plain"))));

    const QString nowhere = dir.filePath(QStringLiteral("missing/page.html"));
    QString error;
    EXPECT_FALSE(platform::saveFile(nowhere, "x", &error));
    EXPECT_TRUE(error.contains(nowhere)) << error.toStdString();

    // A folder in the file's place: the written file cannot be renamed over it and goes.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    EXPECT_FALSE(platform::saveFile(dir.filePath(QStringLiteral("taken")), "x", &error));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("plain"), QStringLiteral("taken")}));
}

} // namespace
