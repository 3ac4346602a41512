// The attendance reports without windows: the built-in templates and their resources, the shared
// variables, day headers, legend and unit words, the font step, and each report laid out on a small
// fixture, written to PDF and read back.

#include "attendance/reports/AttendanceReportCatalog.h"
#include "attendance/reports/AttendanceReportData.h"
#include "attendance/reports/DayHeaders.h"
#include "attendance/reports/ReportVariables.h"
#include "core/language/Syshint.h"
#include "platform/IniFile.h"
#include "platform/report/ReportFonts.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/TemplateFile.h"
#include "support/OfficeReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace attendance;
using namespace platform::report;

namespace {

// The folder in the source tree that holds the template files. The compile-time source directory
// literal is joined to the relative path. Only the golden-update branch below writes here; the
// comparisons read the built-in resources instead.
const char *const kTemplateFolder = PALVENORA_SOURCE_DIR "/attendance/reports/templates/";

TEST(AttendanceReportTemplates, TheResourcesAreTheBuiltInTemplatesOnTheirPaper)
{
    // Each case pairs a report with the paper and orientation that its built-in template must
    // declare.
    struct Case {
        AttendanceReport report;
        Paper paper;
        Orientation orientation;
    };
    // Nine reports in all: seven on Letter and two on A4. DayRecord, DayDetail and Record are the
    // only portrait ones.
    const Case cases[] = {
        {AttendanceReport::Record, Paper::Letter, Orientation::Portrait},
        {AttendanceReport::DayRecord, Paper::Letter, Orientation::Portrait},
        {AttendanceReport::DaySymbols, Paper::Letter, Orientation::Landscape},
        {AttendanceReport::DayDetail, Paper::A4, Orientation::Portrait},
        {AttendanceReport::Statistics, Paper::Letter, Orientation::Landscape},
        {AttendanceReport::Absence, Paper::Letter, Orientation::Landscape},
        {AttendanceReport::LeaveList, Paper::A4, Orientation::Landscape},
        {AttendanceReport::Exceptions, Paper::Letter, Orientation::Landscape},
        {AttendanceReport::Hours, Paper::Letter, Orientation::Landscape},
    };
    // Any value of the variable, even an empty one, turns the loop into a writer. Nothing is
    // compared on such a run.
    const bool update = qEnvironmentVariableIsSet("PALVENORA_UPDATE_GOLDEN");
    for (const Case &c : cases) {
        const QByteArray made = templateToJson(makeReportTemplate(c.report));
        if (update) {
            // The file is named by the report's integer value, so a reordered enum would write to
            // different files.
            QFile out(QString::fromUtf8(kTemplateFolder) + QStringLiteral("frReport%1.frf").arg(int(c.report)));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(made);
            // The update branch skips every check. The new files only reach
            // `builtInReportTemplate` after a rebuild, so the next normal run is the real test.
            continue;
        }
        // The resource is what the code makes (PALVENORA_UPDATE_GOLDEN=1 rewrites it, then rebuild).
        const QByteArray resource = builtInReportTemplate(c.report);
        // The comparison is byte for byte. Any change in `makeReportTemplate` or in the JSON
        // writer fails here until the golden files are rewritten.
        EXPECT_EQ(resource, made) << int(c.report);
        TemplateError error;
        // The resource is parsed, not `made`, so the paper and objects checked below are those the
        // program actually ships.
        const auto tmpl = templateFromJson(resource, QStringLiteral("frReport"), error);
        ASSERT_TRUE(tmpl.has_value()) << int(c.report);
        EXPECT_EQ(tmpl->page.paper, c.paper) << int(c.report);
        EXPECT_EQ(tmpl->page.orientation, c.orientation) << int(c.report);
        // The common frame: the title and the period, and the footer line.
        for (const char *text : {"[Cell100]", "[Cell2]", "[Cell1]", "[DATE] [TIME]", "[Cell9]", "[PAGE#]"}) {
            // `found` only ever turns true. The scan runs over every band and object without
            // stopping early, and a duplicate text still counts once.
            bool found = false;
            for (const Band &band : tmpl->bands)
                for (const TextObject &o : band.objects)
                    found = found || o.text == QLatin1String(text);
            EXPECT_TRUE(found) << int(c.report) << " " << text;
        }
    }
    // Statistics maps to a path relative to the Reports folder.
    EXPECT_EQ(reportTemplateFile(AttendanceReport::Statistics), QStringLiteral("Reports/frReport5.frf"));
    // LeaveList has no external template file, so its name comes back as an empty string.
    EXPECT_TRUE(reportTemplateFile(AttendanceReport::LeaveList).isEmpty());
}

// Every text key of every report must have a non-empty English entry. Its Chinese entry must equal
// the built-in default exactly.
TEST(AttendanceReportTemplates, EveryReportTextIsInBothLanguageFiles)
{
    const QString languages = QStringLiteral(PALVENORA_DIST_DIR) + QStringLiteral("/Languages/");
    const platform::IniFile english(languages + QStringLiteral("English.lng"));
    const platform::IniFile chinese(languages + QStringLiteral("Chinese.lng"));
    for (AttendanceReport report : allAttendanceReports()) {
        const AttendanceReportInfo &info = attendanceReportInfo(report);
        const QString section = QString::fromLatin1(info.section);
        for (const ReportTextKey &text : info.texts) {
            const QString key = QString::fromLatin1(text.key);
            EXPECT_FALSE(english.readString(section, key).isEmpty()) << info.section << " " << text.key;
            // Comparing optionals tells a key missing from the Chinese file (nullopt) apart from
            // one present with different or empty text.
            EXPECT_EQ(chinese.value(section, key), std::optional<QString>(QString::fromUtf8(text.defaultText)))
                << info.section << " " << text.key;
        }
    }
}

TEST(AttendanceReportVariables, OperatorAndPeriodLines)
{
    // The operator name is uppercased and prefixed, so "admin" and "Admin" give the same line.
    EXPECT_EQ(reportOperatorText(QStringLiteral("admin")), QStringLiteral("制表：ADMIN"));
    EXPECT_EQ(reportPeriodText(QDate(2024, 3, 1), QDate(2024, 3, 31)), QStringLiteral("2024-03-01 至 2024-03-31"));

    // The fourth date is the one later returned for "date". The period dates only feed Cell2.
    const ReportValues values = sharedReportValues(QStringLiteral("Admin"), QDate(2024, 3, 1), QDate(2024, 3, 31),
                                                   QDate(2024, 4, 2));
    const ValueCallback ask = values.callback();
    QVariant v;
    // Here the answers do not depend on the second argument, whether -1 or 0.
    ASSERT_TRUE(ask(QStringLiteral("cell1"), -1, v)); // names without regard to case
    EXPECT_EQ(v.toString(), QStringLiteral("制表：ADMIN"));
    ASSERT_TRUE(ask(QStringLiteral("CELL2"), 0, v));
    EXPECT_EQ(v.toString(), QStringLiteral("2024-03-01 至 2024-03-31"));
    ASSERT_TRUE(ask(QStringLiteral("Cell9"), 0, v));
    EXPECT_EQ(v.toString(), QStringLiteral("Palvenora Roririzu 考勤门禁管理软件")) << "the footer line's built-in text";
    ASSERT_TRUE(ask(QStringLiteral("date"), 0, v));
    EXPECT_EQ(v.toString(), QStringLiteral("2024-04-02"));
    // A false return leaves `v` to the caller, so unknown names fall through to the data source.
    EXPECT_FALSE(ask(QStringLiteral("Ucode"), 0, v)); // a field: the row answers
}

TEST(AttendanceReportDays, HeadersRunFromTheStartAndShadeWeekends)
{
    // The names start on Sunday: the Saturday case takes the last entry and the Sunday case the
    // first.
    const QStringList names = {"日", "一", "二", "三", "四", "五", "六"};
    struct Case {
        int n;
        QString text;
        bool weekend;
    };
    const QDate saturday(2024, 3, 2);
    // The first header is the start itself, not the day after. n=31 is 2024-03-02 plus 30 days,
    // which is Monday 2024-04-01.
    const Case cases[] = {{1, "02\n六", true}, {2, "03\n日", true}, {3, "04\n一", false}, {31, "01\n一", false}};
    for (const Case &c : cases) {
        const DayHeader header = dayHeader(saturday, c.n, names);
        EXPECT_EQ(header.text, c.text) << c.n;
        EXPECT_EQ(header.weekend, c.weekend) << c.n;
    }
    // Headers keep counting past the end of March instead of stopping at the month boundary.
    EXPECT_EQ(dayHeader(saturday, 31, names).date, QDate(2024, 4, 1));

    // Report 3: 31 headers whatever the period's end, weekends grey; report 9: 35, unshaded.
    ReportTemplate sheet = makeReportTemplate(AttendanceReport::DaySymbols);
    // Day1 is the Saturday, so it turns grey. Day3 is the Monday, so it gets an explicit white.
    fillDayHeaders(sheet, saturday, 31, true, names);
    EXPECT_EQ(sheet.findObject(QStringLiteral("Day1"))->background, QColor(128, 128, 128));
    EXPECT_EQ(sheet.findObject(QStringLiteral("Day3"))->background, QColor(Qt::white));
    EXPECT_EQ(sheet.findObject(QStringLiteral("Day31"))->text, QStringLiteral("01\n一"));
    ReportTemplate hours = makeReportTemplate(AttendanceReport::Hours);
    // The 35 columns start on Friday 2024-03-01. Day35 is 34 days later, Thursday 2024-04-04.
    fillDayHeaders(hours, QDate(2024, 3, 1), 35, false, names);
    EXPECT_EQ(hours.findObject(QStringLiteral("Day35"))->text, QStringLiteral("04\n四"));
    // Without shading the background stays invalid rather than being set to white.
    EXPECT_FALSE(hours.findObject(QStringLiteral("Day1"))->background.isValid());
}

TEST(AttendanceReportDays, TheLegendListsItemsAndLeaveClasses)
{
    const QString builtIn = QStringLiteral(
        "备注： 正常：%s  迟到：%s  早退：%s  公出：%s  请假：%s  旷工：%s  外出：%s  加班：%s  自由加班：%s");
    // Nine symbols fill the placeholders in order, one for each attendance item.
    const QStringList symbols = {"√", "迟", "早", "公", "假", "旷", "外", "加", "自"};
    // Each leave class is appended after the filled text as its name, a colon and its symbol,
    // followed by two spaces.
    const std::vector<LegendClass> classes = {{"病假", "病"}, {"事假", "事"}};
    struct Case {
        QString text;
        QString expected;
    };
    // Only the built-in Chinese text gives the classes a full-width colon. The English and bare
    // texts get an ASCII one, and in the English case the unused symbols are dropped.
    const Case cases[] = {
        {builtIn, "备注： 正常：√  迟到：迟  早退：早  公出：公  请假：假  旷工：旷  外出：外  加班：加  自由加班：自  病假：病  事假：事  "},
        {"Legend: Normal:%s Late:%s", "Legend: Normal:√ Late:迟  病假:病  事假:事  "},
        // More placeholders than symbols: the rest stay as written, nothing breaks.
        {"%s %s %s %s %s %s %s %s %s %s %d", "√ 迟 早 公 假 旷 外 加 自 %s %d  病假:病  事假:事  "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(symbolLegend(c.text, symbols, classes), c.expected) << c.text.toStdString();
}

TEST(AttendanceReportDays, UnitWordsFollowTheItemsRules)
{
    // These unit words are process-wide settings read by `addDayDetailTexts`, so they are set
    // before it runs and stay set for later tests.
    core::Syshint.MinuteText = QStringLiteral("分钟");
    core::Syshint.HourText = QStringLiteral("小时");
    core::Syshint.DayText = QStringLiteral("工作日");
    // Value-initialised, so every item not set below has `Units` 0 and `Istimes` false.
    StatRuleSet rules{};
    rules[personnel::ItemLate].Units = 0;
    rules[personnel::ItemEarly].Units = 1;
    rules[personnel::ItemOvertime].Units = 2;
    rules[personnel::ItemAbsent].Units = 1;
    rules[personnel::ItemAbsent].Istimes = true; // counts: "次" whatever its units
    ReportValues values;
    addDayDetailTexts(rules, values);
    // Cells 120 to 123 take the words for late, early, overtime and absent: units 0 gives minutes,
    // 1 hours and 2 days.
    EXPECT_EQ(values.value(QStringLiteral("Cell120")).toString(), QStringLiteral("分钟"));
    EXPECT_EQ(values.value(QStringLiteral("Cell121")).toString(), QStringLiteral("小时"));
    EXPECT_EQ(values.value(QStringLiteral("Cell122")).toString(), QStringLiteral("工作日"));
    EXPECT_EQ(values.value(QStringLiteral("Cell123")).toString(), QStringLiteral("次"));
    EXPECT_EQ(values.value(QStringLiteral("Cell129")).toString(), QStringLiteral("迟到"));
    // `addStatisticsUnits` writes into the same values without removing the day-detail entries.
    addStatisticsUnits(rules, values);
    EXPECT_EQ(values.value(QStringLiteral("Cell12")).toString(), QStringLiteral("次")); // absence under Cell105
    // Cell13 shows the minute word, as for an item left at `Units` 0.
    EXPECT_EQ(values.value(QStringLiteral("Cell13")).toString(), QStringLiteral("分钟"));
}

TEST(AttendanceReportTemplates, TheFontStepReachesMemoAndDayObjectsOnly)
{
    ReportTemplate t = makeReportTemplate(AttendanceReport::DaySymbols);
    // An extra band is appended after the built-in ones, holding names that the font step must not
    // change.
    Band extra(BandKind::ReportSummary, QStringLiteral("Extra"), 5);
    TextObject title;
    title.name = QStringLiteral("Title");
    title.font.family = QStringLiteral("Arial");
    TextObject far;
    far.name = QStringLiteral("Memo201");
    far.font.family = QStringLiteral("Arial");
    extra.objects = {title, far};
    t.bands.push_back(extra);
    // `Memo5` and `Day17` from the template take the new family. An added `Title` and an added
    // `Memo201` keep Arial, so a name starting with Memo is not enough on its own.
    applyLanguageFont(t, QStringLiteral("Tahoma"));
    EXPECT_EQ(t.findObject(QStringLiteral("Memo5"))->font.family, QStringLiteral("Tahoma"));
    EXPECT_EQ(t.findObject(QStringLiteral("Day17"))->font.family, QStringLiteral("Tahoma"));
    EXPECT_EQ(t.findObject(QStringLiteral("Title"))->font.family, QStringLiteral("Arial"));
    EXPECT_EQ(t.findObject(QStringLiteral("Memo201"))->font.family, QStringLiteral("Arial"));
}

// --- Each report on a small fixture, to PDF and back.

class AttendanceReportPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Font substitutions are installed before any layout so that the text is measured and
        // written with the same fonts.
        InstallFontSubstitutions();
        // Reading the PDF back needs the poppler tools. Without them every test of this fixture is
        // skipped, not failed.
        if (!testsupport::popplerAvailable())
            GTEST_SKIP() << "poppler-utils missing";
        ASSERT_TRUE(dir.isValid());
    }

    // The report's PDF text; its page count in `pages`.
    QString render(AttendanceReport report, const ReportDataSource &rows, ReportValues values,
                   const QDate &from = QDate(2024, 3, 1))
    {
        // Each render parses a fresh template from the resource, so one test's day headers or
        // values never leak into the next.
        TemplateError error;
        std::optional<ReportTemplate> tmpl = templateFromJson(builtInReportTemplate(report), QStringLiteral("built-in"), error);
        EXPECT_TRUE(tmpl.has_value());
        // On a parse failure the result is an empty string and `pages` keeps its previous value.
        if (!tmpl)
            return {};
        // Only the month sheet (31 columns, weekends shaded) and the hours report (35 columns,
        // unshaded) carry day headers. Both count from `from`.
        if (report == AttendanceReport::DaySymbols || report == AttendanceReport::Hours)
            fillDayHeaders(*tmpl, from, report == AttendanceReport::Hours ? 35 : 31,
                           report == AttendanceReport::DaySymbols, reportWeekdayNames());
        // `values` is taken by value, so the report texts are added to a copy and the caller's
        // values stay as they were.
        addReportTexts(report, values);
        LayoutRequest request;
        // The request holds pointers to the local template and to `rows`. Both must outlive
        // `layoutReport`, which this call guarantees.
        request.tmpl = &*tmpl;
        request.data = &rows;
        request.values = values.callback();
        const LayoutResult result = layoutReport(request);
        EXPECT_FALSE(result.error) << result.error.object.toStdString() << " " << result.error.detail.toStdString();
        // The PDF is named by the report's number, so a second render of the same report
        // overwrites the first.
        const QString pdf = dir.filePath(QStringLiteral("report%1.pdf").arg(int(report)));
        EXPECT_TRUE(writePdf(result.report, pdf));
        QString readError;
        const auto facts = testsupport::readPdf(pdf, readError);
        EXPECT_TRUE(facts.has_value()) << readError.toStdString();
        // `pages` is 0 when the PDF cannot be read back, and the text is then empty.
        pages = facts ? facts->pages : 0;
        return facts ? facts->text : QString();
    }

    static ReportValues shared() { return sharedReportValues(QStringLiteral("admin"), QDate(2024, 3, 1), QDate(2024, 3, 31)); }

    // The temporary folder and the PDFs in it are removed when the fixture is destroyed.
    QTemporaryDir dir;
    int pages = 0;
};

// Lines of the text holding all the words, in order.
int linesWith(const QString &text, const QStringList &words)
{
    // A line counts when its words occur in the given order without overlapping. Each search
    // starts after the previous match, so {"小计", "小计"} needs two separate occurrences. An empty
    // word list counts every line.
    int count = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        qsizetype at = 0;
        bool all = true;
        for (const QString &w : words) {
            at = line.indexOf(w, at);
            if (at < 0) {
                all = false;
                break;
            }
            at += w.size();
        }
        count += all ? 1 : 0;
    }
    return count;
}

