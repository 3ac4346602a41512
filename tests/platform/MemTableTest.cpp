// Memory tables: typed rows with a field list, widths, auto-increment, named filters, sorting,
// locating, run-time columns, and the one table model that shows any of them.

#include "platform/memtable/MemTable.h"
#include "platform/memtable/MemTableModel.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Person {
    qint64 Lsh = 0;
    QString Ucode, Uname;
    double Uid = 0;
    int Times = 0;
    bool Checked = false;
    std::array<QString, 3> Day;
};

class MemTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FieldList<Person> f;
        f.autoInc("Lsh", &Person::Lsh).text("Ucode", 5, &Person::Ucode).text("Uname", 8, &Person::Uname)
            .flt("Uid", &Person::Uid).integer("Times", &Person::Times).boolean("Checked", &Person::Checked)
            .each("Day", 1, FieldType::Text, 2, &Person::Day);
        t.define(std::move(f), {{"PKey", {"Lsh"}}, {"PrimaryKey", {"Ucode", "Uname"}}});
    }
    void add(const QString &code, const QString &name, double uid = 0, int times = 0)
    {
        Person p;
        p.Ucode = code;
        p.Uname = name;
        p.Uid = uid;
        p.Times = times;
        t.append(p);
    }
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < t.rowCount(); ++i)
            out << t.row(i).Uname;
        return out;
    }

    MemTable<Person> t{"People"};
};

TEST_F(MemTableTest, AppendCutsTextsToTheirWidthAndNumbersRows)
{
    Person p;
    p.Ucode = "1234567";
    p.Uname = "A very long name";
    p.Day[2] = "abc";
    t.append(p);
    t.append(p);
    EXPECT_EQ(t.row(0).Ucode, "12345");
    EXPECT_EQ(t.row(0).Uname, "A very l");
    EXPECT_EQ(t.value(0, "Day3").toString(), "ab");
    EXPECT_EQ(t.row(0).Lsh, 1);
    EXPECT_EQ(t.row(1).Lsh, 2);

    // Edits through the field list and through edit() are cut too.
    EXPECT_TRUE(t.setValue(0, t.fieldIndex("uname"), "Another long one"));
    EXPECT_EQ(t.row(0).Uname, "Another ");
    t.edit(1, [](Person &r) { r.Ucode = "99999999"; });
    EXPECT_EQ(t.row(1).Ucode, "99999");

    t.close(); // closing empties and restarts the numbering
    EXPECT_EQ(t.rowCount(), 0);
    t.append(p);
    EXPECT_EQ(t.row(0).Lsh, 1);
}

TEST_F(MemTableTest, FieldsAreReachedByNameWithoutRegardToCase)
{
    EXPECT_EQ(t.fieldCount(), 9);
    EXPECT_EQ(t.fieldIndex("UCODE"), 1);
    EXPECT_EQ(t.fieldIndex("day1"), 6);
    EXPECT_EQ(t.fieldIndex("Nope"), -1);
    EXPECT_EQ(t.fieldDef(2).width, 8);
    EXPECT_EQ(t.fieldDef(5).type, FieldType::Boolean);
    add("1", "a", 7.5, 3);
    EXPECT_EQ(t.value(0, "uid").toDouble(), 7.5);
    EXPECT_EQ(t.value(0, "TIMES").toInt(), 3);
    EXPECT_FALSE(t.value(0, "missing").isValid());
    EXPECT_FALSE(t.value(5, 0).isValid());
    EXPECT_FALSE(t.setValue(5, 0, 1));
}

TEST_F(MemTableTest, NamedFiltersSortingAndLocating)
{
    add("3", "carol", 3, 1);
    add("1", "Bob", 1, 0);
    add("2", "alice", 2, 5);
    add("4", "bob", 4, 2);

    ASSERT_TRUE(t.sortBy({"Uname"}));
    EXPECT_EQ(names(), QStringList({"alice", "Bob", "bob", "carol"})); // case-insensitive and stable
    ASSERT_TRUE(t.sortByIndex("primarykey"));
    EXPECT_EQ(names(), QStringList({"Bob", "alice", "carol", "bob"}));
    EXPECT_FALSE(t.sortBy({"NoSuchField"}));
    EXPECT_FALSE(t.sortByIndex("NoSuchIndex"));

    t.setFilter("with punches", [](const Person &p) { return p.Times > 0; });
    EXPECT_TRUE(t.filtered());
    EXPECT_EQ(t.filterName(), "with punches");
    EXPECT_EQ(names(), QStringList({"alice", "carol", "bob"}));
    EXPECT_EQ(t.allRows().size(), 4u);
    EXPECT_EQ(t.locate({"uname"}, {"BOB"}), 2);          // the visible "bob", not the filtered "Bob"
    EXPECT_EQ(t.locate({"Ucode", "Uid"}, {"3", 3.0}), 1);
    EXPECT_FALSE(t.locate({"Ucode"}, {"1"}));            // filtered out
    EXPECT_FALSE(t.locate({"Ucode"}, {"3", "x"}));       // field and value lists differ

    add("5", "dave", 5, 0);                              // hidden by the filter at once
    EXPECT_EQ(t.rowCount(), 3);
    t.edit(0, [](Person &p) { p.Times = 0; });           // an edit can move a row out
    EXPECT_EQ(names(), QStringList({"carol", "bob"}));
    t.clearFilter();
    EXPECT_EQ(t.rowCount(), 5);
    t.removeAt(0);
    EXPECT_EQ(t.rowCount(), 4);
}

