// The record query on V_Record: each record kind against a small set of punches, on SQLite and
// PostgreSQL, and the verification-mode text of the record grid.

#include "attendance/records/RecordQuery.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "personnel/people/PersonPicker.h"
#include "support/SchemaDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace attendance;
using testsupport::Backend;

namespace {

// Departments 2 and 3, three people, terminals 1 to 3 whose deviceflag is 0, 1 and 2, and seven
// punches around the first of March.
class RecordQueryTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        core::setCurrentLanguage(QString());
        exec("Insert into Dept (Deptid, DeptName, SupDeptid) values (2, 'Sales', 1), (3, 'Plant', 1)");
        exec("Insert into Userinfo (Userid, Name, Deptid) values ('10', 'Ten', 2), ('9', 'Nine', 2), "
             "('100', 'Hundred', 3)");
        exec("Insert into FingerClient (ClientNumber, Clientid, ClientName, deviceflag) values "
             "(1, 'A1', 'Att', 0), (2, 'D2', 'Door', 1), (3, 'B3', 'Both', 2)");
        // Sales: 9 and 10; Plant: 100 (one invalid punch); 77 is nobody's; terminal 5 is unregistered.
        exec("Insert into Checkinout (Userid, Checktime, Sensorid, AttFlag) values "
             "('10', '2026-03-01 08:00:00', 1, 1), ('9', '2026-03-01 09:00:00', 2, 1), "
             "('10', '2026-03-02 00:00:00', 3, 8), ('100', '2026-03-01 10:00:00', 1, 128), "
             "('77', '2026-03-01 11:00:00', 5, 128), ('9', '2026-03-02 00:00:01', 1, 1), "
             "('10', '2026-02-28 23:59:59', 5, 1)");
    }
    // A failed ASSERT here ends only this helper, so SetUp goes on with the next statement.
    void exec(const char *sql)
    {
        QSqlDatabase db = s->db();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
    }
    // "user@day time" of every row the query lists, in its order.
    QStringList rows(const RecordQueryRequest &request)
    {
        // A request buildRecordQuery turns down yields the single item "refused", so refusals sit
        // in the same case list as results.
        const auto query = buildRecordQuery(request);
        if (!query)
            return {QStringLiteral("refused")};
        QSqlDatabase db = s->db();
        QSqlQuery q(db);
        EXPECT_TRUE(q.prepare(query->selectSql(core::Dialect::of(db))));
        for (const QVariant &v : query->values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec());
        QStringList out;
        while (q.next())
            out << q.value(QStringLiteral("Userid")).toString() + QLatin1Char('@')
                       + q.value(QStringLiteral("CheckTime")).toString().mid(8, 8);
        // The count statement, bound with the same values, must count exactly the rows listed, so
        // both statements use one filter.
        QSqlQuery c(db);
        c.prepare(query->countSql());
        for (const QVariant &v : query->values)
            c.addBindValue(v);
        EXPECT_TRUE(c.exec() && c.next());
        EXPECT_EQ(c.value(0).toInt(), out.size());
        return out;
    }

    std::unique_ptr<testsupport::SchemaDatabase> s;
};

} // namespace

TEST_P(RecordQueryTest, EachRecordKindListsItsPunches)
{
    // From and To are both March 1; the cases show the To day's following midnight is included,
    // while 00:00:01 and February 28 23:59:59 are not.
    const QDate from(2026, 3, 1), to(2026, 3, 1);
    struct Case {
        const char *name;
        RecordQueryRequest request;
        QStringList expected;
    };
    // Rows come in numeric id order, 9, 10, 77, 100, then by time; the invalid punches of 77 and
    // 100 show up under department 2 only for the kinds whose case names say so.
    const std::vector<Case> cases = {
        {"all with a department also lists everybody's invalid punches",
         {QString(), {2}, RecordKindAll, QString(), from, to},
         {"9@01 09:00", "10@01 08:00", "10@02 00:00", "77@01 11:00", "100@01 10:00"}},
        {"nothing chosen counts as all", {QString(), {2}, RecordKindNone, QString(), from, to},
         {"9@01 09:00", "10@01 08:00", "10@02 00:00", "77@01 11:00", "100@01 10:00"}},
        {"attendance: attendance terminals and unregistered ones", {QString(), {2, 3}, RecordKindAttendance, QString(), from, to},
         {"10@01 08:00"}},
        {"access control", {QString(), {2}, RecordKindAccess, QString(), from, to}, {"9@01 09:00"}},
        {"both", {QString(), {2}, RecordKindBoth, QString(), from, to}, {"10@02 00:00"}},
        {"a person with the invalid kind lists everybody's invalid punches",
         {QStringLiteral("10"), {2}, RecordKindInvalid, QString(), from, to}, {"77@01 11:00", "100@01 10:00"}},
        {"invalid on one terminal", {QString(), {}, RecordKindInvalid, QStringLiteral("5"), from, to}, {"77@01 11:00"}},
        {"one person, midnight after To included, a second later not", {QStringLiteral("10"), {}, RecordKindAll, QString(), from, to},
         {"10@01 08:00", "10@02 00:00"}},
        {"one terminal", {QString(), {2}, RecordKindAll, QStringLiteral("1"), from, to}, {"10@01 08:00", "100@01 10:00"}},
        {"To before From", {QString(), {2}, RecordKindAll, QString(), from, from.addDays(-1)}, {}},
        {"no departments", {QString(), {}, RecordKindAttendance, QString(), from, to}, {}},
        {"pasted text in the terminal number", {QString(), {2}, RecordKindAll, QStringLiteral("1 or 1=1"), from, to},
         {"refused"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rows(c.request), c.expected) << c.name;
}

// Items start with SelAll, then id and name joined by four spaces, ids in numeric order; with no
// departments only SelAll is left.
TEST_P(RecordQueryTest, PersonPickerListsPeopleInNumericOrder)
{
    const QStringList items = personnel::PersonPickerItems(s->db(), {2, 3});
    EXPECT_EQ(items, (QStringList{core::SelAll, "9    Nine", "10    Ten", "100    Hundred"}));
    // personIdOfItem takes the id back out of a listed item.
    EXPECT_EQ(personnel::personIdOfItem(items.at(2)), QStringLiteral("10"));
    EXPECT_EQ(personnel::PersonPickerItems(s->db(), {}), QStringList{core::SelAll});
}

INSTANTIATE_TEST_SUITE_P(Databases, RecordQueryTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

// Single table values and their sums map to fixed texts; 0, 3, 64, 192, an empty flag and a
// non-number give an empty text, and the last four cases pin what some other combined values show.
TEST(RecordVerifyModeText, FollowsTheVerificationTable)
{
    core::setCurrentLanguage(QString());
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"1", "指纹1"}, {"2", "指纹2"}, {"4", "密码"}, {"8", "卡"}, {"5", "密码+指纹1"}, {"6", "密码+指纹2"},
        {"9", "卡+指纹1"}, {"10", "卡+指纹2"}, {"12", "卡+密码"}, {"16", "人脸"}, {"20", "密码+人脸"},
        {"24", "卡+人脸"}, {"32", "虹膜"}, {"128", "无效记录"},
        {"0", ""}, {"3", ""}, {"64", ""}, {"192", ""}, {"", ""}, {"x", ""},
        {"19", "指纹1"}, {"39", "密码+指纹2"}, {"43", "卡+指纹2"}, {"7", "密码+指纹0"},
    };
    for (const auto &[flag, text] : cases)
        EXPECT_EQ(recordVerifyModeText(QString::fromUtf8(flag)), QString::fromUtf8(text)) << flag;
}
