// The database's path is resolved once, as the kernel resolves it, and every open is given what it
// resolved to: "up/.." after a link goes up from where the link leads, a link at the database's
// name that leads nowhere is refused rather than followed to make a new file, and a second
// connection to an open database asks the folder rule again.

#include "core/database/DbConnection.h"
#include "core/settings/ConnectionString.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace core;

DbConnectionInfo sqliteAt(const QString &file)
{
    DbConnectionInfo info;
    info.database = file;
    return info;
}

// The name of person 1 in the database of an open connection; empty when it cannot be read.
QString personOne(const QString &connection)
{
    QSqlQuery q(QSqlDatabase::database(connection, false));
    return q.exec(QStringLiteral("select Name from Userinfo where Userid = '1'")) && q.next() ? q.value(0).toString()
                                                                                              : QString();
}

class DatabasePathTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const QString &name : {kMain, kSibling})
            closeDatabase(name);
    }
    // A new database of ours at `file` whose person 1 is called `name`.
    void makeDatabase(const QString &file, const QString &name)
    {
        const DbOpenResult made = openDatabase(sqliteAt(file), kMain);
        ASSERT_TRUE(made.ok) << made.error.toStdString();
        QSqlQuery q(QSqlDatabase::database(kMain, false));
        ASSERT_TRUE(q.exec(QStringLiteral("insert into Userinfo(Userid, Name) values('1', '%1')").arg(name)))
            << q.lastError().text().toStdString();
        q.finish();
        closeDatabase(kMain);
    }
    QString root() const { return QFileInfo(folder.path()).canonicalFilePath() + QLatin1Char('/'); }

    const QString kMain = QStringLiteral("path-test");
    const QString kSibling = QStringLiteral("path-test-sibling");
    testsupport::TempProgramFolder folder;
};

// priv/up -> real/prog/DB: priv/up/.. is real/prog, so priv/up/../DB/Palvenora.db is the file in
// real/prog/DB; read as text it would be priv/DB/Palvenora.db.
TEST_F(DatabasePathTest, UpAfterALinkOpensTheFileTheKernelOpens)
{
    const QString kernels = root() + QStringLiteral("real/prog/DB/Palvenora.db");
    const QString textual = root() + QStringLiteral("priv/DB/Palvenora.db");
    ASSERT_NO_FATAL_FAILURE(makeDatabase(kernels, QStringLiteral("Kernel")));
    ASSERT_NO_FATAL_FAILURE(makeDatabase(textual, QStringLiteral("Text")));
    ASSERT_TRUE(QFile::link(root() + QStringLiteral("real/prog/DB"), root() + QStringLiteral("priv/up")));

    const DbOpenResult opened =
        openDatabase(sqliteAt(root() + QStringLiteral("priv/up/../DB/Palvenora.db")), kMain, MissingSqliteFile::Refuse);
    ASSERT_TRUE(opened.ok) << opened.error.toStdString();
    EXPECT_EQ(opened.sqliteFile, kernels);
    EXPECT_EQ(personOne(kMain), QStringLiteral("Kernel"));
}

// DB/Palvenora.db -> DB/gone.db, which does not exist: that is no new database to make, whether
// the program may make one or not, and nothing appears where the link points.
TEST_F(DatabasePathTest, ALinkAtTheDatabasesNameThatLeadsNowhereIsRefused)
{
    const QString db = root() + QStringLiteral("DB");
    ASSERT_TRUE(QDir().mkpath(db));
    ASSERT_TRUE(QFile::link(db + QStringLiteral("/gone.db"), db + QStringLiteral("/Palvenora.db")));
    for (const MissingSqliteFile missing : {MissingSqliteFile::Create, MissingSqliteFile::Refuse}) {
        SCOPED_TRACE(missing == MissingSqliteFile::Create ? "may create" : "may not create");
        const DbOpenResult opened = openDatabase(sqliteAt(db + QStringLiteral("/Palvenora.db")), kMain, missing);
        EXPECT_FALSE(opened.ok);
        EXPECT_FALSE(opened.created);
        EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral("/gone.db"))) << "nothing made where the link points";
        EXPECT_TRUE(QFileInfo(db + QStringLiteral("/Palvenora.db")).isSymLink()) << "the link stays";
    }
}

// The record store's connection beside the data module's: the folder rule is asked again when it
// opens, so a folder opened to others since the start refuses it.
TEST_F(DatabasePathTest, ASecondConnectionIsRefusedOnceTheFolderIsOpenToOthers)
{
    const QString db = root() + QStringLiteral("DB");
    ASSERT_NO_FATAL_FAILURE(makeDatabase(db + QStringLiteral("/Palvenora.db"), QStringLiteral("One")));
    ASSERT_TRUE(openDatabase(sqliteAt(db + QStringLiteral("/Palvenora.db")), kMain, MissingSqliteFile::Refuse).ok);

    const DbOpenResult before = openSiblingDatabase(kMain, kSibling);
    ASSERT_TRUE(before.ok) << before.error.toStdString();
    EXPECT_EQ(personOne(kSibling), QStringLiteral("One"));
    closeDatabase(kSibling);

    ASSERT_EQ(::chmod(QFile::encodeName(db).constData(), 0777), 0);
    const DbOpenResult after = openSiblingDatabase(kMain, kSibling);
    ::chmod(QFile::encodeName(db).constData(), 0700);
    EXPECT_FALSE(after.ok);
    EXPECT_EQ(after.failure, ConnectFailure::FolderOpenToOthers) << after.error.toStdString();
    EXPECT_TRUE(after.error.contains(db)) << after.error.toStdString();
    EXPECT_FALSE(QSqlDatabase::contains(kSibling)) << "nothing is left open";
}

} // namespace
