/*
 * A gtest fixture that makes parent/DB inside a temporary folder of its own, sets that folder,
 * parent and DB to mode 0755, and finds out once whether the file system keeps POSIX access lists
 * by writing one to a throwaway probe folder. Tests built on it check accessListsKept before
 * counting on lists, and use the static helpers to chmod, stat, write lists and name users, each
 * helper failing the test through gtest.
 */
#pragma once

#include "core/database/FolderRule.h"
#include "support/AccessListEdit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

namespace testsupport {

// top/parent/DB/Palvenora.db in a folder of the test's own, every folder private to begin with.
class RuleFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(top.isValid());
        ASSERT_TRUE(QDir().mkpath(db));
        for (const QString &folder : {top.path(), parent, db})
            setMode(folder, 0755);
        const QString probe = top.filePath(QStringLiteral("probe"));
        ASSERT_TRUE(QDir().mkpath(probe));
        // A named-user entry needs an extended list, so Done shows lists are kept; Failed ends the
        // test, and any other result leaves accessListsKept false.
        const AclWrite written = setAccessList(probe, "u::rwx,g::r-x,o::r-x,u:65534:r-x");
        ASSERT_NE(written, AclWrite::Failed);
        accessListsKept = written == AclWrite::Done;
        ASSERT_TRUE(QDir(probe).removeRecursively());
    }

    static QByteArray local(const QString &path) { return QFile::encodeName(path); }
    static void setMode(const QString &path, mode_t mode) { ASSERT_EQ(::chmod(local(path).constData(), mode), 0); }
    static struct stat statOf(const QString &path)
    {
        struct stat info {};
        EXPECT_EQ(::stat(local(path).constData(), &info), 0) << path.toStdString();
        return info;
    }
    static void setList(const QString &path, const QByteArray &text, acl_type_t type = ACL_TYPE_ACCESS)
    {
        ASSERT_EQ(setAccessList(path, text, type), AclWrite::Done) << path.toStdString() << " " << text.constData();
    }
    static QByteArray nameOf(uid_t uid)
    {
        const struct passwd *user = ::getpwuid(uid);
        return user ? QByteArray(user->pw_name) : QByteArray::number(uid);
    }

    QTemporaryDir top;
    bool accessListsKept = false; // the file system of `top` keeps access lists
    // Declared after top, so top already exists when these paths are built from it.
    const QString parent = top.filePath(QStringLiteral("parent"));
    const QString db = parent + QStringLiteral("/DB");
    const QString file = db + QStringLiteral("/Palvenora.db");
};

} // namespace testsupport