TEST_F(AttendanceReportPdf, RecordReportListsEveryPunchAndCountsThem)
{
    attendance::TMemRecord punches(QStringLiteral("MemRecord2"));
    attendance::defineMemRecord2(punches);
    for (int i = 0; i < 5; ++i) {
        attendance::TMemRecordRow r;
        r.Ucode = QStringLiteral("1001");
        r.Uname = QStringLiteral("张三");
        r.Udept = QStringLiteral("生产部");
        // Five punches on 1 to 5 March, at 08:00 through 08:04.
        r.Checktime = QStringLiteral("2024-03-0%1 08:0%2:00").arg(i + 1).arg(i);
        r.Utypename = QStringLiteral("上班签到");
        punches.append(r);
    }
    const QString text = render(AttendanceReport::Record, MemTableSource(punches), shared());
    // Each punch is printed on its own line with its type.
    EXPECT_EQ(linesWith(text, {"2024-03-0", "上班签到"}), 5) << text.toStdString();
    EXPECT_EQ(linesWith(text, {"考勤次数:", "5"}), 1) << text.toStdString();
    // The person's code, name and department appear together only once, as a group header rather
    // than on every punch line.
    EXPECT_EQ(linesWith(text, {"1001", "张三", "生产部"}), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("流水记录表")));
    EXPECT_TRUE(text.contains(QStringLiteral("2024-03-01 至 2024-03-31")));
    EXPECT_TRUE(text.contains(QStringLiteral("制表：ADMIN")));
}

