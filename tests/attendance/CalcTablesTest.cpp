// The calculation's memory tables: their definitions, the texts cut to their widths, the running
// row numbers, and a new definition emptying them.

#include "attendance/engine/CalcTables.h"

#include <gtest/gtest.h>

using namespace attendance;

namespace {

TEST(CalcTables, AreDefinedInTheirOrderWithFieldsAndIndexes)
{
    CalcTables calc;
    QStringList names;
    // `all()` lists the tables in their definition order, fifteen in total.
    for (auto *t : calc.all())
        names << t->name();
    EXPECT_EQ(names, QStringList({"MemRec", "MemRec2", "MemClass", "MemTab", "MemTabTemp", "MemUClass", "MemRecord",
                                  "MemRecord2", "MemAbnor", "MemDay", "MemDayList", "MemDayHour", "MemDayList2", "MemUser",
                                  "MemStat"}));

    // Field count, first and last field, and text widths that other parts rely on.
    struct Case {
        // MemStat has no fields, so its first and last names are null and the field checks are
        // skipped for it.
        platform::AbstractMemTable *table;
        int fields;
        const char *first, *last;
        std::vector<std::pair<const char *, int>> widths;
    };
    const Case cases[] = {
        {&calc.MemRec, 9, "Lsh", "Times", {{"Utime", 1000}, {"Uweek", 6}}},
        {&calc.MemRec2, 10, "Lsh", "Worktime", {{"Udate", 10}}},
        {&calc.MemClass, 6, "Uid", "OffTime", {{"OnTime", 16}}},
        {&calc.MemTab, 38, "Uid", "gbreaktime", {{"MemoTime", 8}, {"AOntime", 19}}},
        {&calc.MemTabTemp, 36, "Uid", "Checked", {{"UWorkname", 50}}},
        {&calc.MemUClass, 46, "Lsh", "Userid", {{"UidS", 20}, {"NoworkReport", 20}, {"ShiftTime", 11}, {"OnTime2", 5}, {"Userid", 20}}},
        {&calc.MemRecord, 18, "Lsh", "gtype", {{"Checktime", 19}, {"ULogid", 12}}},
        {&calc.MemRecord2, 19, "Lsh", "Userid", {{"UidS", 20}, {"Userid", 20}}},
        {&calc.MemAbnor, 14, "Lsh", "Userid", {{"Remark", 250}, {"Begintime", 19}, {"Userid", 20}}},
        {&calc.MemDay, 39, "Uid", "ActualDays", {{"Day1", 50}, {"Day31", 50}}},
        {&calc.MemDayList, 37, "Lsh", "fOverTime", {{"TimeTable1", 20}, {"TimeTable4", 20}, {"CheckTime8", 5}}},
        {&calc.MemDayHour, 66, "Uid", "Over31", {}},
        {&calc.MemDayList2, 37, "Lsh", "fOverTime", {{"TimeTable1", 11}}},
        {&calc.MemUser, 17, "Lsh", "Uadmingroup", {{"Upwd", 10}, {"UCardNo", 10}}},
        {&calc.MemStat, 0, nullptr, nullptr, {}},
    };
    for (const Case &c : cases) {
        const auto t = c.table;
        ASSERT_EQ(t->fieldCount(), c.fields) << t->name().toStdString();
        if (c.fields == 0)
            continue;
        EXPECT_EQ(t->fieldDef(0).name, QString::fromLatin1(c.first)) << t->name().toStdString();
        EXPECT_EQ(t->fieldDef(c.fields - 1).name, QString::fromLatin1(c.last)) << t->name().toStdString();
        // Only the listed text fields are checked, each by its index and its declared width.
        for (const auto &[field, width] : c.widths) {
            const int i = t->fieldIndex(QString::fromLatin1(field));
            ASSERT_GE(i, 0) << t->name().toStdString() << "." << field;
            EXPECT_EQ(t->fieldDef(i).width, width) << t->name().toStdString() << "." << field;
        }
        // A freshly built `CalcTables` holds no rows.
        EXPECT_EQ(t->rowCount(), 0);
    }
    // MemDayHour's day columns are numbers, unlike MemDay's text columns of width 50.
    EXPECT_EQ(calc.MemDayHour.fieldDef(calc.MemDayHour.fieldIndex("Day31")).type, platform::FieldType::Float);

    std::vector<QString> recordIndexes;
    for (const auto &ix : calc.MemRecord.indexes())
        recordIndexes.push_back(ix.name + "=" + ix.fields.join(';'));
    // Each index is shown as its name and its fields joined by semicolons. The composite key keeps
    // its field order.
    EXPECT_EQ(recordIndexes, (std::vector<QString>{"PKey=Lsh", "PKey2=ULogid", "PrimaryKey=Ucode;Checktime"}));
}

TEST(CalcTables, CutTextsAndNumberTheirRows)
{
    CalcTables calc;
    TMemRecRow r;
    r.Utime = QString(1200, '1');
    // Appending cuts the 1200-character `Utime` to its width of 1000 and numbers `Lsh` from 1.
    calc.MemRec.append(r);
    calc.MemRec.append(r);
    EXPECT_EQ(calc.MemRec.row(0).Utime.size(), 1000);
    EXPECT_EQ(calc.MemRec.row(1).Lsh, 2);
    TMemDayRow day;
    // `Day` is indexed from 0, so index 30 is field `Day31`. The 80 characters are cut to 50.
    day.Day[30] = QString(80, 'd');
    calc.MemDay.append(day);
    EXPECT_EQ(calc.MemDay.value(0, "Day31").toString().size(), 50);

    // `define()` rebuilds every table, dropping the rows appended above.
    calc.define(); // a new definition empties them all
    EXPECT_EQ(calc.MemRec.rowCount(), 0);
    EXPECT_EQ(calc.MemDay.rowCount(), 0);
}

} // namespace
