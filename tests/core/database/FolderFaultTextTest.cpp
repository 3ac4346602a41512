// What the operator reads about folders that fail the folder rule: every failing folder, in the
// order the rule gives (from "/" down), each with its mode, owner, what is wrong and the mend; the
// mend is the operator's own to run on a folder of theirs and is asked of the owner otherwise; a link
// is called a link; a long list is cut after five. The database's cause puts one lead sentence
// before them and the way out that fits them all after them, once.

#include "core/database/ConnectFailure.h"
#include "core/database/FolderRule.h"
#include "core/database/FolderRuleText.h"
#include "core/language/LanguageTexts.h"
#include "support/AnotherUser.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace core;
using Kind = FolderFault::Kind;

// Builds an OthersMayWrite fault with mode fixed at "0777". ownersOwn picks between "run chmod
// ..." and "ask <owner> to run ...". A non-empty writer such as "u:alice" turns the line into the
// access-list form, with a setfacl -x mend for that entry.
FolderFault openFolder(const QString &path, const QString &owner, bool ownersOwn, const QString &writer = {})
{
    FolderFault f;
    f.kind = Kind::OthersMayWrite;
    f.path = path;
    f.mode = QStringLiteral("0777");
    f.owner = owner;
    f.ownersOwn = ownersOwn;
    f.writer = writer;
    return f;
}

class FolderFaultText : public ::testing::Test {
protected:
    // Puts back the language read when the fixture was built, because the tests switch to Chinese
    // or English and the setting would otherwise carry into later tests.
    void TearDown() override { setCurrentLanguage(m_language); }

    // Read at construction, before any test body calls setCurrentLanguage, so it holds the
    // language the run started with.
    const QString m_language = currentLanguage();
    // Kept for the whole test, since switching to a language needs its files present while the
    // text is made.
    const testsupport::TempProgramFolder program; // the language files
};

// An empty lines list marks a case checked only by its line count and last line, in the language's
// own words.
struct LinesCase {
    const char *what;
    const char *language;
    QList<FolderFault> faults;
    QStringList lines;
};