TEST_F(AttendanceReportPdf, DayRecordShowsTheWorkTimeWithTwoDecimals)
{
    attendance::TMemRec days(QStringLiteral("MemRec2"));
    attendance::defineMemRec2(days);
    attendance::TMemRecRow r;
    r.Ucode = QStringLiteral("1001");
    r.Uname = QStringLiteral("张三");
    r.Udate = QStringLiteral("2024-03-04");
    r.Uweek = QStringLiteral("一");
    r.Utime = QStringLiteral("08:00 12:00 13:00 16:30");
    r.Times = 4;
    r.Worktime = 7.5;
    days.append(r);
    const QString text = render(AttendanceReport::DayRecord, MemTableSource(days), shared());
    // `Worktime` 7.5 is printed with two decimals, as 7.50.
    EXPECT_EQ(linesWith(text, {"2024-03-04", "08:00 12:00 13:00 16:30", "4", "7.50"}), 1) << text.toStdString();
    EXPECT_EQ(linesWith(text, {"日期", "星期", "时间", "次数", "工作时间"}), 1);
}

RowsSource statisticsRows()
{
    QStringList names = {"Udept", "Ucode", "Uname", "Normal", "Actual", "Absenttime", "Latetime", "Earlytime",
                         "Overtime", "Freeovertime", "Awaytime", "Busyleave", "Leave", "Noin", "Noout", "Worktime",
                         "Attrate"};
    auto row = [](const char *dept, const char *code, const char *name, double actual, double rate) {
        // Every row is due 22 days and has late 1.0 and overtime 2.5. Its work time is 8 hours per
        // day present, for example 22 days giving 176.
        return QVariantList{dept, code, name, 22.0, actual, 0.0, 1.0, 0.0, 2.5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 8.0 * actual, rate};
    };
    return RowsSource(names, {row("生产部", "1001", "张三", 22, 100), row("生产部", "1002", "李四", 20, 90),
                              row("生产部", "1003", "王五", 21, 95), row("销售部", "2001", "赵六", 11, 50)});
}

