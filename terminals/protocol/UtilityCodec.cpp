/*
 * Builds the data of several terminal requests (bells, status names, machine number, enrolment,
 * management cards) and reads a machine number back. Multi-byte numbers are written big-endian by
 * appendBigEndian.
 */
#include "terminals/protocol/UtilityCodec.h"

#include "terminals/protocol/TerminalText.h"

namespace terminals {

namespace {

void appendBigEndian(QByteArray &out, quint64 value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

QByteArray bell(int number, int hour, int minute, int weekdays)
{
    QByteArray d;
    d.append(char(number));
    d.append(char(hour));
    d.append(char(minute));
    d.append(char(weekdays));
    return d;
}

std::optional<QByteArray> cardBytes(const QString &text)
{
    const QString t = text.trimmed();
    // Surrounding spaces are ignored; an empty card becomes FF FF FF FF.
    if (t.isEmpty())
        return QByteArray(4, '\xFF');
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok);
    if (!ok || v > 0xFFFFFFFFull)
        return std::nullopt;
    QByteArray out;
    appendBigEndian(out, v, 4);
    return out;
}

} // namespace

std::vector<QByteArray> BellRequests(const std::vector<BellRow> &rows, int firstFreeSlot)
{
    std::vector<QByteArray> out;
    int index = 0;
    for (; index < int(rows.size()) && index < kBellSlots; ++index) {
        const QString &t = rows[size_t(index)].time;
        // Hour and minute come from fixed positions of "HH:MM"; a part that isn't a number gives
        // 0.
        out.push_back(bell(index + 1, t.mid(0, 2).toInt(), t.mid(3, 2).toInt(), rows[size_t(index)].weekdays));
    }
    // The index carries on from the rows: with three rows and firstFreeSlot 5, bells 1-3 come from
    // the rows and bells 4 and 5 are cleared.
    for (; index < firstFreeSlot && index < kBellSlots; ++index)
        out.push_back(bell(index + 1, 0, 0, 0));
    return out;
}

QStringList StatusNamesToSend(const QStringList &statusTexts)
{
    QStringList names;
    for (int i = 0; i < 16 && i < statusTexts.size(); ++i) {
        const QString &t = statusTexts[i];
        // For ["In", "Out", "2", "Lunch"] the third entry is just its own number, so only "In" and
        // "Out" are sent.
        if (t.isEmpty() || t == QString::number(i))
            break;
        names << t;
    }
    return names;
}

QByteArray StatusNamesRequest(const QStringList &names, const QString &model, bool extraUserBytes)
{
    const TerminalTextForm form = TextForm(model, extraUserBytes);
    const int slot = extraUserBytes ? 20 : 10;
    QByteArray d(1, char(std::min<qsizetype>(names.size(), 16)));
    for (int i = 0; i < 16; ++i)
        d += i < names.size() ? EncodeTerminalText(names[i], form, slot, model) : QByteArray(slot, '\0');
    return d;
}

QByteArray MachineNumberData(quint32 number)
{
    QByteArray d;
    appendBigEndian(d, number, 4);
    return d;
}

QString MachineNumberText(QByteArrayView r)
{
    if (r.size() < 4)
        return {};
    const quint32 v = (quint32(quint8(r[0])) << 24) | (quint32(quint8(r[1])) << 16) | (quint32(quint8(r[2])) << 8)
        | quint32(quint8(r[3]));
    return QString::number(v);
}

QByteArray EnrolRequest(quint64 userId, int templateNumber, int step)
{
    QByteArray d;
    appendBigEndian(d, userId, 5);
    d.append(char(templateNumber));
    d.append(char(step));
    return d;
}

std::optional<QByteArray> ManagementCardsRequest(const QString &addCard, const QString &deleteCard)
{
    const auto add = cardBytes(addCard);
    const auto del = cardBytes(deleteCard);
    if (!add || !del)
        return std::nullopt;
    QByteArray d = *add + *del + QByteArray(4, '\xFF');
    // The terminals' own rule: the first byte of each card decides (see the header).
    const int flags = (d[0] != 0 ? 1 : 0) + (d[4] != 0 ? 2 : 0);
    d.append(char(flags));
    return d;
}

} // namespace terminals
