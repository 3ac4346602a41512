// Uploading 3,000 people with two 338-byte templates each from a fresh SQLite file to the simulated
// terminal, through the program's own TCP link (TerminalSession) on loopback, as the upload with
// templates does it: 12 people a write request, then each person's templates one request each.
// Twice: with the settings' default pause before every request ([CommSetting] DelayTime, 20 ms),
// which bounds the rate, and with DelayTime 0. Prints people and templates per second, the frames
// sent by command (goal: 250 user writes and 6,000 template writes, nothing else), the share of the
// time spent outside the exchange (reading the database, encoding) and the peak memory (goal:
// under 100 MB).

#include "core/settings/BaseSet.h"
#include "support/SchemaDatabase.h"
#include "support/simterminal/SimHost.h"
#include "terminals/drivers/UserTransfer.h"
#include "terminals/link/TerminalSession.h"
#include "terminals/models/ModelFeatures.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/TemplateLayout.h"
#include "terminals/protocol/UserRecord.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kPeople = 3000;
constexpr int kTemplatesEach = 2;
constexpr int kTemplateBytes = 338;
const QString kModel = QStringLiteral("LJ82");
const QString kFirmware = QStringLiteral("V1.00.00");

// ru_maxrss is the peak so far, so the value never falls. A "before" reading therefore only bounds
// what later runs add.
long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // kilobytes on Linux
}

// Counts the requests by command and times every exchange of the link it wraps.
class CountingExchanger : public terminals::IPacketExchanger {
public:
    explicit CountingExchanger(terminals::IPacketExchanger &inner) : m_inner(inner) {}
    // Forwards each request unchanged. The time measured here is what upload() subtracts from the
    // total to get the share spent outside the exchange.
    bool ExchangePacket(const QByteArray &request, QByteArray &reply) override
    {
        // Requests of five bytes or fewer are timed but not counted.
        if (request.size() > 5)
            ++frames[quint8(request.at(5))]; // start byte, id (4), command
        QElapsedTimer t;
        t.start();
        const bool ok = m_inner.ExchangePacket(request, reply);
        nanoseconds += t.nsecsElapsed();
        return ok;
    }
    std::map<quint8, int> frames;
    qint64 nanoseconds = 0;

private:
    terminals::IPacketExchanger &m_inner;
};

// 3,000 people with a right on terminal 1 and two templates each.
void fillPeople(QSqlDatabase db, QStringList &ids)
{
    db.transaction();
    QSqlQuery person(db), right(db), finger(db);
    person.prepare(QStringLiteral("INSERT INTO Userinfo (Userid, UserCode, Name, Pwd, Cardnum, Deptid, Groupid, UserFlag, "
                                  "MgFlag, admingroupid) VALUES (?, ?, ?, ?, ?, 1, 1, 0, 1, 0)"));
    right.prepare(QStringLiteral("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES (?, 1, 1)"));
    finger.prepare(QStringLiteral("INSERT INTO UserFinger (Userid, Fingerid, FPTemplate) VALUES (?, ?, ?)"));
    for (int i = 1; i <= kPeople; ++i) {
        const QString id = QString::number(i);
        ids << id;
        person.addBindValue(id);
        person.addBindValue(id);
        person.addBindValue(QStringLiteral("Person %1").arg(i));
        person.addBindValue(QString::number(1000 + i % 9000));
        person.addBindValue(QString::number(100000 + i));
        person.exec();
        right.addBindValue(id);
        right.exec();
        for (int n = 1; n <= kTemplatesEach; ++n) {
            finger.addBindValue(id);
            finger.addBindValue(terminals::FingerIdFor(kModel, n));
            finger.addBindValue(QByteArray(kTemplateBytes, char('a' + (i + n) % 26)));
            finger.exec();
        }
    }
    db.commit();
}

struct Outcome {
    double seconds = 0;
    double peopleRate = 0;
    double templateRate = 0;
    double outsideShare = 0;
    std::map<quint8, int> frames;
    int usersOnTerminal = 0;
    int templatesOnTerminal = 0;
};
// Each benchmark writes its own Outcome, which main prints after the run.
Outcome g_delay, g_noDelay;
long g_rssBefore = 0;

