#pragma once

#include "terminals/commands/CommandTexts.h"
#include "terminals/face/FaceTarget.h"
#include "terminals/link/PacketExchanger.h"
#include "terminals/machine/MachineInfo.h"
#include "terminals/protocol/Frame.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace terminals {

// Where a command function reports: the progress window's memo and gauge, and the operator's Stop.
// The program's implementation forwards to the user-interface thread; tests record.
class ICommandReport {
public:
    virtual ~ICommandReport() = default;
    virtual void line(const QString &memoLine) = 0; // "[hh:mm:ss]" + caption + text
    virtual void gaugeStart(int maximum) { Q_UNUSED(maximum); }
    virtual void gaugeAdvance(int steps) { Q_UNUSED(steps); }
    // Asked between batches; true ends the download.
    virtual bool stopRequested() { return false; }
};

// One terminal operation's surroundings: the open link, the terminal it reaches and its caption
// ("3[Gate]") for progress lines.
struct CommandContext {
    IPacketExchanger &link;
    TMachineInfo &machine;
    QString caption;
    ICommandReport *report = nullptr;
    bool realTimeMode = false; // real-time monitoring is on: most progress lines stay quiet
    CommandTexts texts = CommandTexts::builtIn();
    FaceTarget face = {}; // a face terminal's server and serial; empty for the other terminals

    void line(const QString &text) const;
};

// The outcome of one request.
struct CommandReply {
    bool exchanged = false;      // the link delivered a whole reply with a right checksum
    bool replyPresent = false;   // some reply came back, even a broken one (its command byte is set)
    std::optional<Frame> frame;  // the parsed reply when exchanged
    bool accepted = false;       // exchanged and accepted for the request (IsAcceptedReply)

    const QByteArray &data() const;
};

// Sends one request to the context's terminal.
CommandReply SendCommand(const CommandContext &ctx, quint8 command, const QByteArray &data = {});

// Big-endian helpers for the command codecs.
quint32 ReadBigEndian(QByteArrayView bytes, int offset, int count);
void AppendBigEndian(QByteArray &out, quint64 value, int count);

} // namespace terminals
