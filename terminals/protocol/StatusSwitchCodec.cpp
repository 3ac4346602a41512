/*
 * Reads and writes the two status-switching tables. The per-slot table holds one window per
 * weekday and one status; the per-weekday table holds eight windows, each with its own status. A
 * window is four bytes: start hour, start minute, end hour, end minute. Decoders read the reply
 * data; writers prepend the slot or weekday byte.
 */
#include "terminals/protocol/StatusSwitchCodec.h"

namespace terminals {

namespace {

SwitchWindow window(QByteArrayView b)
{
    // Reads four bytes in the order start hour, start minute, end hour, end minute.
    return {quint8(b[0]), quint8(b[1]), quint8(b[2]), quint8(b[3])};
}

void append(QByteArray &out, const SwitchWindow &w)
{
    out.append(char(w.startHour));
    out.append(char(w.startMinute));
    out.append(char(w.endHour));
    out.append(char(w.endMinute));
}

} // namespace

std::optional<StatusSwitchSlot> DecodeStatusSwitchReply(QByteArrayView reply)
{
    if (reply.size() < 29)
        return std::nullopt;
    StatusSwitchSlot s;
    for (int k = 0; k < 7; ++k)
        s.days[size_t(k)] = window(reply.sliced(qsizetype{4} * k, 4));
    s.status = quint8(reply[28]);
    return s;
}

QByteArray StatusSwitchWriteRequest(int slot, const StatusSwitchSlot &s)
{
    // The slot byte comes first, so the request is 1 + 28 + 1 = 30 bytes with the status at byte
    // 29.
    QByteArray d(1, char(slot));
    for (const SwitchWindow &w : s.days)
        append(d, w);
    d.append(char(s.status));
    return d;
}

std::optional<WeekdaySwitch> DecodeWeekdaySwitchReply(QByteArrayView reply, int weekday)
{
    if (reply.size() < 41)
        return std::nullopt;
    WeekdaySwitch w{};
    // The reply's first byte names the weekday it describes; on a mismatch every window is zero
    // with status 0.
    if (quint8(reply[0]) != weekday) {
        for (WeekdaySwitchWindow &x : w)
            x = {SwitchWindow{}, 0};
        return w;
    }
    for (int k = 0; k < 8; ++k) {
        // Window k sits at bytes 1+5k to 5+5k; the last one, k = 7, ends at byte 40, hence the
        // 41-byte minimum.
        const QByteArrayView b = reply.sliced(1 + 5 * k, 5);
        w[size_t(k)].times = window(b);
        const int status = quint8(b[4]);
        w[size_t(k)].status = status <= 7 ? std::optional<int>(status) : std::nullopt;
    }
    return w;
}

QByteArray WeekdaySwitchWriteRequest(int weekday, const WeekdaySwitch &w)
{
    QByteArray d(1, char(weekday));
    for (const WeekdaySwitchWindow &x : w) {
        // A window with no status goes out as five zeros even when its times are set; the request
        // is 1 + 8 × 5 = 41 bytes.
        if (!x.status) {
            d.append(QByteArray(5, '\0'));
            continue;
        }
        append(d, x.times);
        d.append(char(*x.status));
    }
    return d;
}

} // namespace terminals
