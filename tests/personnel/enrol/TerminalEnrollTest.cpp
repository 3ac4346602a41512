// Enrolment on the simulated terminal over TCP: the order of requests, the final codes and their
// texts, and the link closed however the enrolment ends.

#include "personnel/enrol/EnrolTerminals.h"
#include "personnel/enrol/TerminalEnroll.h"
#include "support/QtPrinters.h"
#include "support/simterminal/SimHost.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/models/ModelFeatures.h"
#include "terminals/protocol/TemplateLayout.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>

namespace {

using namespace personnel;
using namespace simterminal;
using namespace terminals;

// Runs TerminalEnroll and TerminalEnrollFace against a SimTerminal served over local TCP by
// SimHost, with timeouts cut to fractions of a second. The fixture points a TMachineInfo at the
// server's port, collects each displayed text with errors prefixed by "!", and lists the enrolment
// requests from the simulator's log in order. Scripted codes and faults on the simulator choose
// each path, and each path checks the result text and that the server saw its connections closed.
// The last test reads missing models with ReadMissingModels and filters terminals by use with
// TerminalsFor.
SessionOptions quickOptions()
{
    SessionOptions o;
    ExchangeTimings &t = o.env.timings;
    t.connectTimeoutMs = 1000;
    t.netRespTimeoutMs = 300;
    t.delayMs = 0;
    t.tcpReconnectPauseMs = 0;
    t.enrolTimeoutMs = 500;
    t.faceEnrolTimeoutMs = 500;
    return o;
}

class TerminalEnrollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The simulator's machine number and model match the machine record set below.
        sim->withState([](SimState &s) {
            s.machineNo = 3;
            s.model = QStringLiteral("K8PRO");
        });
        server = host.startTcpServer(sim);
        ASSERT_NE(server, nullptr);
        machine.ClientNumber = 3;
        machine.ClientName = QStringLiteral("Gate");
        machine.MachineNo = 3;
        machine.Address = QStringLiteral("127.0.0.1");
        machine.CommPort = server->port();
        machine.Model = QStringLiteral("K8PRO");
    }

    TerminalEnrolResult enrol(int finger, quint64 user)
    {
        return TerminalEnroll(machine, quickOptions(), finger, user, buffers, TerminalEnrolTexts::current(),
                              [this](const QString &text, bool error) { lines << (error ? "!" : "") + text; });
    }

    // The enrolment's requests in order, by command.
    std::vector<int> commands()
    {
        std::vector<int> out;
        for (const SimTerminal::LogEntry &e : sim->log()) {
            // Byte 5 of an incoming frame is taken as the command. Replies and frames of five
            // bytes or fewer give -1 and are skipped.
            const int c = e.incoming && e.bytes.size() > 5 ? quint8(e.bytes[5]) : -1;
            if (c == cmd::DeleteUser || c == cmd::Enrol || c == cmd::ReadTemplate)
                out.push_back(c);
        }
        return out;
    }

    SimHost host;
    std::shared_ptr<SimTerminal> sim = std::make_shared<SimTerminal>();
    SimTcpServer *server = nullptr;
    TMachineInfo machine;
    EnrolmentBuffers buffers;
    QStringList lines;
};

TEST_F(TerminalEnrollTest, TwoPressesThenTheTemplateFillsTheFingerBuffers)
{
    const TerminalEnrolResult r = enrol(2, 41);
    EXPECT_TRUE(r.enrolled) << r.text.toStdString();
    EXPECT_EQ(r.text, QString::fromUtf8("登记成功!"));
    EXPECT_EQ(lines, (QStringList{QString::fromUtf8("请按手指..."), QString::fromUtf8("请再按手指..."), r.text}));
    ASSERT_EQ(buffers.finger2[0].size(), EnrolmentBuffers::kPressBytes);
    // The finger 2 buffer gets the template, whose first 169 bytes the simulator fills with 43.
    EXPECT_EQ(buffers.finger2[0].left(169), QByteArray(169, char(43)));
    EXPECT_TRUE(buffers.finger1[0].isEmpty());
    // The user is deleted on the terminal before the two presses and again after the template is
    // read.
    EXPECT_EQ(commands(), (std::vector<int>{cmd::DeleteUser, cmd::Enrol, cmd::Enrol, cmd::ReadTemplate, cmd::DeleteUser}));
    EXPECT_TRUE(server->waitUntilAllClosed());
}

TEST_F(TerminalEnrollTest, FinalCodesGiveTheirTextsAndNothingIsEnrolled)
{
    const struct Case {
        int step;
        quint8 code;
        QString text;
    } cases[] = {
        {0, 1, "Error"},
        {1, 4, "User Full"},
        {0, 10, QString::fromUtf8("人员已存在!")},
        {1, 11, QString::fromUtf8("指纹已存在!")},
    };
    quint64 user = 100;
    for (const Case &c : cases) {
        ++user;
        // The script returns the code at step 0 (first press) or step 1 (second press) of finger
        // 1. A fresh user for each case keeps the scripts apart.
        sim->withState([&](SimState &s) { s.enrolScript[{user, 1, c.step}] = c.code; });
        lines.clear();
        const TerminalEnrolResult r = enrol(1, user);
        EXPECT_FALSE(r.enrolled) << c.code;
        EXPECT_EQ(r.text, c.text) << c.code;
        EXPECT_EQ(lines.last(), "!" + c.text);
        EXPECT_TRUE(buffers.finger1[0].isEmpty()) << "a finger counts only when its template arrived";
        EXPECT_TRUE(server->waitUntilAllClosed()) << "the link stays open after code " << int(c.code);
    }
    // No failing case reaches the template read.
    EXPECT_EQ(sim->requestsOf(cmd::ReadTemplate).size(), 0u);
}

