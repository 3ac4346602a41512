#pragma once

// What the command tests share: a report that records progress lines, and the ways to reach a
// simulated terminal. Download suites are parameterised by the way, so that a link (TCP, serial)
// joins them as one more entry of exchangerKinds().

#include "link/LinkTestSupport.h"
#include "support/SchemaDatabase.h"
#include "support/simterminal/SimDirectExchanger.h"
#include "support/simterminal/SimHost.h"
#include "terminals/commands/CommandContext.h"
#include "terminals/link/TerminalSession.h"

#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace commandtest {

class RecordingReport : public terminals::ICommandReport {
public:
    void line(const QString &memoLine) override { lines << memoLine; }
    void gaugeStart(int maximum) override { gaugeMax = maximum; gauge = 0; }
    void gaugeAdvance(int steps) override { gauge += steps; }
    bool stopRequested() override { return stopAfterBatches >= 0 && ++batchesAsked > stopAfterBatches; }

    bool hasLineEndingWith(const QString &text) const
    {
        for (const QString &l : lines)
            if (l.endsWith(text))
                return true;
        return false;
    }

    QStringList lines;
    int gaugeMax = -1;
    int gauge = 0;
    int stopAfterBatches = -1; // >= 0: Stop is seen after that many batches
    int batchesAsked = 0;
};

// A database test of commands against a simulated "LJ82" terminal (machine number 3, registered as
// terminal kClient) reached in-process, on the parameter's database.
class SimTerminalDbTest : public ::testing::TestWithParam<testsupport::Backend> {
public:
    static constexpr int kClient = 3;

    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        database = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(database->ok()) << database->error().toStdString();
        sim->withState([](simterminal::SimState &s) {
            s.machineNo = 3;
            s.model = QStringLiteral("LJ82");
        });
        link = std::make_unique<simterminal::SimDirectExchanger>(sim);
        machine.ClientNumber = kClient;
        machine.MachineNo = 3;
        machine.Model = QStringLiteral("LJ82");
        machine.FirmwareVer = QStringLiteral("V1.00.00");
        ctx = std::make_unique<terminals::CommandContext>(
            terminals::CommandContext{*link, machine, QStringLiteral("3[Gate]"), &report});
    }

    // Runs a statement with its values bound in order.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(database->db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString();
    }

    std::unique_ptr<testsupport::SchemaDatabase> database;
    std::shared_ptr<simterminal::SimTerminal> sim = std::make_shared<simterminal::SimTerminal>();
    std::unique_ptr<terminals::IPacketExchanger> link;
    terminals::TMachineInfo machine;
    RecordingReport report;
    std::unique_ptr<terminals::CommandContext> ctx;
};

// The program's own link to a simulated terminal: the terminal runs on the simulator's thread (TCP
// server or serial line), the test thread drives a connected TerminalSession with short timings.
class SimLinkExchanger : public terminals::IPacketExchanger {
public:
    enum class Way { Tcp, Serial };
    static constexpr int kComNumber = 3;

    SimLinkExchanger(const std::shared_ptr<simterminal::SimTerminal> &terminal, Way way)
    {
        terminals::SessionOptions options = linktest::fastOptions();
        m_machine.MachineNo = terminal->machineNo();
        if (way == Way::Tcp) {
            simterminal::SimTcpServer *server = m_host.startTcpServer(terminal);
            if (!server) {
                ADD_FAILURE() << "the simulated terminal cannot listen on 127.0.0.1";
                return;
            }
            m_machine.LinkMode = core::LinkMode::Tcp;
            m_machine.Address = QStringLiteral("127.0.0.1");
            m_machine.CommPort = server->port();
        } else {
            simterminal::SimSerialBus *bus = m_host.startSerialBus({terminal});
            if (!bus) {
                ADD_FAILURE() << "no pseudo-terminal for the simulated serial line";
                return;
            }
            options.comPorts.insert(kComNumber, bus->devicePath());
            m_machine.LinkMode = core::LinkMode::Serial;
            m_machine.Address = QString::number(kComNumber);
        }
        m_session = std::make_unique<terminals::TerminalSession>(m_machine, std::move(options));
        if (!m_session->ConnectMachine())
            ADD_FAILURE() << "the session did not connect to the simulated terminal";
    }
    ~SimLinkExchanger() override
    {
        if (m_session)
            m_session->DisconnectMachine();
        m_session.reset(); // before the host ends its transports
    }

    bool ExchangePacket(const QByteArray &request, QByteArray &reply) override
    {
        return m_session && m_session->ExchangePacket(request, reply);
    }

private:
    simterminal::SimHost m_host;
    terminals::TMachineInfo m_machine;
    std::unique_ptr<terminals::TerminalSession> m_session;
};

// A way to reach a simulated terminal with the program's exchange interface. attempts: how often a
// request that gets no reply at all is sent (the links' retries; the in-process way makes one).
struct ExchangerKind {
    std::string name;
    std::function<std::unique_ptr<terminals::IPacketExchanger>(std::shared_ptr<simterminal::SimTerminal>)> make;
    int attempts = 1;
};

inline void PrintTo(const ExchangerKind &kind, std::ostream *os) { *os << kind.name; }

inline std::vector<ExchangerKind> exchangerKinds()
{
    using simterminal::SimTerminal;
    return {
        {"Direct",
         [](std::shared_ptr<SimTerminal> t) -> std::unique_ptr<terminals::IPacketExchanger> {
             return std::make_unique<simterminal::SimDirectExchanger>(std::move(t));
         },
         1},
        {"Tcp",
         [](const std::shared_ptr<SimTerminal> &t) -> std::unique_ptr<terminals::IPacketExchanger> {
             return std::make_unique<SimLinkExchanger>(t, SimLinkExchanger::Way::Tcp);
         },
         3},
        {"Serial",
         [](const std::shared_ptr<SimTerminal> &t) -> std::unique_ptr<terminals::IPacketExchanger> {
             return std::make_unique<SimLinkExchanger>(t, SimLinkExchanger::Way::Serial);
         },
         3},
    };
}

inline std::string exchangerKindName(const ::testing::TestParamInfo<ExchangerKind> &info) { return info.param.name; }

} // namespace commandtest
