/*
 * Converts the terminal's short-message data between bytes and values. Page replies are split into
 * 11-byte entries and become MessageEntry values. A single-message reply yields the text that
 * follows its entry bytes. An OutgoingMessage becomes the write request. Dates travel as three
 * bytes (year minus 2000, month, day) and user ids as five big-endian bytes. The text width and
 * text form follow the model and the extra-user-bytes flag, which are passed to the shared
 * terminal-text codec.
 */
#include "terminals/protocol/MessageCodec.h"

#include "terminals/protocol/TerminalText.h"

namespace terminals {

namespace {

// Each byte becomes two decimal digits with a leading zero, after a "20" prefix; bytes 24, 3, 9
// give "2024-03-09". Needs at least three bytes.
QString dateText(QByteArrayView b)
{
    return QStringLiteral("20%1-%2-%3")
        .arg(quint8(b[0]), 2, 10, QLatin1Char('0'))
        .arg(quint8(b[1]), 2, 10, QLatin1Char('0'))
        .arg(quint8(b[2]), 2, 10, QLatin1Char('0'));
}

void appendDate(QByteArray &out, const QDate &d)
{
    // The "yymmdd" digits of the date, as three bytes.
    out.append(char(d.year() % 100));
    out.append(char(d.month()));
    out.append(char(d.day()));
}

} // namespace

int MessagePageCount(const QString &model)
{
    // "K8 PRO", with the space, must match exactly, while the names in the list match as prefixes,
    // so "K8PRO2" also gets four pages.
    if (model == QLatin1String("K8 PRO"))
        return 4;
    for (const char *p : {"SU846", "K8VPRO", "K8NANO", "K8PRO", "LJ82PRO", "Y6HPRO", "Z48PRO", "FACE"})
        if (model.startsWith(QLatin1String(p)))
            return 4;
    return 1;
}

std::vector<MessageEntry> DecodeMessagePage(QByteArrayView reply, int page)
{
    std::vector<MessageEntry> out;
    // Stops after 50 entries or at the last whole 11-byte entry; a 30-byte reply yields at most
    // two entries and its last 8 bytes are ignored.
    for (int j = 0; j < kMessagesPerPage && qsizetype(j + 1) * kMessageEntrySize <= reply.size(); ++j) {
        const QByteArrayView e = reply.sliced(qsizetype{j} * kMessageEntrySize, kMessageEntrySize);
        if (e.first(5) == QByteArrayView("\xFF\xFF\xFF\xFF\xFF", 5))
            continue;
        MessageEntry m;
        // Ids count across pages, so entry 3 of page 2 gets 103; skipped empty entries keep their
        // index, so ids can have gaps.
        m.id = j + kMessagesPerPage * page;
        for (int i = 0; i < 5; ++i)
            m.userId = (m.userId << 8) | quint8(e[i]);
        m.startDate = dateText(e.sliced(5, 3));
        m.endDate = dateText(e.sliced(8, 3));
        out.push_back(m);
    }
    return out;
}

int MessageTextBytes(bool extraUserBytes)
{
    return extraUserBytes ? 96 : 48;
}

QString DecodeMessageText(QByteArrayView reply, const QString &model, bool extraUserBytes)
{
    // A reply of 11 bytes or fewer has no text after the entry bytes.
    if (reply.size() <= kMessageEntrySize)
        return {};
    const QByteArrayView text = reply.sliced(kMessageEntrySize);
    // The text is cut to 48 or 96 bytes before decoding; a shorter reply passes what it has.
    return DecodeTerminalText(text.first(std::min<qsizetype>(text.size(), MessageTextBytes(extraUserBytes))),
                              TextForm(model, extraUserBytes), model);
}

QByteArray MessageWriteRequest(const OutgoingMessage &m, const QString &model, bool extraUserBytes)
{
    QByteArray d;
    // Only the low 40 bits of the id are sent, most significant byte first.
    for (int i = 4; i >= 0; --i)
        d.append(char((m.userId >> (8 * i)) & 0xFF));
    appendDate(d, m.start);
    appendDate(d, m.end);
    // The text follows the 11 header bytes (5 id, 3 start, 3 end) and is encoded at the
    // MessageTextBytes width.
    d += EncodeTerminalText(m.text, TextForm(model, extraUserBytes), MessageTextBytes(extraUserBytes), model);
    return d;
}

} // namespace terminals
