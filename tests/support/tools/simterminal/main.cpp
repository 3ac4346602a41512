// simterminal: one or more simulated terminals on 127.0.0.1 or on a pseudo-terminal line.
//
//   simterminal --tcp [--count N]          each terminal listens on an ephemeral port; prints "TCP 127.0.0.1:<port> <machine no>"
//   simterminal --connect PORT             client mode: each terminal connects to the program's server on 127.0.0.1:PORT
//   simterminal --pty [--count N]          the terminals share one serial line; prints "PTY <device path>"
// Terminal options: --machine-no N (the first; the others count on), --model M, --firmware F,
// --password P, --records N (new records each), --keepalive MS and --punch-every MS (client mode).

#include "support/simterminal/SimClientConnector.h"
#include "support/simterminal/SimSerialBus.h"
#include "support/simterminal/SimTcpServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

using namespace simterminal;

namespace {

void say(const QString &line)
{
    // Flushes after each line so that a process reading the output sees ports and paths at once.
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

std::shared_ptr<SimTerminal> makeTerminal(const QCommandLineParser &args, int index)
{
    auto terminal = std::make_shared<SimTerminal>();
    // Terminals are numbered on from the first: --machine-no 7 --count 3 gives 7, 8 and 9.
    const quint32 machineNo = args.value("machine-no").toUInt() + quint32(index);
    terminal->withState([&](SimState &s) {
        s.machineNo = machineNo;
        s.model = args.value("model");
        // Without --firmware the state keeps its own firmware text.
        if (args.isSet("firmware"))
            s.setFirmware(args.value("firmware"));
        // An unset password gives an empty text, which the option's help calls no login.
        s.commPassword = args.value("password");
    });
    std::vector<terminals::AttendanceRecord> records;
    const quint32 start = terminals::RecordSeconds(QDateTime::currentDateTime().addDays(-1));
    // Records start one day ago and lie one minute apart. Users cycle 1 to 50, so record 51 is
    // user 2 again, and the status alternates 0 and 1.
    for (int i = 0; i < args.value("records").toInt(); ++i) {
        terminals::AttendanceRecord r;
        r.userId = quint64(1 + i % 50);
        r.seconds = start + quint32(i) * 60;
        r.verifyMode = 1;
        r.status = quint8(i % 2);
        records.push_back(r);
    }
    terminal->addRecords(records);
    return terminal;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Simulated attendance terminals on 127.0.0.1."));
    args.addHelpOption();
    args.addOptions({
        {"tcp", "Listen for the program on 127.0.0.1, one ephemeral port per terminal."},
        {"connect", "Client mode: connect to the program's server on 127.0.0.1:<port>.", "port"},
        {"pty", "Put the terminals on one pseudo-terminal serial line."},
        {"count", "Number of terminals.", "n", "1"},
        {"machine-no", "Machine number of the first terminal.", "n", "1"},
        {"model", "Model name.", "text", "K8"},
        {"firmware", "Firmware text (8 characters).", "text"},
        {"password", "Communication password (empty: no login).", "text"},
        {"records", "New records per terminal.", "n", "0"},
        {"keepalive", "Client mode: keep-alive interval.", "ms", "30000"},
        {"punch-every", "Client mode: push a punch this often (0: never).", "ms", "0"},
    });
    args.process(app);

    // A missing or non-numeric count reads as 0 and is raised to 1.
    const int count = std::max(1, args.value("count").toInt());
    std::vector<std::shared_ptr<SimTerminal>> terminals;
    terminals.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        terminals.push_back(makeTerminal(args, i));

    // Only one mode runs: --pty wins over --connect, which wins over --tcp. With none of them,
    // showHelp prints the help and exits with 2.
    if (args.isSet("pty")) {
        // Objects parented to app live until the event loop ends.
        auto *bus = new SimSerialBus(terminals, &app);
        if (!bus->open()) {
            say(QStringLiteral("ERROR no pseudo-terminal"));
            return 1;
        }
        say(QStringLiteral("PTY %1").arg(bus->devicePath()));
    } else if (args.isSet("connect")) {
        SimClientOptions options;
        options.keepAliveMs = args.value("keepalive").toInt();
        const auto port = quint16(args.value("connect").toUInt());
        const int punchEvery = args.value("punch-every").toInt();
        for (const auto &terminal : terminals) {
            auto *client = new SimClientConnector(terminal, QHostAddress::LocalHost, port, options, &app);
            client->start();
            if (punchEvery > 0) {
                auto *timer = new QTimer(client);
                // The lambda holds a shared pointer to the terminal, and the timer is a child of
                // the client, so both live as long as the client. The punch time comes from the
                // terminal's own clock in its state.
                QObject::connect(timer, &QTimer::timeout, client, [client, terminal] {
                    terminals::AttendanceRecord r;
                    r.userId = 1;
                    r.seconds = terminals::RecordSeconds(terminal->snapshot().now());
                    r.verifyMode = 1;
                    client->punch(r);
                });
                timer->start(punchEvery);
            }
            // Printed right after start, before any connection is known to have succeeded.
            say(QStringLiteral("CLIENT %1 -> 127.0.0.1:%2").arg(terminal->machineNo()).arg(port));
        }
    } else if (args.isSet("tcp")) {
        for (const auto &terminal : terminals) {
            auto *server = new SimTcpServer(terminal, &app);
            // A failed listen ends the tool with 1; lines already printed for earlier terminals
            // stay.
            if (!server->listen()) {
                say(QStringLiteral("ERROR cannot listen"));
                return 1;
            }
            say(QStringLiteral("TCP 127.0.0.1:%1 %2").arg(server->port()).arg(terminal->machineNo()));
        }
    } else {
        args.showHelp(2);
    }
    return app.exec();
}