TEST_F(AttendanceReportPdf, StatisticsReportHasDepartmentSubtotalsAndAGrandTotal)
{
    StatRuleSet rules{};
    ReportValues values = shared();
    addStatisticsUnits(rules, values);
    const QString text = render(AttendanceReport::Statistics, statisticsRows(), values);
    // The production department: three people, 66 days due, 63 present, the rate 95%.
    EXPECT_EQ(linesWith(text, {"小计", "3", "66", "63", "7.5", "504", "95%"}), 1) << text.toStdString();
    // The sales department has one person: 22 days due, 11 present, 88 hours and a 50% rate.
    EXPECT_EQ(linesWith(text, {"小计", "1", "22", "11", "88", "50%"}), 1) << text.toStdString();
    // All four: 88 days due, 74 present, the rates' mean (100+90+95+50)/4 = 83.75 shown whole.
    EXPECT_EQ(linesWith(text, {"合计", "4", "88", "74", "592", "84%"}), 1) << text.toStdString();
    EXPECT_EQ(linesWith(text, {"张三", "1001", "22", "100%"}), 1);
}

TEST_F(AttendanceReportPdf, LeaveListShowsTimesWithSecondsAfterABlank)
{
    RowsSource rows({"Name", "Usercode", "BeginTime", "EndTime", "LeaveType", "Whys"},
                    {{QStringLiteral("张三"), QStringLiteral("1001"), QDateTime(QDate(2024, 3, 4), QTime(8, 30)),
                      QDateTime(QDate(2024, 3, 4), QTime(17, 30)), QStringLiteral("病假"), QStringLiteral("感冒")}});
    ReportValues values = shared();
    // `addLeaveTimes` puts the times from the rows into the values, with seconds and a leading
    // blank. The lookup ignores the case of the name.
    addLeaveTimes(rows, values);
    QVariant v;
    ASSERT_TRUE(values.callback()(QStringLiteral("begintime"), 0, v));
    EXPECT_EQ(v.toString(), QStringLiteral(" 2024-03-04 08:30:00"));
    const QString text = render(AttendanceReport::LeaveList, rows, values);
    EXPECT_EQ(linesWith(text, {"张三", "1001", "2024-03-04 08:30:00", "2024-03-04 17:30:00", "病假", "感冒"}), 1)
        << text.toStdString();
}

