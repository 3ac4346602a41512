// The rule resolves a path as the kernel does, so that the folders it checks are those every later
// open goes through; and it names every folder on the way that fails, not only the first.

#include "core/database/FolderRule.h"
#include "support/AnotherUser.h"
#include "tests/core/database/RuleFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace core;
using testsupport::kNobody;

class FolderRulePaths : public testsupport::RuleFolders {};

// What the kernel reads at `path`, taken as given.
QByteArray kernelReads(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes(64, '\0');
    const ssize_t got = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    return got < 0 ? QByteArray() : bytes.left(got);
}

// The current folder is the whole process's: put back whatever a case does.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString &folder) { EXPECT_TRUE(QDir::setCurrent(folder)); }
    ~CurrentFolder() { QDir::setCurrent(m_before); }

private:
    const QString m_before = QDir::currentPath();
};

// priv/up/../DB is real/prog/DB's "..", real/prog, then its DB: not priv/DB, which a path cleaned
// before its links are read would name.
TEST_F(FolderRulePaths, DotDotAfterALinkIsTakenWhereTheLinkLeads)
{
    const QString priv = top.filePath(QStringLiteral("priv"));
    const QString real = top.filePath(QStringLiteral("real/prog/DB"));
    ASSERT_TRUE(QDir().mkpath(priv + QStringLiteral("/DB")) && QDir().mkpath(real));
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    ASSERT_NO_FATAL_FAILURE(write(priv + QStringLiteral("/DB/Palvenora.db"), "beside the link"));
    ASSERT_NO_FATAL_FAILURE(write(real + QStringLiteral("/Palvenora.db"), "where the link leads"));
    const QString up = priv + QStringLiteral("/up");
    struct Case {
        const char *what;
        QByteArray linkText;
        bool relativeGiven;
    };
    const Case cases[] = {
        {"a link to an absolute path", QFile::encodeName(real), false},
        {"a relative link", "../real/prog/DB", false},
        {"a relative link, the path given relative to the current folder", "../real/prog/DB", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(up);
        ASSERT_EQ(::symlink(c.linkText.constData(), local(up).constData()), 0);
        const CurrentFolder current(top.path());
        const QString base = c.relativeGiven ? QStringLiteral("priv") : priv;
        const QString given = base + QStringLiteral("/up/../DB/Palvenora.db");
        const FolderRuleResult rule = checkFileFolders(given);
        EXPECT_TRUE(rule.passes()) << rule.technical().toStdString();
        EXPECT_EQ(rule.resolved, real + QStringLiteral("/Palvenora.db"));
        EXPECT_EQ(kernelReads(rule.resolved), kernelReads(given)) << "the file the kernel opens";
        EXPECT_EQ(checkWriteFolder(base + QStringLiteral("/up/..")).resolved,
                  top.filePath(QStringLiteral("real/prog")));
    }
}

// Every failing folder is named, from "/" down, then what the links add; err.log keeps the first
// from the database's own folder upwards.
TEST_F(FolderRulePaths, EveryFailingFolderIsNamedTopFirst)
{
    setMode(parent, 0777);
    setMode(db, 0777);
    const QString me = userLabel(fileAccessUser());
    const FolderFault parentFault{FolderFault::Kind::OthersMayWrite, parent, false, "0777", me, true, {}, {}};
    const FolderFault dbFault{FolderFault::Kind::OthersMayWrite, db, false, "0777", me, true, {}, {}};
    FolderRuleResult rule = checkFileFolders(file);
    EXPECT_EQ(rule.faults, (QList<FolderFault>{parentFault, dbFault}));
    EXPECT_EQ(rule.folder, db);
    EXPECT_EQ(decodeFolderFaults(rule.said()), rule.faults);
    EXPECT_TRUE(rule.technical().contains(QStringLiteral("1 more"))) << rule.technical().toStdString();

    if (::geteuid() != 0)
        return; // another user's link needs root to make
    const QString sticky = top.filePath(QStringLiteral("sticky"));
    ASSERT_TRUE(QDir().mkpath(sticky));
    setMode(sticky, 01777);
    const QString link = sticky + QStringLiteral("/DB");
    testsupport::asAnotherUser([&] { ::symlink(local(db).constData(), local(link).constData()); }).join();
    ASSERT_TRUE(QFileInfo(link).isSymLink());
    const FolderFault linkFault{FolderFault::Kind::AnotherOwner, link, true, "0777", userLabel(kNobody), false, {}, {}};
    rule = checkFileFolders(link + QStringLiteral("/Palvenora.db"));
    EXPECT_EQ(rule.faults, (QList<FolderFault>{parentFault, dbFault, linkFault}));
    EXPECT_EQ(rule.folder, db);
}

} // namespace