TEST_F(TerminalEnrollTest, SilentTerminalTimesOutAndTheLinkIsClosed)
{
    // The terminal stops answering Enrol, so the enrolment runs into the 500 ms enrolment timeout.
    sim->addFault({cmd::Enrol, SimFault::Silence, 0, 1, -1});
    const TerminalEnrolResult r = enrol(1, 7);
    EXPECT_FALSE(r.enrolled);
    EXPECT_EQ(r.text, QString::fromUtf8("登记超时！"));
    EXPECT_GE(server->connectionsAccepted(), 1);
    EXPECT_TRUE(server->waitUntilAllClosed());
}

TEST_F(TerminalEnrollTest, MissingTemplateIsAnError)
{
    // ReadTemplate answers with code 7, which ends in "Error" with the buffer left empty.
    sim->addFault({cmd::ReadTemplate, SimFault::ReturnCode, 7, 1, -1});
    const TerminalEnrolResult r = enrol(1, 8);
    EXPECT_FALSE(r.enrolled);
    EXPECT_EQ(r.text, QStringLiteral("Error"));
    EXPECT_TRUE(buffers.finger1[0].isEmpty());
    EXPECT_TRUE(server->waitUntilAllClosed());
}

TEST_F(TerminalEnrollTest, AnExceptionMidwayIsShownWithItsStepAndTheLinkIsClosed)
{
    bool thrown = false;
    const TerminalEnrolResult r = TerminalEnroll(machine, quickOptions(), 1, 10, buffers, TerminalEnrolTexts::current(),
                                                 [&](const QString &text, bool error) {
                                                     lines << (error ? "!" : "") + text;
                                                     // std::exchange returns the old value, so only the
                                                     // first call throws. The error text is then shown by
                                                     // a second call.
                                                     if (!std::exchange(thrown, true))
                                                         throw std::runtime_error("display gone");
                                                 });
    EXPECT_FALSE(r.enrolled);
    EXPECT_EQ(r.text, QStringLiteral("2-->display gone"));
    EXPECT_EQ(lines, (QStringList{QString::fromUtf8("请按手指..."), "!" + r.text}));
    EXPECT_TRUE(server->waitUntilAllClosed());
}

TEST_F(TerminalEnrollTest, OneFingerModelRefusesTheSecondBeforeConnecting)
{
    machine.Model = QStringLiteral("K8NANO");
    ASSERT_TRUE(ModelHasFeature(machine.Model, 31)) << "pick a model with feature 31";
    const TerminalEnrolResult r = enrol(2, 9);
    EXPECT_EQ(r.text, QString::fromUtf8("该机型无此功能"));
    // The refusal comes from the model alone, so no connection is made.
    EXPECT_EQ(server->connectionsAccepted(), 0);
}

TEST_F(TerminalEnrollTest, UnreachableTerminalSaysError)
{
    machine.CommPort = 1; // nothing listens there
    const TerminalEnrolResult r = enrol(1, 9);
    EXPECT_EQ(r.text, QStringLiteral("Error"));
}

TEST_F(TerminalEnrollTest, FaceFillsTheFaceBuffer)
{
    sim->withState([](SimState &s) { s.model = QStringLiteral("FACE700"); });
    machine.Model = QStringLiteral("FACE700");
    // An empty view callback is passed, and the face takes one Enrol request.
    const TerminalEnrolResult r = TerminalEnrollFace(machine, quickOptions(), 12, buffers, TerminalEnrolTexts::current(), {});
    EXPECT_TRUE(r.enrolled) << r.text.toStdString();
    EXPECT_EQ(buffers.face.size(), kFaceTemplateBytes);
    EXPECT_EQ(sim->requestsOf(cmd::Enrol).size(), 1u) << "one press";
    EXPECT_TRUE(server->waitUntilAllClosed());
}

} // namespace

namespace {

TEST(EnrolTerminals, MissingModelsAreReadOnceAndUnreachableTerminalsSkipped)
{
    SimHost host;
    auto sim = std::make_shared<SimTerminal>();
    sim->withState([](SimState &s) {
        s.machineNo = 5;
        s.model = QStringLiteral("G9T20");
    });
    SimTcpServer *server = host.startTcpServer(sim);
    ASSERT_NE(server, nullptr);
    auto terminal = [&](int number, quint16 port, const QString &model) {
        EnrolTerminal t;
        t.caption = QStringLiteral("%1[T]").arg(number);
        t.machine.ClientNumber = number;
        t.machine.MachineNo = 5;
        t.machine.Address = QStringLiteral("127.0.0.1");
        t.machine.CommPort = port;
        t.machine.Model = model;
        return t;
    };
    // Terminal 1 has no model and is reachable, terminal 2 has no model and is unreachable, and
    // terminal 3 already knows its model.
    const std::vector<EnrolTerminal> all{terminal(1, server->port(), QString()), terminal(2, 1, QString()),
                                         terminal(3, server->port(), QStringLiteral("K8PRO"))};
    const std::vector<ReadModel> read = ReadMissingModels(all, quickOptions());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].clientNumber, 1);
    EXPECT_EQ(read[0].model, QStringLiteral("G9T20"));
    EXPECT_EQ(server->connectionsAccepted(), 1) << "a cached model needs no connection";

    // The read model is put into a copy of the list before filtering by use.
    std::vector<EnrolTerminal> cached = all;
    cached[0].machine.Model = read[0].model;
    EXPECT_EQ(TerminalsFor(EnrolUse::Qr, cached).size(), 1u);
    EXPECT_EQ(TerminalsFor(EnrolUse::Finger, cached).size(), 1u) << "K8PRO enrols, G9T does not";
}

} // namespace
