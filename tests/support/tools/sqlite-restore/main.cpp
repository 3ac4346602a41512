// sqlite-restore: the program's own restore (RestoreDatabase) of a SQLite backup into a database,
// with the program folder given, its progress printed a line each ("step <text>", "line <text>",
// "box <text>") and its outcome as the exit code (0: restored).
//
//   sqlite-restore PROGRAM_FOLDER DATABASE BACKUP

#include "core/database/RestoreDatabase.h"
#include "core/dialogs/OperatorUi.h"
#include "core/jobs/JobRunner.h"
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <cstdio>
#include <optional>

namespace {

void say(const char *kind, const QString &text)
{
    std::printf("%s %s\n", kind, qPrintable(text));
    std::fflush(stdout);
}

// The progress window and boxes as lines on stdout.
class PrintedUi : public core::OperatorUi {
public:
    void infoBox(const QString &, const QString &message, int) override { say("box", message); }
    core::SureAnswer sureBox(const core::SureRequest &) override { return {}; }
    void progressBegin(int) override {}
    void progressCaption(const QString &) override {}
    void progressStep(const QString &text) override { say("step", text); }
    void progressLine(const QString &line) override { say("line", line); }
    void progressPosition(int) override {}
    void progressRange(int) override {}
    void progressEnd() override {}
    void pumpEvents() override { QCoreApplication::processEvents(); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: sqlite-restore PROGRAM_FOLDER DATABASE BACKUP\n");
        return 2;
    }
    platform::setAppPath(args[1]);
    PrintedUi ui;
    core::setOperatorUi(&ui);
    core::DbConnectionInfo database;
    database.database = args[2];
    core::RestoreEnvironment env;
    env.chooseFile = [backup = args[3]](const QString &) { return backup; };
    env.releaseDatabase = [] {};
    env.reopenDatabase = [] {};
    env.title = QStringLiteral("restore");
    std::optional<core::RestoreOutcome> outcome;
    QEventLoop loop;
    {
        core::JobRunner runner(QStringLiteral("restore"));
        core::RestoreDatabase(runner, database, env, [&](core::RestoreOutcome done) {
            outcome = done;
            loop.quit();
        });
        if (!outcome)
            loop.exec();
    }
    core::setOperatorUi(nullptr);
    return *outcome == core::RestoreOutcome::Restored ? 0 : 1;
}
