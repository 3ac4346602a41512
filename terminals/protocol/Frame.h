#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

namespace terminals {

constexpr quint8 kStartByte = 0xA5;
constexpr int kRequestHeaderSize = 8; // start, id (4), command, data length (2)
constexpr int kReplyHeaderSize = 9;   // start, id (4), command, return code, data length (2)
constexpr int kChecksumSize = 2;
// Largest data length accepted from a peer; a firmware block (16 + 32,768 bytes) fits.
constexpr int kMaxFrameData = 32788;
// Reply buffers of the command functions.
constexpr int kReplyBufferSize = 32798;
constexpr int kPhotoReplyBufferSize = 10001;

// Requests (program to terminal) have no return-code byte; replies (terminal to program) do.
enum class FrameLayout { Request, Reply };

struct Frame {
    FrameLayout layout = FrameLayout::Request;
    quint32 id = 0;
    quint8 command = 0;
    quint8 returnCode = 0; // always 0 in the request layout
    QByteArray data;
    QByteArray raw; // the whole frame as received
};

QByteArray BuildRequest(quint32 id, quint8 command, QByteArrayView data = {});
QByteArray BuildReply(quint32 id, quint8 command, quint8 returnCode, QByteArrayView data = {});

// The greeting the terminal server sends to every new connection: 0x38 to id 0.
QByteArray GreetingFrame();
// The answer to a keep-alive 0x7F: command 0xFF in the reply layout, no data.
QByteArray KeepAliveAnswerFrame(quint32 id);

// Reads exactly one whole frame of the given layout; nothing when the size, start byte or checksum
// is wrong.
std::optional<Frame> ParseFrame(QByteArrayView bytes, FrameLayout layout);
// The same for bytes whose size and checksum the caller has already checked; the frame's raw
// bytes share them.
Frame FrameFromCheckedBytes(const QByteArray &bytes, FrameLayout layout);

// The layout of a frame arriving from a terminal: the reply layout, except for the keep-alive.
FrameLayout LayoutFromTerminal(quint8 command);
// The layout of a frame arriving from the program: the request layout, except for the answer to a
// keep-alive.
FrameLayout LayoutFromProgram(quint8 command);

// The general acceptance rule with its exceptions: most replies need the request command + 0x80 and
// return code 0; 0x23, 0x73 and 0x45 fail only on return code 1; 0x44 and 0x5C hand the return code
// to their caller and 0x4C, 0x1C and 0x1D look at the command only.
bool IsAcceptedReply(const Frame &reply, quint8 requestCommand);

// A frame a terminal sends on its own while a request waits on a direct link: a pushed record, or a
// status report unless the request was the status poll.
bool IsUnsolicitedDuring(quint8 replyCommand, quint8 requestCommand);

} // namespace terminals
