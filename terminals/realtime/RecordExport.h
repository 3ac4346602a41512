#pragma once

#include "core/settings/BaseSet.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace terminals {

// The automatic export's settings ([CommSetting] of Att.ini, through BaseSet).
struct ExportSettings {
    bool EnableExport = false;
    QString ExportPath;
    int LenNumber = 0;
    QString FormatTime;
    bool EnableStatus = false;
    int LenStatus = 0;
    bool EnableSensorID = false;
    int LenSensorID = 0;
    int SpaceCharIndex = 1;
    int ExportOrder = 0;

    static ExportSettings from(const core::TBaseSet &b);
};

// One unexported punch with its status character.
struct ExportRow {
    QString Userid;
    QString CheckTime; // "yyyy-MM-dd HH:mm:ss"
    QString Sensorid;
    QString StatusChar;
};

// The separator by its index: 1 ",", 2 ";", 3 "_", 4 "/", 5 "-", 6 tab, 7 a blank, else none.
QString ExportSeparator(int index);
// The last `width` characters of eight zeros followed by the value; the value itself for width 0.
QString ExportPadded(const QString &value, int width);
// One line without its CR LF: user id, time, then the terminal and status columns in their order.
QString ExportLine(const ExportRow &row, const ExportSettings &settings);
// The day's file: ExportPath + "YYYYMMDD.txt".
QString ExportFilePath(const ExportSettings &settings, const QDate &day);

struct ExportResult {
    bool ok = true;
    int written = 0;
    QString error;
};

// Appends every punch not yet exported, in time order, to the day's file and then marks them
// exported in one transaction. Nothing (and no file) without such punches or with the export off.
// When the file cannot be written nothing is marked; the error is returned for the memo.
ExportResult ExportNewRecords(const QSqlDatabase &db, const ExportSettings &settings, const QDate &today);

} // namespace terminals
