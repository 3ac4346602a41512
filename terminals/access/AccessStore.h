#pragma once

#include "terminals/access/AccessTime.h"

#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace terminals {

// A door time zone (AccessTime): its number, name and fourteen "HH:MM" texts.
struct AccessZone {
    int id = 0;
    QString name;
    std::array<QString, access::kTimesPerZone> times;
};

// An access group (AccessGroup): its number, name and four zones (0: none).
struct AccessGroupRow {
    int id = 0;
    QString name;
    std::array<int, access::kZonesPerGroup> zones{};
};

// Every stored zone (group) in number order; an empty list when the query fails (error set).
std::vector<AccessZone> ReadAccessZones(QSqlDatabase db, QString *error = nullptr);
std::vector<AccessGroupRow> ReadAccessGroups(QSqlDatabase db, QString *error = nullptr);
std::optional<AccessZone> ReadAccessZone(QSqlDatabase db, int id);
std::optional<AccessGroupRow> ReadAccessGroup(QSqlDatabase db, int id);

// Writes the zone, inserting its row when missing; a time that does not read as "HH:MM" is
// stored as "00:00", the name cut to its column. False with the database's text.
bool SaveAccessZone(QSqlDatabase db, const AccessZone &zone, QString *error = nullptr);
// The same for a group; the fixed groups 0 and 1 and numbers above 16 are never written (true).
bool SaveAccessGroup(QSqlDatabase db, const AccessGroupRow &group, QString *error = nullptr);

// A list entry: "n" for a number without a row, else "n-" and the name.
QString AccessEntryText(int id, const std::optional<QString> &storedName);

} // namespace terminals
