/*
 * Loads and saves the bell list in an INI file by numbered slots, and checks and converts what the
 * bell editor enters. A list is loaded, edited through AddBell with times made uniform by
 * NormalBellTime, and saved back. The weekday helpers convert between the editor's Monday-first
 * check boxes and the stored mask.
 */
#include "terminals/params/RingTimes.h"

#include "platform/AppPaths.h"
#include "platform/IniFile.h"

#include <QTime>

namespace terminals {

namespace {

const QString kSection = QStringLiteral("RingTime");
QString timeKey(int slot) { return QStringLiteral("RingTime") + QString::number(slot); }
QString weekKey(int slot) { return QStringLiteral("RingWeek") + QString::number(slot); }

} // namespace

QString MachineInfoPath()
{
    return platform::appFile(QStringLiteral("MachineInfo.dat"));
}

RingTimeList LoadRingTimes(const platform::IniFile &file)
{
    RingTimeList list;
    for (int slot = 1; slot <= kBellSlots; ++slot) {
        const QString time = file.readString(kSection, timeKey(slot));
        const int mask = file.readInteger(kSection, weekKey(slot), 0);
        // A gap ends the list, so bells stored after a free slot are not loaded.
        if (time.isEmpty() || mask == 0) {
            list.firstFreeSlot = slot;
            return list;
        }
        list.rows.push_back({time, mask});
    }
    list.firstFreeSlot = kBellSlots + 1;
    return list;
}

bool SaveRingTimes(platform::IniFile &file, const std::vector<BellRow> &rows)
{
    bool ok = true;
    for (int slot = 1; slot <= kBellSlots; ++slot) {
        const bool used = slot <= int(rows.size());
        // Each write is attempted even after an earlier failure; ok only records that one failed.
        ok = file.writeString(kSection, timeKey(slot), used ? rows[slot - 1].time : QString()) && ok;
        ok = file.writeInteger(kSection, weekKey(slot), used ? rows[slot - 1].weekdays : 0) && ok;
    }
    return ok;
}

QString NormalBellTime(const QString &text)
{
    const QString t = text.trimmed();
    // Both "7:30" and "07:30" parse under one of these formats and come out as "07:30", so
    // AddBell's duplicate test sees them as the same time.
    for (const char *format : {"HH:mm", "H:mm"}) {
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return time.toString(QStringLiteral("HH:mm"));
    }
    return {};
}

AddBellResult AddBell(std::vector<BellRow> &rows, const QString &time, int weekdays)
{
    const QString normal = NormalBellTime(time);
    if (normal.isEmpty())
        return AddBellResult::InvalidTime;
    if (int(rows.size()) >= kBellSlots)
        return AddBellResult::Full;
    for (const BellRow &row : rows)
        if (row.time == normal)
            return AddBellResult::Duplicate;
    rows.push_back({normal, weekdays});
    return AddBellResult::Added;
}

int WeekdayMask(const WeekdayChecks &mondayFirst)
{
    int mask = 0;
    for (int i = 0; i < 7; ++i)
        if (mondayFirst[i])
            mask |= 1 << ((i + 1) % 7); // Monday bit 1 ... Saturday bit 6, Sunday bit 0
    return mask;
}

WeekdayChecks WeekdayChecksOf(int mask)
{
    WeekdayChecks checks{};
    for (int i = 0; i < 7; ++i)
        checks[i] = (mask >> ((i + 1) % 7)) & 1;
    return checks;
}

} // namespace terminals
