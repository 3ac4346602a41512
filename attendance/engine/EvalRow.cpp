/*
 * Describes MemRecord's columns for the platform's field list: each column ties a name, type and
 * width to a member of EvalRow. The list is built on the first call and kept in a function-local
 * static that every later call returns.
 */
#include "attendance/engine/EvalRow.h"

namespace attendance {

const platform::FieldList<EvalRow> &memRecordFields()
{
    using R = EvalRow;
    static const platform::FieldList<R> fields = [] {
        platform::FieldList<R> f;
        f.autoInc("Lsh", &R::Lsh).flt("Uid", &R::Uid).text("Ucode", 20, &R::Ucode);
        // Checktime is stored as 19-character text and parsed back on read; text that does not
        // parse becomes 0, day zero at midnight.
        f.custom(platform::FieldDef{QStringLiteral("Checktime"), platform::FieldType::Text, 19},
                 [](const R &r) { return QVariant(secondText(r.Checktime)); },
                 [](R &r, const QVariant &v) { r.Checktime = parseDateTimeText(v.toString()).value_or(0); });
        f.text("Udept", 50, &R::Udept).text("Uname", 50, &R::Uname).integer("Utype", &R::Utype)
            .text("Utypename", 20, &R::Utypename).integer("Sensorid", &R::Sensorid).text("Timename", 20, &R::Timename)
            .text("Disposeplan", 20, &R::Disposeplan).text("Errorshow", 20, &R::Errorshow)
            .boolean("Checked", &R::Checked).integer("UAttFlag", &R::UAttFlag)
            .text("UAttFlagName", 20, &R::UAttFlagName).integer("UWorktype", &R::UWorktype)
            .text("ULogid", 12, &R::ULogid).integer("gtype", &R::gtype);
        return f;
    }();
    return fields;
}

} // namespace attendance
