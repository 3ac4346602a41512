#pragma once

#include "terminals/protocol/Frame.h"

#include <optional>
#include <vector>

namespace terminals {

// Who sends the bytes a reader sees; it decides each frame's layout by its command byte.
enum class FrameSource {
    Terminal, // replies, pushes, status reports; the keep-alive in the request layout
    Program,  // requests; the keep-alive answer in the reply layout
};

// Cuts a byte stream into frames. Bytes may come in any split. A bad start byte, a header no frame
// of that side can have (a command it never sends, a length above what the command carries) or a
// wrong checksum rejects only the bytes up to the next start byte that can begin a frame, so a good
// frame that follows is never lost. The work per byte is bounded: the reader keeps the running
// checksum state after every byte, so testing a candidate frame costs the same few steps however
// long it is, and no byte is checksummed twice however many candidate frames cover it.
//
// A stray start byte whose length looks plausible holds the reader until that many bytes came; the
// caller ends such a wait with clear() (a reply time-out) or abandonStart() (a server connection).
// The reader never guesses a frame inside the bytes it waits for: frame data (firmware, templates)
// may well contain whole frames.
class FrameReader {
public:
    enum class Verdict {
        Frame,       // a whole frame with a right checksum
        Garbage,     // bytes before a start byte
        BadLength,   // a header no frame of this side has: its command, or a length above its limit
        BadChecksum, // a whole frame with a wrong checksum
        Abandoned,   // a start byte whose frame the caller stopped waiting for
    };
    struct Item {
        Verdict verdict = Verdict::Garbage;
        Frame frame;       // only for Verdict::Frame
        QByteArray bytes;  // the frame; for a rejected stretch, its first kRejectedHead bytes
        qsizetype span = 0; // how many bytes the frame or rejected stretch covers
    };
    // What a rejected item keeps of its bytes: enough for its header and a look at its data.
    static constexpr qsizetype kRejectedHead = 32;

    explicit FrameReader(FrameSource source, int maxDataLength = kMaxFrameData);

    void append(QByteArrayView bytes);
    // The next frame or rejected stretch; nothing until more bytes are needed.
    std::optional<Item> next();
    // Bytes held back for an incomplete frame.
    qsizetype pending() const { return m_buffer.size() - m_pos; }
    // Gives up the incomplete frame the reader waits for: its start byte is rejected and reading
    // goes on after it. Nothing when no frame is waited for.
    std::optional<Item> abandonStart();
    void clear();

    // Bytes taken off the stream so far: the position of the first pending byte.
    qint64 position() const { return m_taken; }
    // Bytes run through the checksum so far (each byte once).
    qint64 checksummedBytes() const { return m_checksummed; }

private:
    Item reject(Verdict verdict, qsizetype span, qsizetype advance);
    void consume(qsizetype count);

    FrameSource m_source;
    int m_maxDataLength;
    QByteArray m_buffer;
    std::vector<quint16> m_states; // m_states[i]: the running checksum state before m_buffer[i]
    qsizetype m_pos = 0;
    qint64 m_taken = 0;
    qint64 m_checksummed = 0;
};

} // namespace terminals