TEST_F(FolderFaultText, EveryFolderIsALineWithItsMendInTheOrderGiven)
{
    // The owner labels are given preformatted as "name (uid)". The expected lines print them
    // whole, but "ask" uses only the name, as in "ask root".
    const QString me = QStringLiteral("clerk (1000)");
    const QString root = QStringLiteral("root (0)");
    // A link owned by another user. The expected line calls it "the link" and offers no mend.
    FolderFault link;
    link.kind = Kind::AnotherOwner;
    link.path = QStringLiteral("/srv/att/DB");
    link.isLink = true;
    link.mode = QStringLiteral("0777");
    link.owner = QStringLiteral("bob (1001)");
    // Only path and error are set. Its line is the error after a colon, with no mode, owner or
    // mend.
    FolderFault unreadable;
    unreadable.kind = Kind::Unreadable;
    unreadable.path = QStringLiteral("/srv/locked");
    unreadable.error = QStringLiteral("Permission denied");
    // Six faults, one past the cut of five, so the list ends with "... and 1 more."
    QList<FolderFault> six;
    for (int i = 1; i <= 6; ++i)
        six << openFolder(QStringLiteral("/d%1").arg(i), me, true);

    // Each case's faults are in the order the rule would give them, and the lines must keep that
    // order.
    const LinesCase cases[] = {
        {"two folders: the top one first, root's asked of root",
         "English",
         {openFolder(QStringLiteral("/home/clerk"), me, true),
          openFolder(QStringLiteral("/home/clerk/shared"), root, false)},
         {QStringLiteral("Other users may write in the folder /home/clerk (mode 0777, owner clerk (1000)): run chmod "
                         "go-w -- /home/clerk."),
          QStringLiteral("Other users may write in the folder /home/clerk/shared (mode 0777, owner root (0)): ask root "
                         "to run chmod go-w -- /home/clerk/shared.")}},
        {"an access-list user on another's folder, a group on the user's own",
         "English",
         {openFolder(QStringLiteral("/srv"), QStringLiteral("bob (1001)"), false, QStringLiteral("u:alice")),
          openFolder(QStringLiteral("/srv/att"), me, true, QStringLiteral("g:staff"))},
         {QStringLiteral(
              "The access list of the folder /srv (mode 0777, owner bob (1001)) lets the user alice write "
              "in it: ask bob to run chmod go-w -- /srv (it lowers the list's mask), or setfacl -x u:alice -- /srv."),
          QStringLiteral("The access list of the folder /srv/att (mode 0777, owner clerk (1000)) lets the group staff "
                         "write in it: run chmod go-w -- /srv/att (it lowers the list's mask), or setfacl -x g:staff "
                         "-- /srv/att.")}},
        {"a link of another user's, and a folder that cannot be looked at",
         "English",
         {link, unreadable},
         {QStringLiteral("Another user owns the link /srv/att/DB (mode 0777, owner bob (1001))."),
          QStringLiteral("Cannot look at the folder /srv/locked: Permission denied")}},
        {"an owner the system has no name for is asked by number",
         "English",
         {openFolder(QStringLiteral("/x"), QStringLiteral("4321"), false)},
         {QStringLiteral("Other users may write in the folder /x (mode 0777, owner 4321): ask 4321 to run chmod go-w "
                         "-- /x.")}},
        {"six: the first five and how many more",
         "English",
         six,
         {QStringLiteral(
              "Other users may write in the folder /d1 (mode 0777, owner clerk (1000)): run chmod go-w -- /d1."),
          QStringLiteral(
              "Other users may write in the folder /d2 (mode 0777, owner clerk (1000)): run chmod go-w -- /d2."),
          QStringLiteral(
              "Other users may write in the folder /d3 (mode 0777, owner clerk (1000)): run chmod go-w -- /d3."),
          QStringLiteral(
              "Other users may write in the folder /d4 (mode 0777, owner clerk (1000)): run chmod go-w -- /d4."),
          QStringLiteral(
              "Other users may write in the folder /d5 (mode 0777, owner clerk (1000)): run chmod go-w -- /d5."),
          QStringLiteral("... and 1 more.")}},
        {"in Chinese: root's asked of root, an access-list user, a link",
         "Chinese",
         {openFolder(QStringLiteral("/srv"), root, false),
          openFolder(QStringLiteral("/srv/att"), me, true, QStringLiteral("u:alice")), link},
         {QStringLiteral(
              "其他用户可以写入文件夹 /srv（权限 0777，所有者 root (0)）：请让 root 运行 chmod go-w -- /srv。"),
          QStringLiteral("文件夹 /srv/att（权限 0777，所有者 clerk (1000)）的访问控制列表允许用户 alice 写入：请运行 "
                         "chmod go-w -- /srv/att（它会降低列表的掩码），或运行 setfacl -x u:alice -- /srv/att。"),
          QStringLiteral("链接 /srv/att/DB（权限 0777，所有者 bob (1001)）属于另一个用户。")}},
        {"in Chinese: six", "Chinese", six, {}},
    };
    for (const LinesCase &c : cases) {
        SCOPED_TRACE(c.what);
        setCurrentLanguage(QLatin1String(c.language));
        // Each fault is one line, so splitting on newlines gives one entry per folder plus any
        // count line.
        const QStringList lines = folderFaultLines(c.faults).split(QLatin1Char('\n'));
        // Six faults give five folder lines and the count line: 5 + 1 = 6.
        if (c.lines.isEmpty()) { // only the count in the language's words
            ASSERT_EQ(lines.size(), 6);
            EXPECT_EQ(lines.last(), QStringLiteral("另有 1 个。"));
            continue;
        }
        EXPECT_EQ(lines, c.lines);
    }
}