TEST_F(MemTableTest, SortingComparesEachFieldByItsType)
{
    // Numbers as numbers ("10" after "9"), texts without regard to case, flags false first,
    // array elements by their own type; equal keys keep their order.
    struct Row {
        const char *code, *name;
        double uid;
        int times;
        bool checked;
        const char *day2;
    } rows[] = {{"a", "r1", 10, 2, true, "x"}, {"B", "r2", 9, 2, false, "Y"}, {"b", "r3", 9, 1, true, "x"},
                {"A", "r4", 10, 1, false, "y"}, {"c", "r5", -1, 3, false, ""}};
    for (const Row &r : rows) {
        Person p;
        p.Ucode = QString::fromLatin1(r.code);
        p.Uname = QString::fromLatin1(r.name);
        p.Uid = r.uid;
        p.Times = r.times;
        p.Checked = r.checked;
        p.Day[1] = QString::fromLatin1(r.day2);
        t.append(p);
    }
    const struct {
        QStringList keys;
        QStringList order;
    } cases[] = {
        {{"Uid"}, {"r5", "r2", "r3", "r1", "r4"}},
        {{"Ucode", "Times"}, {"r4", "r1", "r3", "r2", "r5"}},
        {{"Checked", "Uid"}, {"r5", "r2", "r4", "r3", "r1"}},
        {{"Day2"}, {"r5", "r3", "r1", "r2", "r4"}},
        {{"Times", "Uname"}, {"r3", "r4", "r1", "r2", "r5"}},
        {{"Lsh"}, {"r1", "r2", "r3", "r4", "r5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys.join(';').toStdString());
        ASSERT_TRUE(t.sortBy(c.keys));
        EXPECT_EQ(names(), c.order);
    }
}

TEST_F(MemTableTest, ATableFilledApartIsSwappedInWithOneResetAndTheFilterKept)
{
    add("1", "old");
    t.setFilter("without x", [](const Person &p) { return !p.Uname.startsWith('x'); });
    MemTableModel model(&t);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    MemTable<Person> apart("People");
    FieldList<Person> f;
    f.autoInc("Lsh", &Person::Lsh).text("Ucode", 5, &Person::Ucode).text("Uname", 8, &Person::Uname);
    apart.define(std::move(f));
    for (const char *name : {"new1", "x-hidden", "new2"}) {
        Person p;
        p.Uname = QString::fromLatin1(name);
        apart.append(p);
    }

    t.swapContents(apart);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(names(), QStringList({"new1", "new2"}));
    EXPECT_EQ(t.filterName(), "without x");
    EXPECT_EQ(t.allRows().size(), 3u);
    Person next;
    next.Uname = "new3";
    t.append(next);
    EXPECT_EQ(t.row(2).Lsh, 4); // the numbering goes on from the rows swapped in
    EXPECT_EQ(apart.fieldCount(), 9);
    ASSERT_EQ(apart.rowCount(), 1);
    EXPECT_EQ(apart.row(0).Uname, "old");
}

TEST_F(MemTableTest, RowsSetAsideComeBackUnchangedWithTheFieldsAndFilterKept)
{
    for (const char *name : {"a", "x-hidden", "b"})
        add("1", QString::fromLatin1(name));
    t.setFilter("without x", [](const Person &p) { return !p.Uname.startsWith('x'); });
    MemTableModel model(&t);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    MemTable<Person> aside("People");
    t.swapRows(aside);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 9); // the grid keeps its columns while the rows are away
    EXPECT_EQ(t.filterName(), "without x");

    t.swapRows(aside);
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(names(), QStringList({"a", "b"}));
    EXPECT_EQ(aside.allRows().size(), 0u);
    add("2", "c");
    EXPECT_EQ(t.row(2).Lsh, 4); // the numbering goes on from the rows given back
}

// Rows are kept in blocks: a table of several blocks keeps every row and its place through
// appends, removals that shift rows across a block's edge, sorting, and emptying.
TEST_F(MemTableTest, ManyRowsKeepTheirOrderAcrossStorageBlocks)
{
    const int count = int(3 * RowStore<Person>::kRowsPerBlock) + 7;
    for (int i = 0; i < count; ++i)
        add(QString::number(count - i), QStringLiteral("p%1").arg(count - i), count - i);
    ASSERT_EQ(t.rowCount(), count);
    EXPECT_EQ(t.row(count - 1).Uname, "p1");
    EXPECT_EQ(t.row(count - 1).Lsh, count);

    const int edge = int(RowStore<Person>::kRowsPerBlock);
    const QString afterEdge = t.row(edge).Uname;
    t.removeAt(edge - 1); // the first row of the next block moves into this one
    t.removeAt(0);
    ASSERT_EQ(t.rowCount(), count - 2);
    EXPECT_EQ(t.row(edge - 2).Uname, afterEdge);
    EXPECT_EQ(t.row(count - 3).Uname, "p1");

    ASSERT_TRUE(t.sortBy({"Uid"}));
    std::vector<double> uids;
    for (const Person &p : t.allRows())
        uids.push_back(p.Uid);
    ASSERT_EQ(uids.size(), std::size_t(count - 2));
    EXPECT_TRUE(std::is_sorted(uids.begin(), uids.end()));
    EXPECT_EQ(t.row(0).Uname, "p1");
    EXPECT_EQ(t.row(count - 3).Uname, QStringLiteral("p%1").arg(count - 1));
    EXPECT_EQ(t.allRows().toVector().size(), std::size_t(count - 2));

    while (t.rowCount() > 0) // down to nothing, one block given back after another
        t.removeAt(t.rowCount() - 1);
    add("9", "again");
    EXPECT_EQ(names(), QStringList({"again"}));
    t.clear();
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_TRUE(t.allRows().empty());
    add("8", "fresh");
    EXPECT_EQ(names(), QStringList({"fresh"}));
}

TEST(DynamicMemTable, ColumnsMadeAtRunTime)
{
    MemTable<DynamicRow> stat("MemStat");
    EXPECT_EQ(stat.fieldCount(), 0);
    FieldList<DynamicRow> f;
    addDynamicField(f, {"Ucode", FieldType::Text, 4});
    addDynamicField(f, {"Late", FieldType::Float, 0});
    stat.define(std::move(f));
    stat.append({"12345678", 1.5});
    stat.append({"2"}); // shorter rows are filled as they are written
    EXPECT_EQ(stat.value(0, "ucode").toString(), "1234");
    EXPECT_EQ(stat.value(0, "Late").toDouble(), 1.5);
    EXPECT_FALSE(stat.value(1, "Late").isValid());
    EXPECT_TRUE(stat.setValue(1, 1, 2.5));
    EXPECT_EQ(stat.value(1, "Late").toDouble(), 2.5);
    ASSERT_TRUE(stat.sortBy({"Late"}));
    EXPECT_EQ(stat.value(0, "Ucode").toString(), "1234");

    // Missing and null values sort first; texts without regard to case, numbers as numbers.
    stat.append({"b", 10.0});
    stat.append({"A"});
    stat.append({QVariant(), 9.0});
    ASSERT_TRUE(stat.sortBy({"Ucode", "Late"}));
    QStringList codes;
    for (int r = 0; r < stat.rowCount(); ++r)
        codes << stat.value(r, "Ucode").toString() + "/" + stat.value(r, "Late").toString();
    EXPECT_EQ(codes, QStringList({"/9", "1234/1.5", "2/2.5", "A/", "b/10"}));
}

TEST_F(MemTableTest, TheModelShowsAnyTableAndFollowsItsChanges)
{
    MemTableModel model(&t);
    add("1", "a");
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 9);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Uname");
    model.setCaption("Uname", "Name");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "a");
    EXPECT_EQ(model.data(model.index(0, 5), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(model.data(model.index(0, 5)).isValid()); // Booleans show as check marks only

    // Read-only until a view allows editing; edits go through the field list.
    EXPECT_FALSE(model.setData(model.index(0, 2), "b"));
    model.setEditable(true);
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable); // auto-increment
    EXPECT_TRUE(model.setData(model.index(0, 2), "a much longer name"));
    EXPECT_EQ(t.row(0).Uname, "a much l");
    EXPECT_TRUE(model.setData(model.index(0, 5), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(t.row(0).Checked);

    // A long fill with the controls disabled resets the model once.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    t.disableControls();
    EXPECT_EQ(model.rowCount(), 0);
    for (int i = 0; i < 100; ++i)
        add(QString::number(i), "n");
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 0);
    t.enableControls();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 101);

    t.setFilter("one", [](const Person &p) { return p.Ucode == "7"; });
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "7");
}

} // namespace
