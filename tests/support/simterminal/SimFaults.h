#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace simterminal {

// What a terminal can do wrong when it answers a request.
enum class SimFault {
    Silence,         // no answer
    BadChecksum,     // the reply's checksum is wrong
    WrongId,         // the reply carries another terminal's id (value = that id)
    WrongCommand,    // the reply command is off by one
    ReturnCode,      // the reply's return code is forced (value)
    CutReply,        // only the first half of the reply, then nothing
    DropConnection,  // the connection closes after the request, without an answer
    Delay,           // the answer comes value ms late
    Chunked,         // the reply in value pieces, 20 ms apart
    GarbageBefore,   // some bytes that are not a frame come first
    PushBefore,      // a pushed record 0xDF comes first
    StatusBefore,    // a status report 0xAF comes first
    Duplicate,       // the reply is sent twice
};

struct SimFaultRule {
    std::optional<quint8> command; // none: any command
    SimFault fault = SimFault::Silence;
    int value = 0;
    int from = 1;   // the first matching request it applies to (1 = the next one)
    int count = 1;  // how many requests in a row; -1 = every one from then on
};

// One piece of an answer: bytes written after a pause, optionally closing the connection.
struct SimOutput {
    QByteArray bytes;
    int delayMs = 0;
    bool closeAfter = false;
};
using SimAnswer = std::vector<SimOutput>;

} // namespace simterminal
