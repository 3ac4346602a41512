// Starts the whole program, as main.cpp wires it, in the program folder given, offscreen, with the
// operator scripted:
//   program-folder first-run FOLDER   the setup wizard (the company, the database step's own
//                                      choice, Next to the end), the administrator's login, then the
//                                      people 101 Amy and 102 Bob added; prints them
//   program-folder people FOLDER      the administrator's login; prints the people the program's
//                                      database holds, one "Userid Name" a line
// Every message box the program shows goes to stderr. Exit code 0 when the program reached its
// window on a database; 1 when it did not (a message box says why); 3 when it hung.

#include "app/ProgramAssembly.h"
#include "core/database/DataModule.h"
#include "core/forms/FrmLogin.h"
#include "core/forms/FrmMain.h"
#include "core/operators/InitialPassword.h"
#include "core/startup/AppState.h"
#include "personnel/forms/wizard/FrmGuid.h"
#include "personnel/people/PersonStore.h"
#include "platform/AppPaths.h"
#include "support/ChildLookup.h"
#include "support/ScriptedOperatorUi.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using testsupport::child;

// Runs handle on the first visible, enabled top-level window of type T (a modal window runs it
// inside its own loop).
template <typename T> void whenShown(std::function<void(T *)> handle)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handle] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<T *>(w); window && window->isVisible() && window->isEnabled()) {
                timer->stop();
                timer->deleteLater();
                handle(window);
                return;
            }
        }
    });
    timer->start();
}

// The first-run wizard: the company's required fields, then Next on every step with what each
// step offers at first (the database step: the program's own SQLite file).
void runWizard(personnel::TFrmGuid *wizard)
{
    // The step bar moves to the first step on its timer once the wizard shows.
    if (!QTest::qWaitFor([wizard] { return wizard->currentStep() >= 1; }, 10000))
        std::fprintf(stderr, "the wizard did not reach its first step\n");
    wizard->setAnimated(false);
    child<QLineEdit>(*wizard, "edt3", "FrmGSset")->setText(QStringLiteral("Acme"));
    child<QLineEdit>(*wizard, "edt6", "FrmGSset")->setText(QStringLiteral("a@acme.example"));
    child<QLineEdit>(*wizard, "edt1", "FrmGSset")->setText(QStringLiteral("Ann"));
    child<QLineEdit>(*wizard, "edt9", "FrmGSset")->setText(QStringLiteral("Utopia"));
    child<QPlainTextEdit>(*wizard, "mmo1", "FrmGSset")->setPlainText(QStringLiteral("1 Road"));
    while (wizard->isVisible()) {
        const int step = wizard->currentStep();
        wizard->btn1Click();
        if (wizard->isVisible() && wizard->currentStep() == step) {
            std::fprintf(stderr, "the wizard stays on step %d\n", step);
            wizard->close();
        }
    }
}

// The administrator with the initial password, typed into the login window.
void logIn(core::TFrmMain &window)
{
    const QString password = core::InitialOperatorPassword(window.attIni());
    whenShown<core::TFrmLogin>([password](core::TFrmLogin *login) {
        login->U_Name->setText(QStringLiteral("admin"));
        QTest::keyClick(login->U_Name, Qt::Key_Return);
        login->U_Pass->setText(password);
        QTest::keyClick(login->U_Pass, Qt::Key_Return);
    });
}

bool addPeople()
{
    personnel::PersonStore store(core::DM->ADOConnection1());
    for (const auto &[id, name] : {std::pair{"101", "Amy"}, std::pair{"102", "Bob"}}) {
        personnel::Person p;
        p.Userid = QLatin1String(id);
        p.Name = QLatin1String(name);
        p.Deptid = 1;
        const personnel::StoreResult r = store.insert(p);
        if (!r.ok) {
            std::fprintf(stderr, "cannot add %s: %s\n", id, qPrintable(r.error));
            return false;
        }
    }
    return true;
}

void printPeople()
{
    QSqlQuery q(core::DM->ADOConnection1());
    if (!q.exec(QStringLiteral("SELECT Userid, Name FROM Userinfo ORDER BY Userid")))
        return;
    while (q.next())
        std::printf("%s %s\n", qPrintable(q.value(0).toString()), qPrintable(q.value(1).toString()));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QApplication::arguments();
    const QString mode = args.value(1);
    if (args.size() != 3 || (mode != QLatin1String("first-run") && mode != QLatin1String("people"))) {
        std::fprintf(stderr, "usage: program-folder first-run|people FOLDER\n");
        return 2;
    }
    platform::setAppPath(args[2]); // as if the program had been started from that folder
    QTimer::singleShot(60000, [] {
        std::fprintf(stderr, "the program did not reach its window within a minute\n");
        std::_Exit(3);
    });

    testsupport::ScriptedOperatorUi ui;
    int code = 1;
    {
        app::ProgramAssembly program(app::ProgramSeams{.faceServer = nullptr, .drives = nullptr, .operatorUi = &ui});
        if (mode == QLatin1String("first-run"))
            whenShown<personnel::TFrmGuid>(runWizard);
        logIn(program.window());
        const std::optional<int> ended = program.start();
        for (const QString &message : ui.infoMessages())
            std::fprintf(stderr, "message: %s\n", qPrintable(message));
        if (!ended && core::MainState.DBConnected && (mode == QLatin1String("people") || addPeople())) {
            printPeople();
            code = 0;
        }
    }
    return code;
}