TEST_F(AttendanceReportPdf, ExceptionReportPrintsOnlyExceptionShiftsAndLeavesThePageFilter)
{
    attendance::TMemUClass shifts(QStringLiteral("MemUClass"));
    attendance::defineMemUClass(shifts);
    auto shift = [](const char *code, const char *day) {
        attendance::TMemUClassRow r;
        r.Ucode = QLatin1String(code);
        r.Uname = QStringLiteral("员工") + QLatin1String(code);
        r.Udept = QStringLiteral("生产部");
        r.UDate = QLatin1String(day);
        r.TimeName = QStringLiteral("白班");
        return r;
    };
    attendance::TMemUClassRow plain = shift("1001", "2024-03-04");
    attendance::TMemUClassRow noOut = shift("1001", "2024-03-05");
    noOut.IsNoOut = true;
    noOut.AOntime2 = QStringLiteral("08:01");
    attendance::TMemUClassRow late = shift("1002", "2024-03-06");
    late.TLate = QStringLiteral("15");
    for (const auto &r : {plain, noOut, late})
        shifts.append(r);
    // The page shows one person only; the report is not bound by that.
    shifts.setFilter(QStringLiteral("page"), [](const attendance::TMemUClassRow &r) { return r.Ucode == QLatin1String("1001"); });

    const ExceptionShiftsSource rows(shifts);
    // The source keeps shifts that have an exception: no-check-out and late, two in all. It takes
    // the late shift of person 1002 despite the page filter and drops the plain one.
    ASSERT_EQ(rows.rowCount(), 2);
    const QString text = render(AttendanceReport::Exceptions, rows, shared());
    EXPECT_EQ(linesWith(text, {"2024-03-05", "08:01", "√"}), 1) << text.toStdString();
    EXPECT_EQ(linesWith(text, {"2024-03-06", "15"}), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("2024-03-04")));
    EXPECT_EQ(text.count(QStringLiteral("√")), 1); // not under missing check-in nor absence
    // After rendering, the table still has its page filter, and its filtered count is still the
    // two shifts of 1001.
    EXPECT_EQ(shifts.filterName(), QStringLiteral("page"));
    EXPECT_EQ(shifts.rowCount(), 2);
}

