// The server-mode link (link 4) against connections of a stand-in server that hands the simulated
// terminal's frames to the link's mailbox, as the terminal server does from its own thread.

#include "LinkTestSupport.h"
#include "support/QtPrinters.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/FrameReader.h"

#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

using namespace terminals;
using namespace simterminal;
using namespace linktest;

namespace {

// A bound server connection: requests go to the terminal; what it sends back reaches the mailbox
// from another thread, except the frames the server keeps for itself (pushes, keep-alives).
class FakePeer : public IPeerConnection {
public:
    // The fake peer answers each request on a thread of its own, and those threads are joined on
    // destruction, so a peer must outlive its pending answers.
    explicit FakePeer(std::shared_ptr<SimTerminal> terminal) : m_terminal(std::move(terminal)) {}
    ~FakePeer() override
    {
        for (std::thread &t : m_threads)
            t.join();
    }

    // A closed mailbox refuses the send. Bytes that do not parse as a request are accepted but
    // never answered. Otherwise the terminal's answer is computed right away and delivered on a
    // new thread.
    bool send(const QByteArray &frame) override
    {
        if (m_mailbox.isClosed())
            return false;
        std::optional<Frame> request = ParseFrame(frame, FrameLayout::Request);
        if (!request)
            return true;
        SimAnswer answer = m_terminal->handle(*request, m_session);
        // The answer is captured by value, so the thread does not depend on the caller's stack.
        // Each output is delayed as the fault rule says. An output with closeAfter closes the
        // mailbox and ends delivery. Bytes are reassembled by the reader; only whole frames are
        // posted, and pushed records are dropped.
        m_threads.emplace_back([this, answer] {
            FrameReader reader(FrameSource::Terminal);
            for (const SimOutput &out : answer) {
                QThread::msleep(quint64(out.delayMs)); // a slow terminal (fault rule Delay), not a wait
                if (out.closeAfter) {
                    m_mailbox.close();
                    return;
                }
                reader.append(out.bytes);
                while (auto item = reader.next()) {
                    if (item->verdict == FrameReader::Verdict::Frame && item->frame.command != cmd::PushedRecord)
                        m_mailbox.post(item->frame.raw);
                }
            }
        });
        return true;
    }
    // Closing the mailbox makes the next registry lookup build a fresh peer.
    void disconnect() override
    {
        ++disconnects;
        m_mailbox.close();
    }
    PeerMailbox &mailbox() override { return m_mailbox; }

    std::atomic<int> disconnects{0};

private:
    std::shared_ptr<SimTerminal> m_terminal;
    SimSession m_session;
    PeerMailbox m_mailbox;
    std::vector<std::thread> m_threads;
};

// The server's connection list: a terminal that reconnects gets a new connection.
class FakeRegistry : public IPeerRegistry {
public:
    // Each lookup is counted. There is no connection for an unknown or different machine number. A
    // new peer replaces one whose mailbox is closed; otherwise the same peer is returned.
    std::shared_ptr<IPeerConnection> findBound(qint64 machineNo) override
    {
        ++lookups;
        if (!terminal || machineNo != terminal->machineNo())
            return nullptr;
        if (!current || current->mailbox().isClosed())
            current = std::make_shared<FakePeer>(terminal);
        return current;
    }

    std::shared_ptr<SimTerminal> terminal;
    std::shared_ptr<FakePeer> current;
    int lookups = 0;
};

class ServerPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The terminal's password "8" matches the machine's CommPwd below, so the handshake
        // includes a successful login.
        terminal = simTerminal(77, QStringLiteral("8"));
        registry = std::make_shared<FakeRegistry>();
        registry->terminal = terminal;
        machine.MachineNo = 77;
        machine.LinkMode = core::LinkMode::ServerPeer;
        machine.CommPwd = QStringLiteral("8");
    }
    SessionOptions options()
    {
        SessionOptions o = fastOptions();
        o.peers = registry;
        return o;
    }

    std::shared_ptr<SimTerminal> terminal;
    std::shared_ptr<FakeRegistry> registry;
    TMachineInfo machine;
};

TEST_F(ServerPeer, HandshakeAndExchangeOverTheBoundConnection)
{
    TerminalSession session(machine, options());
    ASSERT_TRUE(session.ConnectMachine());
    EXPECT_TRUE(machine.Connected);
    EXPECT_EQ(countOf(*terminal, cmd::Login), 1);
    EXPECT_TRUE(session.Command(cmd::ReadModel));

    // Disconnecting lets go of the connection, which stays open.
    auto peer = registry->current;
    session.DisconnectMachine();
    // The connection belongs to the server, so the session only releases it and its mailbox stays
    // open.
    EXPECT_FALSE(peer->mailbox().isClosed());
}

