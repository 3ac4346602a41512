#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <map>
#include <optional>

namespace core {

// One zone of the catalogue: its names and its rules.
struct TTimeZone {
    QString KeyName;
    QString Display; // the name shown and stored, and the lookup key
    QString Dlt;     // daylight-time name
    QString Std;     // standard-time name
    QTimeZone Rules;
};

// The time zones terminals can stand in, sorted by display name without regard to case.
// Each caller builds its own catalogue.
class TTimeZones {
public:
    // systemZoneId: the computer's IANA zone; empty means the system's own.
    explicit TTimeZones(const QByteArray &systemZoneId = QByteArray());

    // Display names in the catalogue's order.
    QStringList displayNames() const;
    const TTimeZone *FindZone(const QString &display) const;
    const TTimeZone *CurrentZone() const { return m_current; }

    // Conversions with the zone's rules, daylight saving included; false without a zone.
    static bool UtcToZoneTime(const TTimeZone *zone, const QDateTime &utc, QDateTime &zoneTime);
    static bool ZoneTimeToUtc(const TTimeZone *zone, const QDateTime &zoneTime, QDateTime &utc);

private:
    struct CaseInsensitiveLess {
        bool operator()(const QString &a, const QString &b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
    };
    std::map<QString, TTimeZone, CaseInsensitiveLess> m_zones;
    const TTimeZone *m_current = nullptr;
};

} // namespace core
