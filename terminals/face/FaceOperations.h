#pragma once

#include "terminals/commands/CommandContext.h"
#include "terminals/machine/MachineInfo.h"
#include "terminals/records/RecordStorage.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace terminals {

// The face-terminal variants of the record, clock and parameter commands, through the context's
// face target (the session's face server and the terminal's serial).

// Request 268 from "0000-00-00 00:00:00" (new records) or "2010-01-01 00:00:00" (all). Each record of
// status 0 is stored with the sink's rules (a year 2010 read as 2018, RecStatus, face verify 16);
// status 1 done: Msg16 with the counts; else "no records" as the last error: Msg47 / Msg48; else
// Msg15. The new-record line stays quiet in real-time mode.
bool FaceReadNewRecords(const CommandContext &ctx, RecordSink &sink);
bool FaceReadAllRecords(const CommandContext &ctx, RecordSink &sink);
// The Checkinout row of one face record: the terminal's RecStatus overrides the check type, verify
// flag 16 (face). None for a time that is no date-time or a user id below 1.
std::optional<PunchRecord> FacePunch(qint64 userId, const QString &time, int checkType,
                                     const RecordStorageRules &rules);

// Request 50: the whole-hour offset east of UTC of the local time, the time, mode 3 and the time
// server. Msg2 / Msg1.
bool FaceSetTime(const CommandContext &ctx, const QDateTime &localNow, const QString &timeServer);
// Requests 96 (every record) then 58 (every user). Msg4 / Msg3.
bool FaceInitMachine(const CommandContext &ctx);
// Request 96. Msg116 / Msg117, also in real-time mode.
bool FaceClearRecords(const CommandContext &ctx);
// Requests 266 and 160: the firmware and serial, the user, template and record counts. No line.
bool FaceReadDeviceInfo(const CommandContext &ctx, TCountInfo &counts);

// The face terminal's parameters of the parameter dialog: the recognition level item (0, 1, 2)
// and the administrator password.
struct FaceParams {
    std::optional<int> levelItem;
    std::optional<QString> adminPassword;
};
// The level item of an identify threshold: below 55 item 0, from 55 to 79 item 1, from 80 item 2.
int FaceLevelItem(int identifyThreshold);
// The threshold written for an item: 35, 55, 80 (any other item: 80).
int FaceThresholdOfItem(int item);
// Requests 157 and 162 (administrator 1).
bool LoadFaceParams(const CommandContext &ctx, FaceParams &params);
// Request 130 when a level is given, then 163 when a password is given; nothing given: failure
// without a request. Msg14 / Msg13.
bool SaveFaceParams(const CommandContext &ctx, const FaceParams &params);

} // namespace terminals
