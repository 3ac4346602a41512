// The review filters of the record and schedule analysis pages, "keep one checked", and the
// colours of the error and leave-class cells.

#include "attendance/results/ResultColours.h"
#include "attendance/results/ResultFilters.h"
#include "support/SchemaDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace attendance;

namespace {

const QString kNormal = QStringLiteral("正常记录");

attendance::TMemRecordRow punch(int utype, const QString &error)
{
    attendance::TMemRecordRow r;
    r.Utype = utype;
    r.Errorshow = error;
    return r;
}

// Which of the fixture's punches a filter shows: check-in, check-out and status 4, each normal
// and abnormal, in that order.
QString shownPunches(const RecordFilterBoxes &boxes)
{
    const auto filter = recordFilter(boxes, kNormal);
    if (!filter)
        return QStringLiteral("unfiltered");
    QString shown;
    for (int utype : {0, 1, 4})
        for (const QString &error : {kNormal, QStringLiteral("重复记录")})
            shown += (*filter)(punch(utype, error)) ? QLatin1Char('1') : QLatin1Char('0');
    return shown;
}

} // namespace

TEST(ResultFilters, RecordFilterCombinesStatusAndErrorBoxes)
{
    struct Case {
        RecordFilterBoxes boxes;
        const char *shown;
    };
    const Case cases[] = {
        {{true, true, true, true, true}, "unfiltered"},
        {{true, false, false, true, false}, "100000"}, // check-in punches that are normal
        {{true, true, false, false, true}, "010100"},  // check-in/out punches that are not normal
        {{false, false, true, true, true}, "000011"},  // other statuses
        {{true, true, true, false, true}, "010101"},   // every abnormal punch
    };
    for (const Case &c : cases)
        EXPECT_EQ(shownPunches(c.boxes), QString::fromLatin1(c.shown));
}

TEST(ResultFilters, KeepOneCheckedRefusesAnEmptyGroup)
{
    // Clearing check-in while the other two are cleared checks "other" again.
    RecordFilterBoxes b = keepOneChecked({false, false, false, true, true}, RecordBox::CheckIn);
    EXPECT_TRUE(b.otherStatus);
    EXPECT_FALSE(b.checkIn);
    // Clearing "other" last checks check-in and check-out.
    b = keepOneChecked({false, false, false, true, true}, RecordBox::OtherStatus);
    EXPECT_TRUE(b.checkIn && b.checkOut && !b.otherStatus);
    // Clearing the last error box checks the other one.
    b = keepOneChecked({true, true, true, false, false}, RecordBox::Normal);
    EXPECT_TRUE(b.abnormal && !b.normal);
    b = keepOneChecked({true, true, true, false, false}, RecordBox::Abnormal);
    EXPECT_TRUE(b.normal && !b.abnormal);
    // A group with a box left is not touched.
    b = keepOneChecked({false, true, false, true, false}, RecordBox::CheckIn);
    EXPECT_FALSE(b.checkIn || b.otherStatus);
}

TEST(ResultFilters, ScheduleFilterShowsRowsOfAnyCheckedFinding)
{
    attendance::TMemUClassRow normal;
    attendance::TMemUClassRow late;
    late.AbnorFlag = 1;
    late.TLate = QStringLiteral("00:10:00");
    attendance::TMemUClassRow absentWithoutIn;
    absentWithoutIn.AbnorFlag = 1;
    absentWithoutIn.IsNowork = true;
    absentWithoutIn.IsNoIn = true;
    const std::vector<attendance::TMemUClassRow> rows{normal, late, absentWithoutIn};
    auto shown = [&](ScheduleFilterBoxes boxes) {
        const auto filter = scheduleFilter(boxes);
        if (!filter)
            return QStringLiteral("unfiltered");
        QString s;
        for (const auto &r : rows)
            s += (*filter)(r) ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    EXPECT_EQ(shown({true, true, true, true, true, true, true, true}), QStringLiteral("unfiltered"));
    EXPECT_EQ(shown({false, false, false, false, false, false, false, false}), QStringLiteral("000"));
    EXPECT_EQ(shown({false, true, false, false, false, false, false, false}), QStringLiteral("010"));
    EXPECT_EQ(shown({true, false, false, false, false, false, true, false}), QStringLiteral("101"));
    EXPECT_EQ(shown({false, false, false, false, true, false, false, false}), QStringLiteral("001"));
}

TEST(ResultColours, ErrorTextsPickTheirBrush)
{
    const ErrorTexts texts{QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("I"), QStringLiteral("W"),
                           QStringLiteral("M")};
    const QColor tooltip(1, 2, 3);
    const std::pair<const char *, std::optional<QColor>> cases[] = {
        {"N", QColor(0, 255, 255)}, {"D", QColor(255, 0, 0)},   {"I", QColor(0, 255, 0)},
        {"W", tooltip},             {"M", QColor(255, 255, 0)}, {"other", std::nullopt},
        {"", std::nullopt}};
    for (const auto &[text, colour] : cases)
        EXPECT_EQ(errorShowColour(QString::fromLatin1(text), texts, tooltip), colour) << text;
}

TEST(ResultColours, LeaveClassColoursReadTheStoredByteOrderAndAreCached)
{
    testsupport::SchemaDatabase s(testsupport::Backend::Sqlite);
    ASSERT_TRUE(s.ok()) << s.error().toStdString();
    QSqlQuery q(s.db());
    // 0x00BBGGRR: blue 0x30, green 0x20, red 0x10.
    ASSERT_TRUE(q.exec(QStringLiteral("Insert into LeaveClass (Classid, Classname, ViewColor) values (9, 'Sick', 3153936)")));
    LeaveClassColours colours;
    EXPECT_EQ(colours.colour(s.db(), QStringLiteral("Sick")), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(colours.colour(s.db(), QStringLiteral("公出")), QColor(Qt::white));
    EXPECT_EQ(colours.colour(s.db(), QString()), QColor(Qt::white));
    ASSERT_TRUE(q.exec(QStringLiteral("Update LeaveClass set ViewColor = 255 where Classid = 9")));
    EXPECT_EQ(colours.colour(s.db(), QStringLiteral("Sick")), QColor(0x10, 0x20, 0x30)); // cached
    colours.clear();
    EXPECT_EQ(colours.colour(s.db(), QStringLiteral("Sick")), QColor(255, 0, 0));
}