void upload(benchmark::State &state, int delayMs, Outcome &outcome)
{
    for (auto _ : state) {
        // Setup is kept out of the library's timing, so only UploadUsers is timed. The separate
        // QElapsedTimer measures the same span for the printed rates.
        state.PauseTiming();
        auto fresh = std::make_unique<testsupport::SchemaDatabase>(testsupport::Backend::Sqlite);
        if (!fresh->ok()) {
            state.SkipWithError("no database");
            return;
        }
        QStringList ids;
        fillPeople(fresh->db(), ids);
        auto sim = std::make_shared<simterminal::SimTerminal>();
        // The simulator gets the same machine number, model and firmware as the TMachineInfo
        // below, so both sides agree on the extra user bytes derived from them.
        sim->withState([](simterminal::SimState &s) {
            s.machineNo = 1;
            s.model = kModel;
            s.setFirmware(kFirmware);
        });
        simterminal::SimHost host;
        simterminal::SimTcpServer *server = host.startTcpServer(sim);
        if (!server) {
            state.SkipWithError("no loopback listener");
            return;
        }
        terminals::TMachineInfo machine;
        machine.MachineNo = 1;
        machine.ClientNumber = 1;
        machine.LinkMode = core::LinkMode::Tcp;
        machine.Address = QStringLiteral("127.0.0.1");
        machine.CommPort = server->port();
        machine.Model = kModel;
        machine.FirmwareVer = kFirmware;
        machine.ExtraUserBytes = terminals::ExtraUserBytesFor(kModel, kFirmware);
        terminals::SessionOptions options;
        core::TBaseSet settings;
        settings.DelayTime = delayMs;
        // DelayTime is the only setting changed from the defaults, and the exchange timings are
        // derived from it.
        options.env.timings = terminals::ExchangeTimings::fromSettings(settings);
        terminals::TerminalSession session(machine, std::move(options));
        if (!session.ConnectMachine()) {
            state.SkipWithError("the session did not connect");
            return;
        }
        // Commands go through the counter, which passes them on to the session.
        CountingExchanger link(session);
        terminals::CommandContext ctx{link, machine, QStringLiteral("1[Bench]")};
        // Taken once, at the first upload after its database fill, so the second run does not
        // reset the baseline.
        if (g_rssBefore == 0)
            g_rssBefore = peakRssKb();
        const terminals::PeopleSelection people{ids, std::nullopt};
        QElapsedTimer total;
        total.start();
        state.ResumeTiming();
        const auto result = terminals::UploadUsers(ctx, fresh->db(), people, true, terminals::TransferTexts::builtIn());
        state.PauseTiming();
        const qint64 totalNs = total.nsecsElapsed();
        if (result != terminals::OperationOutcome::Done)
            state.SkipWithError("the upload failed");
        outcome.seconds = double(totalNs) / 1e9;
        outcome.peopleRate = kPeople / outcome.seconds;
        outcome.templateRate = kPeople * kTemplatesEach / outcome.seconds;
        // For example, 10 s in total with 9.5 s inside exchanges gives an outside share of 0.05.
        outcome.outsideShare = double(totalNs - link.nanoseconds) / double(totalNs);
        outcome.frames = link.frames;
        // The simulator's counts show what actually arrived, printed next to the frame counts.
        sim->withState([&](simterminal::SimState &s) {
            outcome.usersOnTerminal = int(s.users.size());
            outcome.templatesOnTerminal = int(s.templates.size());
        });
        session.DisconnectMachine();
        state.ResumeTiming();
    }
    // kIsRate divides the people uploaded over all iterations by the measured time.
    state.counters["people/s"] = benchmark::Counter(double(state.iterations()) * kPeople, benchmark::Counter::kIsRate);
}

void UploadPeopleWithTemplatesOverTcp(benchmark::State &state) { upload(state, 20, g_delay); }
void UploadPeopleWithTemplatesOverTcpWithoutPause(benchmark::State &state) { upload(state, 0, g_noDelay); }

// The run without a pause is registered first, so it runs first and takes the "before" memory
// reading.
BENCHMARK(UploadPeopleWithTemplatesOverTcpWithoutPause)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(UploadPeopleWithTemplatesOverTcp)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &[name, o] : {std::pair{"TCP, DelayTime 0", g_noDelay}, std::pair{"TCP, DelayTime 20", g_delay}}) {
        std::printf("\n%-17s %7.2f s, %7.0f people/s, %7.0f templates/s, %3.0f %% of the time outside the exchange",
                    name, o.seconds, o.peopleRate, o.templateRate, o.outsideShare * 100);
        int all = 0;
        for (const auto &[command, n] : o.frames)
            all += n;
        // count() is checked first because at() throws on a command that was never sent.
        std::printf("\n%-17s frames sent: %d (user writes 0x%02X: %d, 0x%02X: %d; template writes 0x%02X: %d); "
                    "on the terminal: %d people, %d templates",
                    "", all, terminals::cmd::WriteUsers, o.frames.count(terminals::cmd::WriteUsers) ? o.frames.at(terminals::cmd::WriteUsers) : 0,
                    terminals::cmd::WriteLongUsers,
                    o.frames.count(terminals::cmd::WriteLongUsers) ? o.frames.at(terminals::cmd::WriteLongUsers) : 0,
                    terminals::cmd::WriteTemplate,
                    o.frames.count(terminals::cmd::WriteTemplate) ? o.frames.at(terminals::cmd::WriteTemplate) : 0,
                    o.usersOnTerminal, o.templatesOnTerminal);
    }
    std::printf("\n(goal: 250 user writes and 6,000 template writes, no other frame)");
    // ru_maxrss is in kilobytes, so dividing by 1024 gives MB.
    std::printf("\npeak memory: %.1f MB before the uploads, %.1f MB after (goal: under 100 MB)\n", g_rssBefore / 1024.0,
                peakRssKb() / 1024.0);
    return 0;
}
