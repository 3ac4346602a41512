/*
 * Drives the simulated terminal from a test as a plain client. exchange writes one request and
 * blocks in waitReply, which feeds whatever the device delivers into a FrameReader and returns the
 * first frame that is neither unsolicited nor a keep-alive; rejected input and set-aside frames
 * pile up in rejects and unsolicited across calls until the test clears them. downloadNewRecords
 * chains such exchanges into a whole download and reports through Download how far it got.
 */
#pragma once

// A minimal blocking client for tests of the simulated terminal: it writes a request and waits for
// the reply on the test's thread while the simulator runs on its own. The program's own exchange
// code is not this.

#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/FrameReader.h"
#include "terminals/protocol/Record.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <optional>

namespace testlink {

class TestLink {
public:
    explicit TestLink(QIODevice &device) : m_device(device) {}

    // Unsolicited pushes, status reports and keep-alives are put aside.
    std::optional<terminals::Frame> exchange(quint32 id, quint8 command, const QByteArray &data = {}, int timeoutMs = 3000)
    {
        m_device.write(terminals::BuildRequest(id, command, data));
        // The same timeout is spent first on writing and then again on the reply, so one exchange
        // can take up to about twice timeoutMs.
        m_device.waitForBytesWritten(timeoutMs);
        return waitReply(command, timeoutMs);
    }

    std::optional<terminals::Frame> waitReply(quint8 command, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            // Frames already buffered from an earlier read are handed out before the device is
            // waited on again.
            while (auto item = m_reader.next()) {
                if (item->verdict != terminals::FrameReader::Verdict::Frame) {
                    rejects.push_back(item->verdict);
                    continue;
                }
                if (terminals::IsUnsolicitedDuring(item->frame.command, command)
                    || item->frame.command == terminals::cmd::KeepAlive) {
                    unsolicited.push_back(item->frame);
                    continue;
                }
                // The reply is not matched against the request's command; callers check it
                // themselves.
                return item->frame;
            }
            // The deadline covers the whole wait, not each read: after 1200 ms of a 3000 ms
            // timeout only 1800 ms remain.
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0 || !m_device.waitForReadyRead(int(left)))
                return std::nullopt;
            // Bytes after the last whole frame stay in the reader for the next call; reset drops
            // them.
            m_reader.append(m_device.readAll());
        }
    }

    qsizetype pendingBytes() const { return m_reader.pending(); }
    void reset() { m_reader.clear(); }

    std::vector<terminals::FrameReader::Verdict> rejects;
    std::vector<terminals::Frame> unsolicited;

private:
    QIODevice &m_device;
    terminals::FrameReader m_reader{terminals::FrameSource::Terminal};
};

inline QByteArray loginData(const QByteArray &password)
{
    // Always 24 bytes: the user name padded to 12 with zeros, then the password cut or padded to
    // 12.
    return QByteArray("admin").leftJustified(12, '\0') + password.left(12).leftJustified(12, '\0');
}

// The usual road of a download: handshake (logging in when asked), model, firmware page, counts,
// the new records in batches of 25, and the marks cleared once every record came.
struct Download {
    // Stays false on any failed step; the model and records gathered before the failure are kept.
    bool ok = false;
    QString model;
    std::vector<terminals::AttendanceRecord> records;
};

inline Download downloadNewRecords(TestLink &link, quint32 id, const QByteArray &password)
{
    using namespace terminals;
    Download result;
    auto hello = link.exchange(id, cmd::ReadCounts);
    // The first read doubles as the handshake; a reply with any other command ends the download.
    if (!hello || hello->command != 0xBC)
        return result;
    // A nonzero return code on the first read is taken as a request to log in.
    if (hello->returnCode != 0) {
        auto login = link.exchange(id, cmd::Login, loginData(password));
        if (!login || !IsAcceptedReply(*login, cmd::Login))
            return result;
    }
    auto model = link.exchange(id, cmd::ReadModel);
    auto page1 = link.exchange(id, cmd::ReadParamPage1);
    auto counts = link.exchange(id, cmd::ReadCounts);
    // The model and parameter-page replies need only arrive; the counts must be accepted and long
    // enough to hold bytes 15 to 17.
    if (!model || !page1 || !counts || !IsAcceptedReply(*counts, cmd::ReadCounts) || counts->data.size() < 18)
        return result;
    result.model = QString::fromLatin1(model->data.left(model->data.indexOf('\0')));
    // The new-record count is big-endian over three bytes; bytes 00 00 33 give 51.
    const int newCount = (quint8(counts->data[15]) << 16) | (quint8(counts->data[16]) << 8) | quint8(counts->data[17]);
    // For 51 records the batches ask for 25, 25 and 1; only the first uses FirstOfNew, the rest
    // Next.
    for (int batch = 0; batch * 25 < newCount; ++batch) {
        const int n = std::min(25, newCount - batch * 25);
        QByteArray request(2, '\0');
        request[0] = char(batch == 0 ? cmd::mode::FirstOfNew : cmd::mode::Next);
        request[1] = char(n);
        auto reply = link.exchange(id, cmd::ReadRecords, request);
        if (!reply || !IsAcceptedReply(*reply, cmd::ReadRecords))
            return result;
        auto list = DecodeRecordList(reply->data);
        if (!list)
            return result;
        result.records.insert(result.records.end(), list->begin(), list->end());
    }
    // The marks are cleared only when every announced record came, and never for an empty
    // download.
    if (int(result.records.size()) == newCount && newCount > 0) {
        // Four bytes: 0x02, then the count in three big-endian bytes as it was read.
        const QByteArray clear = QByteArray(1, '\x02') + QByteArray(1, char(newCount >> 16))
            + QByteArray(1, char(newCount >> 8)) + QByteArray(1, char(newCount));
        auto cleared = link.exchange(id, cmd::ClearRecords, clear);
        if (!cleared || !IsAcceptedReply(*cleared, cmd::ClearRecords))
            return result;
    }
    result.ok = true;
    return result;
}

} // namespace testlink
