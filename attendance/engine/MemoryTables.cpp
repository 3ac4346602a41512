/*
 * Declares each memory table's fields and indexes by building a FieldList and passing it to the
 * table's define. Fields come out in the order of the chained calls, so the order of the calls is
 * the table's column order. Layouts that several tables share come from memRecFields, shiftFields
 * and abnorFields. The variants differ by extra fields, by whether MemoTime and gbreaktime are
 * present, or by a text width. Indexes combine the Lsh index PKey with a "PrimaryKey" index built
 * from a semicolon-separated field list.
 */
#include "attendance/engine/MemoryTables.h"

namespace attendance {

using platform::FieldList;
using platform::FieldType;
using platform::IndexDef;

namespace {

// Index on the auto-increment Lsh, reused by every table that has Lsh.
const IndexDef PKey{QStringLiteral("PKey"), {QStringLiteral("Lsh")}};

IndexDef primaryKey(const QString &fields)
{
    // Splits on ';': "Ucode;Udate" gives the field list {"Ucode", "Udate"} under the name
    // "PrimaryKey".
    return {QStringLiteral("PrimaryKey"), fields.split(QLatin1Char(';'))};
}

template <class Row>
FieldList<Row> memRecFields()
{
    // Shared by MemRec and MemRec2. MemRec2 appends Worktime after Times.
    FieldList<Row> f;
    f.autoInc("Lsh", &Row::Lsh).flt("Uid", &Row::Uid).text("Ucode", 20, &Row::Ucode).text("Udept", 50, &Row::Udept)
        .text("Uname", 50, &Row::Uname).text("Udate", 10, &Row::Udate).text("Uweek", 6, &Row::Uweek)
        .text("Utime", 1000, &Row::Utime).integer("Times", &Row::Times);
    return f;
}

// Uid ... Memo: the fields MemTab and MemTabTemp share.
template <class Row>
void shiftFields(FieldList<Row> &f, bool withUidS)
{
    f.flt("Uid", &Row::Uid);
    // Compiled only for row types that have a UidS member. TShiftRow has none, so for MemTab the
    // flag has no effect, and only MemUClass passes true.
    if constexpr (requires { &Row::UidS; })
        if (withUidS)
            f.text("UidS", 20, &Row::UidS);
    f.text("Ucode", 20, &Row::Ucode).text("UDate", 10, &Row::UDate).text("Udept", 50, &Row::Udept)
        .text("Uname", 50, &Row::Uname).text("TimeName", 20, &Row::TimeName)
        .text("OnTime", 16, &Row::OnTime).text("OffTime", 16, &Row::OffTime).text("SOntime", 16, &Row::SOntime)
        .text("SOfftime", 16, &Row::SOfftime).text("EOntime", 16, &Row::EOntime).text("EOfftime", 16, &Row::EOfftime)
        .integer("LateTime", &Row::LateTime).integer("EarlyTime", &Row::EarlyTime)
        .boolean("OnFlag", &Row::OnFlag).boolean("OffFlag", &Row::OffFlag)
        .flt("Workday", &Row::Workday).integer("WorkLong", &Row::WorkLong)
        .text("AOntime", 19, &Row::AOntime).text("AOfftime", 19, &Row::AOfftime)
        .text("TLate", 8, &Row::TLate).text("TEarly", 8, &Row::TEarly).text("TAdd", 8, &Row::TAdd)
        .boolean("IsNoIn", &Row::IsNoIn).boolean("IsNoOut", &Row::IsNoOut).boolean("IsNowork", &Row::IsNowork);
    // Only TMemUClassRow has NoworkReport, which lands between IsNowork and IsFreeTime.
    if constexpr (requires { &Row::NoworkReport; })
        f.text("NoworkReport", 20, &Row::NoworkReport);
    f.boolean("IsFreeTime", &Row::IsFreeTime).boolean("IsOverTime", &Row::IsOverTime).text("Memo", 20, &Row::Memo);
}

// AbnorFlag ... Checked, after MemoTime where the table has it.
template <class Row>
void abnorFields(FieldList<Row> &f)
{
    // Called after MemoTime in MemTab and MemUClass, and right after Memo in MemTabTemp.
    f.integer("AbnorFlag", &Row::AbnorFlag).text("AOntime2", 8, &Row::AOntime2).text("AOfftime2", 8, &Row::AOfftime2)
        .text("UWorktime", 8, &Row::UWorktime).text("UWorkname", 50, &Row::UWorkname)
        .text("AWorktime", 8, &Row::AWorktime).boolean("Checked", &Row::Checked);
}

FieldList<TMemRecordRow> memRecordFields(bool second)
{
    using R = TMemRecordRow;
    FieldList<R> f;
    f.autoInc("Lsh", &R::Lsh).flt("Uid", &R::Uid);
    // MemRecord2 puts UidS right after Uid and ends with Userid, while MemRecord ends with gtype.
    // Both share the same fields in between.
    if (second)
        f.text("UidS", 20, &R::UidS);
    f.text("Ucode", 20, &R::Ucode).text("Checktime", 19, &R::Checktime).text("Udept", 50, &R::Udept)
        .text("Uname", 50, &R::Uname).integer("Utype", &R::Utype).text("Utypename", 20, &R::Utypename)
        .integer("Sensorid", &R::Sensorid).text("Timename", 20, &R::Timename).text("Disposeplan", 20, &R::Disposeplan)
        .text("Errorshow", 20, &R::Errorshow).boolean("Checked", &R::Checked).integer("UAttFlag", &R::UAttFlag)
        .text("UAttFlagName", 20, &R::UAttFlagName).integer("UWorktype", &R::UWorktype).text("ULogid", 12, &R::ULogid);
    if (!second)
        f.integer("gtype", &R::gtype);
    else
        f.text("Userid", 20, &R::Userid);
    return f;
}

FieldList<TMemDayListRow> memDayListFields(int timeTableWidth)
{
    using R = TMemDayListRow;
    FieldList<R> f;
    f.autoInc("Lsh", &R::Lsh).text("UDept", 50, &R::UDept).flt("Uid", &R::Uid).text("Ucode", 20, &R::Ucode)
        .text("UName", 50, &R::UName).text("UDate", 10, &R::UDate).text("UWeek", 10, &R::UWeek)
        .each("TimeTable", 1, FieldType::Text, timeTableWidth, &R::TimeTable)
        .each("CheckTime", 1, FieldType::Text, 5, &R::CheckTime)
        .integer("LateTime", &R::LateTime).integer("EarlyTime", &R::EarlyTime)
        .flt("AbsentTime", &R::AbsentTime).flt("OverTime", &R::OverTime).flt("WorkTime", &R::WorkTime)
        .text("LeaveClass", 50, &R::LeaveClass).flt("LeaveTime", &R::LeaveTime)
        .integer("LateTimes", &R::LateTimes).integer("EarlyTimes", &R::EarlyTimes)
        .flt("AbsentDays", &R::AbsentDays).flt("ActualDays", &R::ActualDays).flt("GCTime", &R::GCTime)
        .flt("QJTime", &R::QJTime).integer("TimeNumber", &R::TimeNumber)
        .flt("fLateTime", &R::fLateTime).flt("fEarlyTime", &R::fEarlyTime).flt("fAbsentTime", &R::fAbsentTime)
        .flt("fOverTime", &R::fOverTime);
    return f;
}

} // namespace

void defineMemRec(TMemRec &t)
{
    // MemRec keeps Worktime out of the table even though the row type has it.
    t.define(memRecFields<TMemRecRow>(), {PKey, primaryKey("Ucode;Udate")});
}

void defineMemRec2(TMemRec &t)
{
    auto f = memRecFields<TMemRecRow>();
    f.flt("Worktime", &TMemRecRow::Worktime);
    t.define(std::move(f), {PKey, primaryKey("Ucode;Udate")});
}

void defineMemClass(TMemClass &t)
{
    using R = TMemClassRow;
    FieldList<R> f;
    f.flt("Uid", &R::Uid).text("Ucode", 20, &R::Ucode).text("UDate", 10, &R::UDate).text("TimeName", 20, &R::TimeName)
        .text("OnTime", 16, &R::OnTime).text("OffTime", 16, &R::OffTime);
    // Has no Lsh, so only the UDate;TimeName index is defined.
    t.define(std::move(f), {primaryKey("UDate;TimeName")});
}

void defineMemTab(TMemTab &t)
{
    FieldList<TShiftRow> f;
    shiftFields(f, false);
    // MemoTime comes before the abnormal fields, and gbreaktime ends the table.
    f.text("MemoTime", 8, &TShiftRow::MemoTime);
    abnorFields(f);
    f.text("gbreaktime", 8, &TShiftRow::gbreaktime);
    t.define(std::move(f), {primaryKey("UDate;TimeName")});
}

void defineMemTabTemp(TMemTab &t)
{
    FieldList<TShiftRow> f;
    shiftFields(f, false);
    // Neither MemoTime nor gbreaktime is listed, so TShiftRow's values for them are not stored in
    // MemTabTemp.
    abnorFields(f);
    t.define(std::move(f), {primaryKey("UDate;TimeName")});
}

void defineMemUClass(TMemUClass &t)
{
    using R = TMemUClassRow;
    FieldList<R> f;
    f.autoInc("Lsh", &R::Lsh);
    // Lsh first, then the shift fields with UidS after Uid, and later NoworkReport.
    shiftFields(f, true);
    f.text("MemoTime", 8, &R::MemoTime);
    abnorFields(f);
    // The extra MemUClass fields follow gbreaktime, and Userid is last.
    f.text("gbreaktime", 8, &R::gbreaktime).text("gshifttime", 8, &R::gshifttime).text("OnTime2", 5, &R::OnTime2)
        .text("OffTime2", 5, &R::OffTime2).text("ShiftTime", 11, &R::ShiftTime).text("Userid", 20, &R::Userid);
    t.define(std::move(f), {primaryKey("UDate;TimeName")});
}

void defineMemRecord(TMemRecord &t)
{
    // Three indexes: Lsh, ULogid as "PKey2", and Ucode;Checktime.
    t.define(memRecordFields(false),
             {PKey, {QStringLiteral("PKey2"), {QStringLiteral("ULogid")}}, primaryKey("Ucode;Checktime")});
}

void defineMemRecord2(TMemRecord &t)
{
    t.define(memRecordFields(true),
             {PKey, {QStringLiteral("PKey2"), {QStringLiteral("ULogid")}}, primaryKey("Ucode;Checktime")});
}

void defineMemAbnor(TMemAbnor &t)
{
    using R = TMemAbnorRow;
    FieldList<R> f;
    // Userid is the last column, after Remark.
    f.autoInc("Lsh", &R::Lsh).flt("Uid", &R::Uid).text("UidS", 20, &R::UidS).text("Ucode", 20, &R::Ucode)
        .text("Udept", 50, &R::Udept).text("Uname", 50, &R::Uname).text("Begintime", 19, &R::Begintime)
        .text("Endtime", 19, &R::Endtime).text("Abnorshow", 20, &R::Abnorshow).text("Timelong", 20, &R::Timelong)
        .flt("Workday", &R::Workday).text("Worklong", 20, &R::Worklong).text("Remark", 250, &R::Remark)
        .text("Userid", 20, &R::Userid);
    t.define(std::move(f), {PKey, primaryKey("Ucode;Begintime")});
}

void defineMemDay(TMemDay &t)
{
    using R = TMemDayRow;
    FieldList<R> f;
    f.flt("Uid", &R::Uid).text("Ucode", 20, &R::Ucode).text("Uname", 50, &R::Uname).text("Udept", 50, &R::Udept)
        .each("Day", 1, FieldType::Text, 50, &R::Day)
        .integer("LateTimes", &R::LateTimes).integer("EarlyTimes", &R::EarlyTimes)
        .flt("AbsentDays", &R::AbsentDays).flt("ActualDays", &R::ActualDays);
    t.define(std::move(f), {primaryKey("Ucode")});
}

void defineMemDayList(TMemDayList &t)
{
    // TimeTable entries are 20 characters wide here.
    t.define(memDayListFields(20), {PKey, primaryKey("UCode;UDate")});
}

void defineMemDayList2(TMemDayList &t)
{
    // Same layout as MemDayList except that TimeTable entries are 11 wide, so longer names are cut
    // when stored.
    t.define(memDayListFields(11), {PKey, primaryKey("UCode;UDate")});
}

void defineMemDayHour(TMemDayHour &t)
{
    using R = TMemDayHourRow;
    FieldList<R> f;
    // Float arrays pass width 0.
    f.flt("Uid", &R::Uid).text("Ucode", 20, &R::Ucode).text("Uname", 50, &R::Uname).text("Udept", 50, &R::Udept)
        .each("Day", 1, FieldType::Float, 0, &R::Day).each("Over", 1, FieldType::Float, 0, &R::Over);
    t.define(std::move(f), {primaryKey("Ucode")});
}

void defineMemUser(TMemUser &t)
{
    using R = TMemUserRow;
    FieldList<R> f;
    // lPhotoData is the only memo field among all these tables.
    f.autoInc("Lsh", &R::Lsh).flt("Uid", &R::Uid).text("Ucode", 20, &R::Ucode).text("Uname", 50, &R::Uname)
        .text("Upwd", 10, &R::Upwd).text("UCardNo", 10, &R::UCardNo).integer("UAuth", &R::UAuth)
        .integer("Udept", &R::Udept).integer("Ugroup", &R::Ugroup).integer("Uattmode", &R::Uattmode)
        .integer("UFP1", &R::UFP1).integer("UFP2", &R::UFP2).integer("lRegStatus", &R::lRegStatus)
        .integer("lPhotoType", &R::lPhotoType).integer("lPhotoLen", &R::lPhotoLen).memo("lPhotoData", &R::lPhotoData)
        .integer("Uadmingroup", &R::Uadmingroup);
    t.define(std::move(f), {PKey, primaryKey("Ucode")});
}

} // namespace attendance