TEST_F(AttendanceReportPdf, MonthSheetAndHoursReportHaveTheHeadersOfA31DayMonth)
{
    attendance::TMemDay sheet(QStringLiteral("MemDay"));
    attendance::defineMemDay(sheet);
    attendance::TMemDayRow person;
    person.Ucode = QStringLiteral("1001");
    person.Uname = QStringLiteral("张三");
    person.Udept = QStringLiteral("生产部");
    // All 31 days hold the normal symbol.
    person.Day.fill(QStringLiteral("√"));
    person.ActualDays = 21;
    sheet.append(person);
    StatRuleSet rules{};
    const char *const symbols[] = {"√", "迟", "早", "公", "假", "旷", "外", "加", "自"};
    // The first nine rules take the legend symbols in the same order as the legend placeholders.
    for (int i = 0; i < 9; ++i)
        rules[std::size_t(i)].Showas = QString::fromUtf8(symbols[i]);
    ReportValues values = shared();
    addSymbolLegend(rules, {{QStringLiteral("病假"), QStringLiteral("病")}}, values);
    QString text = render(AttendanceReport::DaySymbols, MemTableSource(sheet), values);
    // One person and 31 landscape columns fit on a single page.
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(linesWith(text, {"01", "02", "03", "10", "20", "30", "31"}), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("病假：病"))) << text.toStdString();
    // 31 from the days, plus one from the legend entry for normal.
    EXPECT_EQ(text.count(QStringLiteral("√")), 31 + 1); // the days and the legend

    attendance::TMemDayHour hours(QStringLiteral("MemDayHour"));
    attendance::defineMemDayHour(hours);
    attendance::TMemDayHourRow worker;
    worker.Ucode = QStringLiteral("1001");
    worker.Uname = QStringLiteral("张三");
    worker.Udept = QStringLiteral("生产部");
    // Every day holds 8 hours except the 31st (index 30), which holds 4.5.
    worker.Day.fill(8);
    worker.Day[30] = 4.5;
    hours.append(worker);
    const MemTableSource hourRows(hours);
    values = shared();
    // `addWeekHours` totals the hours from the rows into the values before rendering. The 35
    // columns from Friday 1 March end on 4 April, so the fifth week adds 29 to 31 March and
    // nothing for April.
    addWeekHours(hourRows, values);
    text = render(AttendanceReport::Hours, hourRows, values);
    EXPECT_EQ(linesWith(text, {"第一周", "第二周", "第五周"}), 1) << text.toStdString();
    EXPECT_EQ(linesWith(text, {"小计", "小计", "小计", "小计", "小计", "总计"}), 1) << text.toStdString();
    EXPECT_EQ(linesWith(text, {"01", "07", "08", "31", "01", "02", "03", "04"}), 1) << text.toStdString();
    // Weeks of 56 hours, the fifth 8 + 8 + 4.5, the month 244.5.
    EXPECT_EQ(linesWith(text, {"56", "56", "56", "56", "20.5", "244.5"}), 1) << text.toStdString();
}

