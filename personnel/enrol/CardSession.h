#pragma once

#include "personnel/enrol/CardReader.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace personnel {

struct CardSessionState; // shared with the operation's thread

// A card read or write on a thread of its own, so that the window never waits on the reader: a
// PC/SC transmit to a card that never answers does not return, and nothing cancels it. Every call
// of the reader is timed on the program clock; one that takes longer than the time-out ends the
// operation for the window (timedOut, with the block it was about), and the thread, when the call
// returns at last, makes no further call to the card. Until then the reader counts as busy and no
// new operation starts.
class CardSession : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        bool timedOut = false;
        CardWriteResult write;              // of a write (when not timed out)
        CardRead read = CardRead::NoReader; // of a read (when not timed out)
        quint32 serial = 0;                 // of a read
        int block = -1;                     // timed out: the block being opened or written, -1 for none
        int blocksWritten = 0;              // blocks the card took (a write stopped part-way leaves them)
        bool blockWriteUnanswered = false;  // timed out in a block's write: the card may have taken it
    };

    // reader: made on the worker thread (opening one asks the daemon too).
    CardSession(std::function<std::unique_ptr<ICardReader>()> reader, int timeoutSecs, QObject *parent = nullptr);
    ~CardSession() override; // a pending call is left to its thread

    // A call of some session's reader has not returned yet (the reader is one device).
    static bool readerBusy();
    // False, and nothing started, while readerBusy() or this session runs an operation.
    bool write(const QString &record, const QString &sectorKey);
    bool read();
    bool running() const { return bool(m_state); }
    // Looks at the operation now (a timer does every 50 ms): progress, its end or its time-out.
    void poll();

signals:
    void writing(int block); // a block is being opened or written
    void finished(const personnel::CardSession::Outcome &outcome);

private:
    bool start(std::function<void(ICardReader &, CardSessionState &)> work);

    std::function<std::unique_ptr<ICardReader>()> m_makeReader;
    qint64 m_timeoutMs;
    std::shared_ptr<CardSessionState> m_state; // the running operation's
    int m_shownBlock = -1;
    QTimer m_timer;
};

} // namespace personnel
