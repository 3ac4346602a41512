/*
 * Tests TTimeZones, a catalogue of zones built for a given computer zone id and searched by
 * display name. FindZone ignores case and returns null for an unknown name. CurrentZone is the
 * entry for the id passed in, or null when that id is unknown. The static UtcToZoneTime and
 * ZoneTimeToUtc convert with a zone's rules and return false for a null zone.
 */
#include "core/timezone/TimeZones.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// utc builds an instant with the UTC spec. wall keeps Qt's local-time default and holds the clock
// reading expected in the zone.
QDateTime utc(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC); }
QDateTime wall(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); }

TEST(TimeZones, CatalogueIsSortedAndLookedUpWithoutRegardToCase)
{
    const TTimeZones zones(QByteArray("Asia/Shanghai"));
    const QStringList names = zones.displayNames();
    ASSERT_GT(names.size(), 100);
    for (int i = 1; i < names.size(); ++i)
        EXPECT_LT(names[i - 1].compare(names[i], Qt::CaseInsensitive), 0);
    // Looked up in lower case to show that the match ignores case.
    const TTimeZone *china = zones.FindZone("(utc+08:00) beijing, chongqing, hong kong, urumqi");
    ASSERT_NE(china, nullptr);
    EXPECT_EQ(china->KeyName, "China Standard Time");
    EXPECT_EQ(china->Dlt, "China Daylight Time");
    EXPECT_EQ(zones.FindZone("(UTC+08:00) Atlantis"), nullptr);
    ASSERT_NE(zones.CurrentZone(), nullptr);
    // The id given at construction selects the current zone, here the one found above.
    EXPECT_EQ(zones.CurrentZone()->Display, china->Display);
    for (const QString &name : names)
        EXPECT_TRUE(zones.FindZone(name)->Rules.isValid()) << name.toStdString();
}

TEST(TimeZones, ConversionsFollowEachZonesRulesIncludingDaylightSaving)
{
    const TTimeZones zones(QByteArray("UTC"));
    struct Case { const char *display; QDateTime utc; QDateTime wall; };
    // Kathmandu's 5:45 offset checks a zone that is not a whole number of hours from UTC. At the
    // March change, 09:59 UTC reads 01:59 and 10:00 UTC reads 03:00, skipping the 02:00 hour. In
    // October, 02:00 UTC reads 03:00, back on UTC+1 after the autumn change.
    const Case cases[] = {
        {"(UTC+08:00) Beijing, Chongqing, Hong Kong, Urumqi", utc(2024, 1, 1, 16, 30), wall(2024, 1, 2, 0, 30)},
        {"(UTC) Coordinated Universal Time", utc(2024, 6, 1, 12, 0), wall(2024, 6, 1, 12, 0)},
        {"(UTC+05:45) Kathmandu", utc(2024, 6, 1, 0, 0), wall(2024, 6, 1, 5, 45)},
        // Pacific time: standard in January, daylight in July, and both sides of the March change.
        {"(UTC-08:00) Pacific Time (US & Canada)", utc(2024, 1, 15, 20, 0), wall(2024, 1, 15, 12, 0)},
        {"(UTC-08:00) Pacific Time (US & Canada)", utc(2024, 7, 15, 20, 0), wall(2024, 7, 15, 13, 0)},
        {"(UTC-08:00) Pacific Time (US & Canada)", utc(2024, 3, 10, 9, 59), wall(2024, 3, 10, 1, 59)},
        {"(UTC-08:00) Pacific Time (US & Canada)", utc(2024, 3, 10, 10, 0), wall(2024, 3, 10, 3, 0)},
        {"(UTC+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna", utc(2024, 10, 27, 2, 0), wall(2024, 10, 27, 3, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.display);
        const TTimeZone *zone = zones.FindZone(c.display);
        ASSERT_NE(zone, nullptr);
        QDateTime w, u;
        ASSERT_TRUE(TTimeZones::UtcToZoneTime(zone, c.utc, w));
        EXPECT_EQ(w, c.wall);
        ASSERT_TRUE(TTimeZones::ZoneTimeToUtc(zone, c.wall, u));
        EXPECT_EQ(u, c.utc); // exact, even right after a daylight-saving change
    }
}

TEST(TimeZones, NoZoneMeansNoConversionAndUnknownComputerZoneLeavesCurrentEmpty)
{
    // An unknown id leaves CurrentZone null, which then serves as the null zone for the second
    // conversion.
    const TTimeZones zones(QByteArray("Nowhere/Unknown"));
    EXPECT_EQ(zones.CurrentZone(), nullptr);
    QDateTime out;
    EXPECT_FALSE(TTimeZones::UtcToZoneTime(nullptr, utc(2024, 1, 1, 0, 0), out));
    EXPECT_FALSE(TTimeZones::ZoneTimeToUtc(zones.CurrentZone(), wall(2024, 1, 1, 0, 0), out));
}

} // namespace