// The lead says why, every folder follows, and "move it to folders of your own" comes once.
TEST_F(FolderFaultText, TheDatabasesCauseLeadsOnceAndOffersAFolderOfOnesOwnOnce)
{
    // /a is root's and is asked of root; /a/DB is the clerk's own, so its mend is run directly.
    const QList<FolderFault> faults{openFolder(QStringLiteral("/a"), QStringLiteral("root (0)"), false),
                                    openFolder(QStringLiteral("/a/DB"), QStringLiteral("clerk (1000)"), true)};
    struct Case {
        const char *language;
        const char *lead;
        const char *last;
    };
    const Case cases[] = {
        {"English",
         "Cause: other users could put a file beside the database that would be read as part of it, so the database "
         "was not opened.",
         "Or else move the database (and the program folder, where the database lies below it) to folders of your "
         "own."},
        {"Chinese", "原因：其他用户可以在数据库旁放入会被当作数据库一部分读取的文件，因此数据库未被打开。",
         "或者将数据库（以及数据库所在的程序文件夹）移到只属于您自己的文件夹中。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        setCurrentLanguage(QLatin1String(c.language));
        // Both database causes must share one lead and one closing sentence, with the same folder
        // lines between them.
        for (const ConnectFailure failure : {ConnectFailure::FolderOpenToOthers, ConnectFailure::FolderOfAnotherUser}) {
            // The faults reach connectFailureText only in encoded form. The middle must still
            // equal folderFaultLines(faults), so the encoding has to carry every field those lines
            // show.
            const QStringList lines = connectFailureText(failure, encodeFolderFaults(faults)).split(QLatin1Char('\n'));
            EXPECT_EQ(lines,
                      QStringList{QString::fromUtf8(c.lead)} + folderFaultLines(faults).split(QLatin1Char('\n'))
                          + QStringList{QString::fromUtf8(c.last)});
        }
    }
}

// Through the rule itself. A folder of root's that everybody may write, above the database's folder:
// the mend is asked of root by a user who is not root, and is root's own to run.
class FolderFaultTextOnDisk : public FolderFaultText {
protected:
    // English is set so the checks can match English phrases. The inherited TearDown puts the
    // language back.
    void SetUp() override
    {
        setCurrentLanguage(QStringLiteral("English"));
        ASSERT_TRUE(top.isValid());
        // QTemporaryDir makes its folder private. Left so, the other user in the root test could
        // not reach the folders below it, and top itself must not fail the rule either.
        ASSERT_EQ(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0); // the way to it is open
        ASSERT_TRUE(QDir().mkpath(db));
    }
    // An ASSERT here leaves only this helper on failure, and the test then goes on.
    static void setMode(const QString &path, mode_t mode)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }

    // Declared before open, db and file, since members start in declaration order and open is
    // built from top.filePath.
    QTemporaryDir top;
    const QString open = top.filePath(QStringLiteral("open"));
    const QString db = open + QStringLiteral("/DB");
    const QString file = db + QStringLiteral("/Palvenora.db");
};

TEST_F(FolderFaultTextOnDisk, RootsOpenFolderIsAskedOfRootByAnotherUserAndRunByRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to check the folders as another user";
    // The folder is made by the running user, root in the first test, and everybody may write it.
    setMode(open, 0777);
    // The database's folder goes to nobody, so the check run as nobody concerns that user's own
    // folder below root's open one.
    ASSERT_EQ(::chown(QFile::encodeName(db).constData(), testsupport::kNobody, testsupport::kNobody), 0);
    FolderRuleResult asNobody;
    // join waits for the other user's run to finish, so asNobody is filled before it is read.
    testsupport::asAnotherUser([&] { asNobody = checkFileFolders(file); }).join();
    const QString mend = QStringLiteral("chmod go-w -- ") + open;
    const QString nobodysText = folderFaultLines(asNobody.faults);
    // nobody does not own open, so the mend is asked of its owner, root.
    EXPECT_TRUE(nobodysText.contains(QStringLiteral("ask root to run ") + mend)) << nobodysText.toStdString();

    // With db back to root, root runs the check itself, and open is now its own folder.
    ASSERT_EQ(::chown(QFile::encodeName(db).constData(), 0, 0), 0);
    const QString rootsText = folderFaultLines(checkFileFolders(file).faults);
    EXPECT_TRUE(rootsText.contains(QStringLiteral(": run ") + mend)) << rootsText.toStdString();
    // No line at all may ask anyone, not only the line for open.
    EXPECT_FALSE(rootsText.contains(QStringLiteral("ask "))) << rootsText.toStdString();
}

TEST_F(FolderFaultTextOnDisk, TwoOpenFoldersAreBothNamedTheTopOneFirst)
{
    // No root is needed here: the running user owns both folders and makes both world-writable.
    setMode(open, 0777);
    setMode(db, 0777);
    const QStringList lines = folderFaultLines(checkFileFolders(file).faults).split(QLatin1Char('\n'));
    // Exactly two lines are expected, because top stays at 0755 and passes.
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    // The order from "/" down puts open, the upper folder, first and db second.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("the folder %1 (").arg(open))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("the folder %1 (").arg(db))) << lines[1].toStdString();
}

} // namespace