TEST_F(AttendanceReportPdf, DayDetailAndAbsenceReportsLayOut)
{
    attendance::TMemDayList detail(QStringLiteral("MemDayList2"));
    attendance::defineMemDayList2(detail);
    for (int d = 1; d <= 2; ++d) {
        attendance::TMemDayListRow r;
        r.Ucode = QStringLiteral("1001");
        r.UName = QStringLiteral("张三");
        r.UDept = QStringLiteral("生产部");
        r.UDate = QStringLiteral("2024-03-0%1").arg(d);
        r.fLateTime = 0.25;
        r.WorkTime = 8;
        r.ActualDays = 1;
        r.LateTimes = 1;
        detail.append(r);
    }
    ReportValues values = shared();
    // Default rules leave every item in minutes.
    addDayDetailTexts(StatRuleSet{}, values);
    QString text = render(AttendanceReport::DayDetail, MemTableSource(detail), values);
    // Only the second day's line is checked. `WorkTime` 8 is printed as 8.00.
    EXPECT_EQ(linesWith(text, {"2024-03-02", "0.25", "8.00"}), 1) << text.toStdString();
    // The summary adds the per-day counts: two days present and two late.
    EXPECT_EQ(linesWith(text, {"出勤天数", "2", "迟到次数", "2"}), 1) << text.toStdString();
    // The late total is 2 × 0.25.
    EXPECT_EQ(linesWith(text, {"迟到", "0.50"}), 1) << text.toStdString();

    attendance::TMemAbnor spans(QStringLiteral("MemAbnor"));
    attendance::defineMemAbnor(spans);
    attendance::TMemAbnorRow span;
    span.Ucode = QStringLiteral("1001");
    span.Uname = QStringLiteral("张三");
    span.Udept = QStringLiteral("生产部");
    span.Begintime = QStringLiteral("2024-03-04 09:00");
    span.Endtime = QStringLiteral("2024-03-04 11:00");
    span.Abnorshow = QStringLiteral("外出");
    span.Timelong = QStringLiteral("2");
    spans.append(span);
    text = render(AttendanceReport::Absence, MemTableSource(spans), shared());
    // The single span is printed on one line with its times exactly as stored.
    EXPECT_EQ(linesWith(text, {"张三", "1001", "2024-03-04 09:00", "2024-03-04 11:00", "外出", "2"}), 1) << text.toStdString();
}

} // namespace
