#include "terminals/protocol/FrameReader.h"

#include <QtEndian>

namespace terminals {

FrameReader::FrameReader(FrameSource source, int maxDataLength)
    : m_source(source), m_maxDataLength(maxDataLength)
{
}

void FrameReader::append(QByteArrayView bytes) { m_buffer.append(bytes); }

void FrameReader::clear()
{
    m_buffer.clear();
    m_pos = 0;
}

void FrameReader::consume(qsizetype count)
{
    m_pos += count;
    // Compact now and then rather than moving the buffer for every frame.
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    } else if (m_pos > 4096 && m_pos * 2 > m_buffer.size()) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
}

std::optional<FrameReader::Item> FrameReader::next()
{
    const QByteArrayView view = QByteArrayView(m_buffer).sliced(m_pos);
    if (view.isEmpty())
        return std::nullopt;

    Item item;
    if (quint8(view[0]) != kStartByte) {
        qsizetype start = view.indexOf(char(kStartByte));
        if (start < 0)
            start = view.size();
        item.bytes = view.first(start).toByteArray();
        consume(start);
        return item;
    }

    if (view.size() < 6)
        return std::nullopt;
    const quint8 command = quint8(view[5]);
    const FrameLayout layout =
        m_source == FrameSource::Terminal ? LayoutFromTerminal(command) : LayoutFromProgram(command);
    const int header = layout == FrameLayout::Request ? kRequestHeaderSize : kReplyHeaderSize;
    if (view.size() < header)
        return std::nullopt;

    const int length = qFromBigEndian<quint16>(view.data() + header - 2);
    if (length > m_maxDataLength) {
        item.verdict = Verdict::BadLength;
        item.bytes = view.first(header).toByteArray();
        consume(1);
        return item;
    }
    const qsizetype total = header + length + kChecksumSize;
    if (view.size() < total)
        return std::nullopt;

    item.bytes = view.first(total).toByteArray();
    if (std::optional<Frame> frame = ParseFrame(item.bytes, layout)) {
        item.verdict = Verdict::Frame;
        item.frame = std::move(*frame);
        consume(total);
    } else {
        // Resynchronise from the next byte: the length may be what was corrupted.
        item.verdict = Verdict::BadChecksum;
        consume(1);
    }
    return item;
}

} // namespace terminals
