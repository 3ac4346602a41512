// The program's start as a user waits for it, offscreen, with the real login dialog answered by a
// script: the time from the start to the login dialog's first exposure, and from the login accepted
// (the dialog hidden after the password check) to the main window's first paint. Goals: 0.5 s and
// 0.3 s, on a new database and on one of 10,000 people with pictures and 1,000,000 punches.
//
// "The start" is the moment before the program is assembled (the data module, the window and every
// subsystem's pages, before the database opens): the process's own start, the dynamic loader and
// QApplication are not included, nor copying the database into the run's program folder. The first
// start in the process also pays for what Qt loads once (fonts, styles, plugins) and is printed on its
// own; the benchmark's figures are the mean of the starts.
//
// The databases are made once, by the program itself, in build/bench/cache (the name carries a hash of
// the creation script; delete the folder to make them again). Run by hand: build/bench/bench_startup.

#include "app/forms/WiredProgram.h"

#include "core/forms/FrmLogin.h"
#include "core/forms/FrmMain.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>

namespace {

constexpr int kBigPeople = 10000;
constexpr int kBigPunches = 1000000;

// Milliseconds since the program's start at the moments the user sees.
struct StartupTimes {
    double loginShown = -1;
    double loginAccepted = -1;
    double mainShown = -1;
    bool complete() const { return loginShown >= 0 && loginAccepted >= 0 && mainShown >= 0; }
};

class StartupWatch : public QObject {
public:
    explicit StartupWatch(const QElapsedTimer &since) : m_since(since) { qApp->installEventFilter(this); }
    ~StartupWatch() override { qApp->removeEventFilter(this); }
    StartupTimes times;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto now = [this] { return double(m_since.nsecsElapsed()) / 1e6; };
        const bool painted = event->type() == QEvent::Paint || event->type() == QEvent::Expose;
        if (auto *login = qobject_cast<core::TFrmLogin *>(watched); login && event->type() == QEvent::Show) {
            m_login = login;
        } else if (m_login && times.loginShown < 0 && painted && (watched == m_login || watched == m_login->windowHandle())) {
            times.loginShown = now();
        } else if (watched == m_login && event->type() == QEvent::Hide && times.loginShown >= 0 && times.loginAccepted < 0) {
            times.loginAccepted = now();
        } else if (times.loginAccepted >= 0 && times.mainShown < 0 && event->type() == QEvent::Paint
                   && qobject_cast<core::TFrmMain *>(watched)) {
            times.mainShown = now();
        }
        return false;
    }

private:
    const QElapsedTimer &m_since;
    QPointer<core::TFrmLogin> m_login;
};

// One start of the whole program on a copy of database; nothing when it did not reach its window.
std::optional<StartupTimes> startOnce(const QString &database)
{
    QElapsedTimer since;
    StartupWatch watch(since);
    apptest::WiredProgram program({.database = database, .assembling = [&since] { since.start(); }});
    if (!program.start())
        return std::nullopt;
    QElapsedTimer waited;
    waited.start();
    while (watch.times.mainShown < 0 && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!watch.times.complete()) {
        std::fprintf(stderr, "incomplete start: login shown %.0f, accepted %.0f, main window %.0f ms\n", watch.times.loginShown,
                     watch.times.loginAccepted, watch.times.mainShown);
        return std::nullopt;
    }
    return watch.times;
}

QString cacheFolder()
{
    QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/cache/");
    QDir().mkpath(folder);
    return folder;
}

QString schemaTag()
{
    QFile script(QStringLiteral(PALVENORA_DIST_DIR "/sql/createdb_sqlite.sql"));
    script.open(QIODevice::ReadOnly);
    return QString::fromLatin1(QCryptographicHash::hash(script.readAll(), QCryptographicHash::Sha1).toHex().left(8));
}

// A passport-sized photo as the personnel page stores it.
QByteArray photoJpeg()
{
    QImage image(150, 210, QImage::Format_RGB32);
    image.fill(QColor(210, 220, 235));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(90, 70, 60));
    p.drawEllipse(QPoint(75, 80), 40, 50);
    p.setBrush(QColor(40, 60, 120));
    p.drawRoundedRect(20, 140, 110, 90, 30, 30);
    p.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return jpeg;
}

