#pragma once

#include "attendance/engine/CivilTime.h"
#include "platform/memtable/MemField.h"

#include <QString>

namespace attendance {

// The evaluation row of one kept punch of the person being evaluated (MemRecord).
struct EvalRow {
    qint64 Lsh = 0;
    double Uid = 0;
    QString Ucode;
    Seconds Checktime = 0;
    QString Udept, Uname;
    int Utype = 0;        // the status the punch counts as
    QString Utypename;    // the name of its recorded status
    int Sensorid = 0;
    QString Timename, Disposeplan, Errorshow;
    bool Checked = false; // a manual punch
    int UAttFlag = 0;
    QString UAttFlagName;
    int UWorktype = 0;
    QString ULogid;
    int gtype = 0;        // the recorded status
};

// MemRecord's fields: names, types and widths; Checktime as "yyyy-MM-dd HH:mm:ss".
const platform::FieldList<EvalRow> &memRecordFields();

} // namespace attendance
