/*
 * Runs one card operation at a time on a detached thread while the window's thread polls. start()
 * creates state shared with that thread. The thread builds the reader, runs the work through a
 * TimedReader, which records when each call began and which block it touches, and finally sets
 * done. poll() ends the operation when done is set, or when one pending call has outlasted the
 * timeout; it then marks the state abandoned so that the thread's later calls fail at once. A
 * process-wide counter blocks every new operation until each thread has closed its reader.
 */
#include "personnel/enrol/CardSession.h"

#include "platform/Clock.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace personnel {

namespace {

constexpr int kPollMs = 50;
constexpr int kFailed = -1;

std::atomic<int> &operationsRunning()
{
    // Counts the threads still inside an operation, whether abandoned or not. readerBusy() reads
    // it.
    static std::atomic<int> count{0};
    return count;
}

qint64 nowMs()
{
    return platform::Clock::now().toMSecsSinceEpoch();
}

} // namespace

// Shared by the window's thread and the operation's thread.
struct CardSessionState {
    std::mutex mutex;
    bool abandoned = false; // the window gave up: no further call to the card
    bool done = false;
    qint64 callSince = -1; // program-clock ms when the pending call started; -1: none
    int block = -1;        // the block of the pending or last call
    bool callWrites = false; // the pending or last call writes the block
    CardSession::Outcome outcome;
};

namespace {

// The reader as the operation sees it: each call timed and, once the window gave up, refused.
class TimedReader : public ICardReader {
public:
    TimedReader(ICardReader &reader, CardSessionState &state) : m_reader(reader), m_state(state) {}
    int init(int port, int baud) override
    {
        // init, configCard, card and beep are timed with block -1, so poll() never shows them as a
        // block. Key loading and authentication show the sector's first block.
        return timed(-1, [&] { return m_reader.init(port, baud); });
    }
    int configCard(int handle, int type) override
    {
        return timed(-1, [&] { return m_reader.configCard(handle, type); });
    }
    int card(int handle, int mode, quint32 &serial) override
    {
        return timed(-1, [&] { return m_reader.card(handle, mode, serial); });
    }
    int loadKeyHex(int handle, int keyMode, int sector, const QString &key) override
    {
        return timed(sector * 4, [&] { return m_reader.loadKeyHex(handle, keyMode, sector, key); });
    }
    int authenticate(int handle, int keyMode, int sector) override
    {
        return timed(sector * 4, [&] { return m_reader.authenticate(handle, keyMode, sector); });
    }
    int writeHex(int handle, int block, const QString &digits32) override
    {
        const auto write = [&] { return m_reader.writeHex(handle, block, digits32); };
        const int result = timed(block, write, true);
        // The count grows only for a write that answered 0 before the window gave up. A write
        // answered afterwards comes back from timed() as kFailed.
        if (result == 0) {
            const std::lock_guard lock(m_state.mutex);
            ++m_state.outcome.blocksWritten;
        }
        return result;
    }
    void beep(int handle, int tenthsMs) override
    {
        timed(-1, [&] {
            m_reader.beep(handle, tenthsMs);
            return 0;
        });
    }
    // Closing always reaches the reader: it releases the card and the daemon's context.
    void reset(int handle, int ms) override { m_reader.reset(handle, ms); }
    void exit(int handle) override { m_reader.exit(handle); }

private:
    template <typename F> int timed(int block, F call, bool writes = false)
    {
        {
            const std::lock_guard lock(m_state.mutex);
            if (m_state.abandoned)
                return kFailed;
            m_state.callSince = nowMs();
            m_state.block = block;
            m_state.callWrites = writes;
        }
        const int result = call();
        const std::lock_guard lock(m_state.mutex);
        m_state.callSince = -1;
        // Abandoned is checked again after the call, so a call that answers after the timeout
        // still reports failure and the operation stops there.
        return m_state.abandoned ? kFailed : result;
    }

