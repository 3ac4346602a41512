#pragma once

#include "terminals/link/ExchangeTimings.h"

#include <QByteArray>
#include <functional>

namespace terminals {

// What one attempt of an exchange brought.
struct AttemptResult {
    enum class Outcome {
        Reply,     // a whole frame with a right checksum (not necessarily the expected command)
        BadReply,  // a whole frame with a wrong checksum, or one the link could not use
        NoReply,   // the time-out passed (nothing, or only part of a frame, came)
        LinkLost,  // the connection or device went away
        Cancelled, // the program is closing or the job was cancelled
    };
    Outcome outcome = Outcome::NoReply;
    QByteArray reply;           // the reply frame (Reply) or the broken frame (BadReply)
    bool replyArrived = false;  // a frame's command byte was received, whatever became of it

    bool ok() const { return outcome == Outcome::Reply; }
    static AttemptResult of(Outcome o, bool arrived = false, QByteArray bytes = {})
    {
        return {o, std::move(bytes), arrived};
    }
};

// What a link needs besides its address: the waits, and the question whether to give up.
struct LinkEnv {
    ExchangeTimings timings;
    // True when every wait must end now (the program is closing, the job was cancelled).
    std::function<bool()> cancelled;

    bool isCancelled() const { return cancelled && cancelled(); }
};

// One transport to one terminal. Links are used by one thread, the one that made them.
class ILink {
public:
    virtual ~ILink() = default;
    // Opens the transport; the handshake is the session's.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // One attempt: sends the request and waits for its reply. Frames a terminal sends on its own
    // while the request waits (pushed records; status reports unless the request was the status
    // poll) are discarded.
    virtual AttemptResult transact(const QByteArray &request, int responseTimeoutMs) = 0;
    // Whether the session writes the reply into the traffic log (the server writes its own).
    virtual bool logsRepliesItself() const { return false; }
};

// Sleeps in slices of at most 100 ms; false when cancelled on the way.
bool WaitSliced(int ms, const LinkEnv &env, const std::function<bool()> &alsoStop = {});

} // namespace terminals