TEST_F(ServerPeer, TerminalNotConnected)
{
    // With no terminal registered the lookup finds nothing; a session whose options carry no
    // registry cannot connect at all.
    registry->terminal = nullptr;
    TerminalSession session(machine, options());
    EXPECT_FALSE(session.ConnectMachine());
    SessionOptions none = fastOptions();
    TerminalSession withoutServer(machine, none);
    EXPECT_FALSE(withoutServer.ConnectMachine());
}

TEST_F(ServerPeer, OnlyTheRequestsReplyIsTaken)
{
    TerminalSession session(machine, options());
    ASSERT_TRUE(session.ConnectMachine());
    // A reply that came after its exchange gave up waits in the mailbox.
    registry->current->mailbox().post(BuildReply(77, cmd::ReadModel + 0x80, 0, "OLD"));
    std::optional<Frame> page = session.Command(cmd::ReadParamPage1);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->command, 0xB0);

    // A status frame and a push come before the model reply, yet the reply arrives from a single
    // request, so those extra frames do not cause a retry.
    terminal->addFault({cmd::ReadModel, SimFault::StatusBefore});
    terminal->addFault({cmd::ReadModel, SimFault::PushBefore});
    std::optional<Frame> model = session.Command(cmd::ReadModel);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->command, 0xC8);
    EXPECT_EQ(countOf(*terminal, cmd::ReadModel), 1);
}

TEST_F(ServerPeer, SilenceClosesTheConnectionAndTheTerminalComesBack)
{
    TerminalSession session(machine, options());
    ASSERT_TRUE(session.ConnectMachine());
    auto first = registry->current;
    // After the silent attempt, the session disconnects the peer once and looks it up again,
    // getting a new connection. It logs in anew and the retried ReadModel is answered.
    terminal->addFault({cmd::ReadModel, SimFault::Silence});
    EXPECT_TRUE(session.Command(cmd::ReadModel));
    EXPECT_EQ(first->disconnects, 1);
    EXPECT_NE(registry->current, first);
    EXPECT_EQ(countOf(*terminal, cmd::ReadModel), 2);
    EXPECT_EQ(countOf(*terminal, cmd::Login), 2) << "the new connection logs in again";
}

TEST_F(ServerPeer, ConnectionDroppedWhileWaiting)
{
    TerminalSession session(machine, options());
    ASSERT_TRUE(session.ConnectMachine());
    // Every attempt loses its connection, so the exchange fails after three requests.
    terminal->addFault({cmd::ReadModel, SimFault::DropConnection, 0, 1, 3});
    QByteArray reply;
    EXPECT_FALSE(session.ExchangePacket(BuildRequest(77, cmd::ReadModel), reply));
    EXPECT_EQ(countOf(*terminal, cmd::ReadModel), 3);
}

// Tells another thread that a mailbox wait has begun: the wait asks for the cancel flag before it
// sleeps, under the mailbox's lock.
class WaitStarted {
public:
    // The returned flag check fulfils the promise the first time it is called. call_once keeps
    // later calls from setting the promise twice, which would throw. It then reports the shared
    // cancel value.
    std::function<bool()> cancelFlag(const std::atomic<bool> &cancel)
    {
        return [this, &cancel] {
            std::call_once(m_once, [this] { m_started.set_value(); });
            return cancel.load();
        };
    }
    void await() { m_future.wait(); }

private:
    std::promise<void> m_started;
    std::future<void> m_future = m_started.get_future();
    std::once_flag m_once;
};

// An empty box times out after 10 ms. A post or a cancel made only after the wait has begun ends
// the wait with Reply or Cancelled. The final wait uses a fresh LinkEnv, since cancel is still
// true, and close() makes it return Closed rather than waiting 5000 ms.
TEST(PeerMailbox, WaitEndsOnPostCloseCancelOrTimeout)
{
    LinkEnv env;
    PeerMailbox box;
    QByteArray frame;
    EXPECT_EQ(box.wait(frame, 10, env), PeerMailbox::Wait::TimedOut);

    std::atomic<bool> cancel{false};
    {
        WaitStarted waiting;
        env.cancelled = waiting.cancelFlag(cancel);
        std::thread poster([&] {
            waiting.await();
            box.post("abc");
        });
        EXPECT_EQ(box.wait(frame, 5000, env), PeerMailbox::Wait::Reply);
        EXPECT_EQ(frame, QByteArray("abc"));
        poster.join();
    }
    {
        WaitStarted waiting;
        env.cancelled = waiting.cancelFlag(cancel);
        std::thread canceller([&] {
            waiting.await();
            cancel = true;
        });
        EXPECT_EQ(box.wait(frame, 5000, env), PeerMailbox::Wait::Cancelled);
        canceller.join();
    }

    box.close();
    EXPECT_EQ(box.wait(frame, 5000, LinkEnv{}), PeerMailbox::Wait::Closed);
}

} // namespace
