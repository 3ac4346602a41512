// What a killed restore or backup leaves (its ".part" copies, its temporary folders) is removed by a
// later run once the process that marked it has ended, and nothing else is: a running process's
// copies, another user's, and every other name stay.

#include "core/database/LeftoverFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace core;

// The mark of a process that ran and has ended.
QString endedRunMark()
{
    QProcess ended;
    ended.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    EXPECT_TRUE(ended.waitForStarted());
    QString mark = RunMarkOf(ended.processId());
    ended.kill();
    ended.waitForFinished();
    EXPECT_TRUE(RunMarkOf(ended.processId()).isEmpty());
    return mark;
}

TEST(LeftoverFiles, OnlyThisUsersCopiesOfEndedRunsGo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess running;
    running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(running.waitForStarted());
    const QString childMark = RunMarkOf(running.processId());
    const QString deadMark = endedRunMark();
    ASSERT_FALSE(childMark.isEmpty());
    ASSERT_FALSE(deadMark.isEmpty());
    // This process's id with another start time: a process that had the id before.
    const QString reusedMark =
        QStringLiteral("%1-%2").arg(::getpid()).arg(RunMark().section(QLatin1Char('-'), 1).toULongLong() + 1);

    const QString copy = QStringLiteral(".Palvenora.db.%1.0123456789ab.part");
    const QString restoreFolder = QStringLiteral("palvenora-restore-%1-aB3xYz");
    const QStringList gone{copy.arg(deadMark),
                           copy.arg(deadMark) + QStringLiteral("-journal"),
                           copy.arg(deadMark) + QStringLiteral("-wal"),
                           QStringLiteral(".Palvenora.db.dat.%1.00000000ffff.part").arg(deadMark),
                           copy.arg(reusedMark),
                           restoreFolder.arg(deadMark)};
    const QStringList kept{copy.arg(RunMark()),
                           copy.arg(childMark),
                           restoreFolder.arg(RunMark()),
                           restoreFolder.arg(childMark),
                           QStringLiteral(".Palvenora.db.0123456789ab.part"), // no mark: not known as a run's
                           QStringLiteral("Palvenora.db"),
                           QStringLiteral("palvenora-pg.Ab12Cd"),
                           QStringLiteral("palvenora-xdg.Ab12Cd"),
                           QStringLiteral("palvenora-office.Ab12Cd"),
                           QStringLiteral("palvenora-restore-%1").arg(deadMark)};
    for (const QString &name : gone + kept) {
        const QString path = folder.filePath(name);
        if (name.startsWith(QLatin1String("palvenora-"))) {
            ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    // Another user's copy of an ended run, and a link under a run's name to a folder elsewhere.
    QStringList othersKept;
    const QString others = folder.filePath(copy.arg(deadMark).replace(QLatin1String(".db."), QLatin1String(".other.")));
    if (::geteuid() == 0) {
        QFile file(others);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
        othersKept << others;
    }
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir().mkpath(elsewhere.filePath(QStringLiteral("kept"))));
    const QString link =
        folder.filePath(restoreFolder.arg(deadMark).replace(QLatin1String("aB3xYz"), QLatin1String("LiNk00")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));

    SweepLeftovers({folder.path()});

    for (const QString &name : gone)
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(name))) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(name))) << name.toStdString();
    for (const QString &path : othersKept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("kept"))));
    running.kill();
    running.waitForFinished();
}

// The names the program gives its copies and folders carry the run's mark the sweep reads.
TEST(LeftoverFiles, ThisRunsNamesCarryItsMark)
{
    EXPECT_EQ(RunMark(), RunMarkOf(::getpid()));
    EXPECT_TRUE(RunMark().startsWith(QString::number(::getpid()) + QLatin1Char('-')));
    EXPECT_TRUE(RunTemporaryFolderTemplate().endsWith(QStringLiteral("/palvenora-restore-") + RunMark()
                                                      + QStringLiteral("-XXXXXX")));
}

} // namespace