// The company's people (a picture each, ten departments) and their punches over the last year, in
// bulk statements on the program's database file.
bool fillCompany(const QString &file, int people, int punches)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-startup-fill"));
        db.setDatabaseName(file);
        ok = db.open();
        QSqlQuery q(db);
        const auto run = [&q](const QString &sql) {
            if (q.exec(sql))
                return true;
            std::fprintf(stderr, "fill: %s\n", qPrintable(q.lastError().text()));
            return false;
        };
        ok = ok && run(QStringLiteral("BEGIN"))
            && run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 11) "
                                  "INSERT INTO Dept (Deptid, DeptName, SupDeptid) SELECT i, 'Department ' || i, 1 FROM n"));
        ok = ok
            && run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                  "INSERT INTO Userinfo (Userid, Name, Deptid) SELECT CAST(i AS TEXT), 'Person ' || i, 2 + i % 10 FROM n")
                       .arg(people));
        if (ok) {
            q.prepare(QStringLiteral("UPDATE Userinfo SET Picture = ?"));
            q.addBindValue(photoJpeg());
            ok = q.exec();
        }
        ok = ok
            && run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                                  "INSERT INTO Checkinout (Userid, Checktime, Sensorid) SELECT CAST(1 + i % %2 AS TEXT), "
                                  "datetime('now', '-365 days', '+' || (i / %2 * (31536000 / (%1 / %2))) || ' seconds'), 1 FROM n")
                       .arg(punches)
                       .arg(people))
            && run(QStringLiteral("COMMIT"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-startup-fill"));
    return ok;
}

// The program's own new database, with the company added when people > 0; made once into the cache.
QString cachedDatabase(int people, int punches)
{
    QString file = cacheFolder() + QStringLiteral("startup-%1-people-%2.db").arg(people).arg(schemaTag());
    if (QFile::exists(file))
        return file;
    std::fprintf(stderr, "making %s once ...\n", qPrintable(file));
    apptest::WiredProgram program;
    if (!program.start())
        return {};
    const QString made = program.folder().file(QStringLiteral("DB/Palvenora.db"));
    if (people > 0 && !fillCompany(made, people, punches))
        return {};
    // A consistent copy of the file while the program still holds it.
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-startup-copy"));
        db.setDatabaseName(made);
        const bool open = db.open();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("VACUUM INTO ?"));
        q.addBindValue(partial);
        if (!open || !q.exec()) {
            std::fprintf(stderr, "copy: %s\n", qPrintable(q.lastError().text()));
            return {};
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-startup-copy"));
    return QFile::rename(partial, file) ? file : QString();
}

std::optional<StartupTimes> g_firstStart;

void BM_Startup(benchmark::State &state)
{
    const int people = int(state.range(0));
    const QString database = cachedDatabase(people, people > 0 ? kBigPunches : 0);
    if (database.isEmpty()) {
        state.SkipWithError("the database could not be made");
        return;
    }
    double loginShown = 0, mainAfterLogin = 0;
    for (auto _ : state) {
        const auto times = startOnce(database);
        if (!times) {
            state.SkipWithError("the program did not reach its main window");
            return;
        }
        if (!g_firstStart)
            g_firstStart = times;
        loginShown += times->loginShown;
        mainAfterLogin += times->mainShown - times->loginAccepted;
        state.SetIterationTime((times->loginShown + times->mainShown - times->loginAccepted) / 1000);
    }
    state.counters["login_shown_ms"] = benchmark::Counter(loginShown, benchmark::Counter::kAvgIterations);
    state.counters["main_after_login_ms"] = benchmark::Counter(mainAfterLogin, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Startup)->ArgName("people")->Arg(0)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Startup)->ArgName("people")->Arg(kBigPeople)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("load average before: %s\n", loadAverage().constData());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_firstStart)
        std::printf("first start in the process: login shown %.0f ms, main window %.0f ms after the login\n",
                    g_firstStart->loginShown, g_firstStart->mainShown - g_firstStart->loginAccepted);
    std::printf("load average after: %s\n", loadAverage().constData());
    std::printf("goals: login shown under 500 ms, main window under 300 ms after the login\n");
    return 0;
}
