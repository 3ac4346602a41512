#include "core/timezone/TimeZones.h"

#include "core/timezone/WindowsZones.h"

#include <QRegularExpression>

namespace core {

namespace {

// Zones the IANA data does not map get a fixed offset read from their display name.
QTimeZone fixedOffsetFromDisplay(const QString &display)
{
    static const QRegularExpression re(QStringLiteral("^\\(UTC([+-])(\\d\\d):(\\d\\d)\\)"));
    const auto m = re.match(display);
    if (!m.hasMatch())
        return QTimeZone(0);
    const int seconds = (m.captured(2).toInt() * 60 + m.captured(3).toInt()) * 60;
    return QTimeZone(m.captured(1) == QLatin1String("-") ? -seconds : seconds);
}

QString daylightName(const QString &standard)
{
    QString d = standard;
    d.replace(QLatin1String("Standard"), QLatin1String("Daylight"));
    return d;
}

} // namespace

TTimeZones::TTimeZones(const QByteArray &systemZoneId)
{
    const QByteArray systemId = systemZoneId.isEmpty() ? QTimeZone::systemTimeZoneId() : systemZoneId;
    const QByteArray systemWindowsId = QTimeZone::ianaIdToWindowsId(systemId);
    for (const WindowsZoneEntry &e : windowsZoneEntries()) {
        TTimeZone zone;
        zone.KeyName = QString::fromLatin1(e.keyName);
        zone.Display = QString::fromLatin1(e.display);
        zone.Std = zone.KeyName;
        zone.Dlt = daylightName(zone.KeyName);
        const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(e.keyName);
        zone.Rules = iana.isEmpty() ? fixedOffsetFromDisplay(zone.Display) : QTimeZone(iana);
        if (!zone.Rules.isValid())
            zone.Rules = fixedOffsetFromDisplay(zone.Display);
        auto [it, added] = m_zones.emplace(zone.Display, zone);
        // The first zone (in list order) that is the computer's own wins.
        if (added && !m_current && !systemWindowsId.isEmpty() && systemWindowsId == e.keyName)
            m_current = &it->second;
    }
}

QStringList TTimeZones::displayNames() const
{
    QStringList names;
    for (const auto &[display, zone] : m_zones)
        names << display;
    return names;
}

const TTimeZone *TTimeZones::FindZone(const QString &display) const
{
    const auto it = m_zones.find(display);
    return it == m_zones.end() ? nullptr : &it->second;
}

bool TTimeZones::UtcToZoneTime(const TTimeZone *zone, const QDateTime &utc, QDateTime &zoneTime)
{
    if (!zone || !utc.isValid())
        return false;
    QDateTime u = utc;
    u.setTimeSpec(Qt::UTC);
    const QDateTime local = u.toTimeZone(zone->Rules);
    zoneTime = QDateTime(local.date(), local.time()); // the zone's wall clock, as a plain local value
    return true;
}

bool TTimeZones::ZoneTimeToUtc(const TTimeZone *zone, const QDateTime &zoneTime, QDateTime &utc)
{
    if (!zone || !zoneTime.isValid())
        return false;
    // The offset is taken at the true instant, so times near a daylight-saving change convert exactly.
    const QDateTime inZone(zoneTime.date(), zoneTime.time(), zone->Rules);
    const QDateTime u = inZone.toUTC();
    utc = QDateTime(u.date(), u.time(), Qt::UTC);
    return true;
}

} // namespace core
