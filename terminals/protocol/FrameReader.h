#pragma once

#include "terminals/protocol/Frame.h"

#include <optional>

namespace terminals {

// Who sends the bytes a reader sees; it decides each frame's layout by its command byte.
enum class FrameSource {
    Terminal, // replies, pushes, status reports; the keep-alive in the request layout
    Program,  // requests; the keep-alive answer in the reply layout
};

// Cuts a byte stream into frames. Bytes may come in any split. A bad start byte, a length above the
// limit or a wrong checksum rejects only the bytes up to the next start byte that can begin a frame,
// so a good frame that follows is never lost. A stray start byte whose length looks plausible holds
// the reader until that many bytes came; the caller's reply time-out ends such a wait (clear()). The
// reader never guesses a frame inside the bytes it waits for: frame data (firmware, templates) may
// well contain whole frames.
class FrameReader {
public:
    enum class Verdict {
        Frame,       // a whole frame with a right checksum
        Garbage,     // bytes before a start byte
        BadLength,   // a header whose data length exceeds the limit (the header's bytes)
        BadChecksum, // a whole frame with a wrong checksum (its bytes, for the traffic log)
    };
    struct Item {
        Verdict verdict = Verdict::Garbage;
        Frame frame;      // only for Verdict::Frame
        QByteArray bytes; // what was read or rejected
    };

    explicit FrameReader(FrameSource source, int maxDataLength = kMaxFrameData);

    void append(QByteArrayView bytes);
    // The next frame or rejected stretch; nothing until more bytes are needed.
    std::optional<Item> next();
    // Bytes held back for an incomplete frame.
    qsizetype pending() const { return m_buffer.size() - m_pos; }
    void clear();

private:
    void consume(qsizetype count);

    FrameSource m_source;
    int m_maxDataLength;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
};

} // namespace terminals
