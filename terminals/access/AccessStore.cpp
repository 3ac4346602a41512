/*
 * Reads and writes the door time zones and access groups in the AccessTime and AccessGroup tables.
 * Rows come from SELECT * and are mapped by column name in zoneFrom and groupFrom, with the
 * fourteen time columns named by AccessTimeColumns. A save first tries an UPDATE and falls back to
 * an INSERT with the same bound values when no row changed, so each save's value order must suit
 * both statements. Names are cut to kNameWidth characters, and zone times pass through
 * StoredAccessTime before storage.
 */
#include "terminals/access/AccessStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace terminals {

namespace {

// Width of the name column in both tables; longer names are cut, not refused.
constexpr int kNameWidth = 20;

AccessZone zoneFrom(const QSqlQuery &q)
{
    const QSqlRecord r = q.record();
    AccessZone zone;
    zone.id = r.value(QStringLiteral("AccessTimeid")).toInt();
    zone.name = r.value(QStringLiteral("AccessTimeName")).toString();
    // A missing column reads as an invalid value, which gives an empty time text.
    for (size_t i = 0; i < zone.times.size(); ++i)
        zone.times[i] = r.value(AccessTimeColumns()[i]).toString();
    return zone;
}

AccessGroupRow groupFrom(const QSqlQuery &q)
{
    const QSqlRecord r = q.record();
    AccessGroupRow group;
    group.id = r.value(QStringLiteral("AccessGroupid")).toInt();
    group.name = r.value(QStringLiteral("AccessGroupName")).toString();
    // Columns AccessTimeid1 to AccessTimeid4 fill zones[0] to zones[3].
    for (int i = 0; i < access::kZonesPerGroup; ++i)
        group.zones[size_t(i)] = r.value(QStringLiteral("AccessTimeid%1").arg(i + 1)).toInt();
    return group;
}

void setError(QString *error, const QSqlQuery &q)
{
    if (error)
        *error = q.lastError().text();
}

// Updates the row, or inserts it when none was there.
bool upsert(QSqlDatabase db, const QString &update, const QString &insert, const QVariantList &values, QString *error)
{
    QSqlQuery q(db);
    // Both statements bind the same list in the same order, which is why the id comes last in
    // both. An UPDATE that matched no row reports 0 affected rows, so the INSERT runs.
    for (const QString &sql : {update, insert}) {
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            setError(error, q);
            return false;
        }
        if (q.numRowsAffected() > 0)
            return true;
    }
    return true;
}

} // namespace

std::vector<AccessZone> ReadAccessZones(QSqlDatabase db, QString *error)
{
    std::vector<AccessZone> zones;
    QSqlQuery q(db);
    // Number order lets UpdateAccessRights stop at the first zone above the terminal's range.
    if (!q.exec(QStringLiteral("SELECT * FROM AccessTime ORDER BY AccessTimeid"))) {
        setError(error, q);
        return zones;
    }
    while (q.next())
        zones.push_back(zoneFrom(q));
    return zones;
}

std::vector<AccessGroupRow> ReadAccessGroups(QSqlDatabase db, QString *error)
{
    std::vector<AccessGroupRow> groups;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM AccessGroup ORDER BY AccessGroupid"))) {
        setError(error, q);
        return groups;
    }
    while (q.next())
        groups.push_back(groupFrom(q));
    return groups;
}

std::optional<AccessZone> ReadAccessZone(QSqlDatabase db, int id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM AccessTime WHERE AccessTimeid = ?"));
    q.addBindValue(id);
    // A failed query and a missing row both give nothing.
    if (!q.exec() || !q.next())
        return std::nullopt;
    return zoneFrom(q);
}

std::optional<AccessGroupRow> ReadAccessGroup(QSqlDatabase db, int id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM AccessGroup WHERE AccessGroupid = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return groupFrom(q);
}

bool SaveAccessZone(QSqlDatabase db, const AccessZone &zone, QString *error)
{
    QStringList sets;
    // Value order is name, the fourteen times, then id, matching the UPDATE's SET list and WHERE
    // and the INSERT's column list built below.
    QVariantList values{zone.name.left(kNameWidth)};
    for (size_t i = 0; i < zone.times.size(); ++i) {
        sets << AccessTimeColumns()[i] + QStringLiteral(" = ?");
        values << StoredAccessTime(zone.times[i]);
    }
    values << zone.id;
    const QString update = QStringLiteral("UPDATE AccessTime SET AccessTimeName = ?, ") + sets.join(QStringLiteral(", "))
        + QStringLiteral(" WHERE AccessTimeid = ?");
    QStringList columns{QStringLiteral("AccessTimeName")};
    for (const QString &c : AccessTimeColumns())
        columns << c;
    columns << QStringLiteral("AccessTimeid");
    // One placeholder per column: name, fourteen times and id, sixteen in all.
    const QString insert = QStringLiteral("INSERT INTO AccessTime (") + columns.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (") + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))
        + QLatin1Char(')');
    return upsert(db, update, insert, values, error);
}

bool SaveAccessGroup(QSqlDatabase db, const AccessGroupRow &group, QString *error)
{
    // Groups outside 2 to 16, e.g. 0, 1 or 17, are skipped and reported as saved.
    if (group.id < access::kFirstGroup || group.id > access::kLastGroup)
        return true;
    QVariantList values{group.name.left(kNameWidth)};
    // Zone numbers are stored as given, with 0 meaning no zone.
    for (int zone : group.zones)
        values << zone;
    values << group.id;
    return upsert(db,
                  QStringLiteral("UPDATE AccessGroup SET AccessGroupName = ?, AccessTimeid1 = ?, AccessTimeid2 = ?, "
                                 "AccessTimeid3 = ?, AccessTimeid4 = ? WHERE AccessGroupid = ?"),
                  QStringLiteral("INSERT INTO AccessGroup (AccessGroupName, AccessTimeid1, AccessTimeid2, AccessTimeid3, "
                                 "AccessTimeid4, AccessGroupid) VALUES (?, ?, ?, ?, ?, ?)"),
                  values, error);
}

QString AccessEntryText(int id, const std::optional<QString> &storedName)
{
    // E.g. id 3 with the name "Night" gives "3-Night", and without a row "3"; an empty stored name
    // gives "3-".
    return storedName ? QString::number(id) + QLatin1Char('-') + *storedName : QString::number(id);
}

} // namespace terminals