    ICardReader &m_reader;
    CardSessionState &m_state;
};

} // namespace

CardSession::CardSession(std::function<std::unique_ptr<ICardReader>()> reader, int timeoutSecs, QObject *parent)
    : QObject(parent), m_makeReader(std::move(reader)), m_timeoutMs(qint64(qMax(1, timeoutSecs)) * 1000)
{
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &CardSession::poll);
}

CardSession::~CardSession()
{
    // The detached thread holds its own shared_ptr, so the state outlives this object. Marking it
    // abandoned makes the thread's remaining reader calls fail.
    if (m_state) {
        const std::lock_guard lock(m_state->mutex);
        m_state->abandoned = true;
    }
}

bool CardSession::readerBusy()
{
    return operationsRunning().load() > 0;
}

bool CardSession::start(std::function<void(ICardReader &, CardSessionState &)> work)
{
    // A timed-out session has already cleared m_state, but its thread may still hang in a call.
    // The counter stays raised until that thread closes its reader, so any new start is refused
    // until then.
    if (m_state || readerBusy())
        return false;
    m_state = std::make_shared<CardSessionState>();
    m_shownBlock = -1;
    ++operationsRunning();
    // Detached: a call to a card that never answers never returns, and no one may wait for it.
    std::thread([state = m_state, makeReader = m_makeReader, work = std::move(work)] {
        {
            std::unique_ptr<ICardReader> reader;
            {
                const std::lock_guard lock(state->mutex);
                // Timing the reader's construction lets poll() time out while opening hangs, with
                // block still -1.
                state->callSince = nowMs(); // opening the reader asks the daemon
            }
            reader = makeReader();
            {
                const std::lock_guard lock(state->mutex);
                state->callSince = -1;
            }
            if (reader) {
                work(*reader, *state);
            } else {
                const std::lock_guard lock(state->mutex);
                // Having no reader at all is reported as code 257, the same code as init finding
                // none.
                state->outcome.write = {false, 257};
            }
        }
        --operationsRunning(); // the reader is closed: a new operation may start once this one is seen done
        const std::lock_guard lock(state->mutex);
        state->done = true;
    }).detach();
    m_timer.start();
    return true;
}

bool CardSession::write(const QString &record, const QString &sectorKey)
{
    return start([record, sectorKey](ICardReader &reader, CardSessionState &state) {
        TimedReader timed(reader, state);
        const CardWriteResult result = WriteCardData(timed, record, sectorKey);
        const std::lock_guard lock(state.mutex);
        state.outcome.write = result;
    });
}

bool CardSession::read()
{
    return start([](ICardReader &reader, CardSessionState &state) {
        TimedReader timed(reader, state);
        quint32 serial = 0;
        const CardRead read = ReadCardSerial(timed, serial);
        const std::lock_guard lock(state.mutex);
        state.outcome.read = read;
        state.outcome.serial = serial;
    });
}

void CardSession::poll()
{
    if (!m_state)
        return;
    Outcome outcome;
    int block = -1;
    bool end = false;
    {
        const std::lock_guard lock(m_state->mutex);
        block = m_state->block;
        if (m_state->done) {
            end = true;
            outcome = m_state->outcome;
        } else if (m_state->callSince >= 0 && nowMs() - m_state->callSince > m_timeoutMs) {
            end = true;
            m_state->abandoned = true;
            outcome = m_state->outcome;
            outcome.timedOut = true;
            outcome.block = block;
            outcome.blockWriteUnanswered = m_state->callWrites;
        }
    }
    if (!end) {
        if (block >= 0 && block != m_shownBlock)
            emit writing(m_shownBlock = block);
        return;
    }
    m_timer.stop();
    // Clearing m_state lets this session start again once readerBusy() is false. The outcome was
    // copied under the lock, so finished() still carries it.
    m_state.reset();
    emit finished(outcome);
}

} // namespace personnel
