// The built-in templates of the attendance reports, made in code. The resources under templates/
// are these templates as written by templateToJson.

#include "attendance/reports/AttendanceReportCatalog.h"

#include <deque>
#include <tuple>

namespace attendance {

namespace {

using namespace platform::report;

// Every text object starts with this family. applyLanguageFont later replaces it on Memo0 to
// Memo200 and Day0 to Day200, which covers the builder's default Memo names.
const QString kFont = QStringLiteral("宋体");

// The look of a text object, copied into a TextObject by TemplateBuilder::text. A default Style is
// size 9, left-aligned and unframed. Brace lists such as {8} or {9, true} fill the leading fields
// and leave the rest at their defaults.
struct Style {
    double size = 9;
    bool bold = false;
    HAlign align = HAlign::Left;
    bool framed = false;
    // Passed unchanged to TextObject::decimals. Every style keeps -1 unless withDecimals sets
    // another value.
    int decimals = -1;
    bool checkMark = false;
    bool wrap = false;
};

// The values are positional: size 9, bold, centred, framed, decimals -1, no check mark, wrapping.
// The three styles below are framed and not bold, and they differ from each other only in
// alignment.
const Style kHeading{9, true, HAlign::Center, true, -1, false, true};
const Style kCell{9, false, HAlign::Left, true};
const Style kNumber{9, false, HAlign::Right, true};
const Style kCentered{9, false, HAlign::Center, true};

// Both helpers take the Style by value, so the shared constants stay unchanged.
Style withDecimals(Style s, int decimals)
{
    s.decimals = decimals;
    return s;
}

Style sized(Style s, double size)
{
    s.size = size;
    return s;
}

// A column of a row of objects: its width and text.
struct Cell {
    double width;
    QString text;
    Style style = kCell;
};

// Collects the bands and their text objects for one template. take() must be the last call, since
// it moves the template out.
class TemplateBuilder {
public:
    TemplateBuilder(const QString &name, Paper paper, Orientation orientation)
    {
        m_t.name = name;
        m_t.page.paper = paper;
        m_t.page.orientation = orientation;
    }

    // The printable width for the paper and orientation set in the constructor.
    double width() const { return m_t.page.printableWidth(); }

    Band &band(BandKind kind, const QString &name, double height, const QString &groupField = {})
    {
        // A deque keeps references to earlier bands valid while later ones are appended, and the
        // builders below rely on this when they add objects to a band created earlier. Bands enter
        // the template in the order they are created.
        m_bands.emplace_back(kind, name, height, groupField);
        return m_bands.back();
    }

    // A text object named "Memo<n>" (or `name`), so that the language's font reaches it.
    TextObject &text(Band &band, double x, double y, double w, double h, const QString &text, const Style &style,
                     const QString &name = {})
    {
        TextObject o;
        // Only unnamed objects use up a Memo number, counted from 0 for each builder. Named
        // objects such as Day1 leave the counter alone.
        o.name = name.isEmpty() ? QStringLiteral("Memo%1").arg(m_memo++) : name;
        o.rect = QRectF(x, y, w, h);
        o.text = text;
        o.font = FontSpec(kFont, style.size, style.bold);
        o.hAlign = style.align;
        o.frame = style.framed ? Frame::all() : Frame{};
        o.decimals = style.decimals;
        o.checkMark = style.checkMark;
        o.wordWrap = style.wrap;
        band.objects.push_back(o);
        return band.objects.back();
    }

    // Cells left to right from x.
    void row(Band &band, double x, double y, double h, const std::vector<Cell> &cells)
    {
        // Cells abut: each one starts where the previous one ended, so a row's total width is the
        // sum of its cell widths.
        for (const Cell &c : cells) {
            text(band, x, y, c.width, h, c.text, c.style);
            x += c.width;
        }
    }

    // The report's title and period at its start.
    void title()
    {
        Band &b = band(BandKind::ReportTitle, QStringLiteral("Title"), 18);
        titleObjects(b, 0);
    }

    void titleObjects(Band &b, double y)
    {
        // The title is 9 high at y 0 and the period is 6 high at y 10, which fits within the
        // 18-high title band.
        text(b, 0, y, width(), 9, QStringLiteral("[Cell100]"), {14, true, HAlign::Center});
        text(b, 0, y + 10, width(), 6, QStringLiteral("[Cell2]"), {9, false, HAlign::Center});
    }

    // The page footer: operator, date and time, the footer line, the page number; `above` mm over
    // them for the caller's objects.
    Band &footer(double above = 0)
    {
        // The footer objects sit 1 below `above` and are 5 high, so the band is above + 7 high.
        Band &b = band(BandKind::PageFooter, QStringLiteral("PageFooter"), above + 7);
        const double w = width();
        // The footer line is the longest: it takes what operator and time leave, a size smaller,
        // and holds whole on a portrait page.
        text(b, 0, above + 1, 35, 5, QStringLiteral("[Cell1]"), {});
        text(b, 35, above + 1, 40, 5, QStringLiteral("[DATE] [TIME]"), {});
        // The footer line runs from 75 to 20 before the right edge, so on a page 190 wide it is 95
        // wide.
        text(b, 75, above + 1, w - 95, 5, QStringLiteral("[Cell9]"), {8});
        text(b, w - 20, above + 1, 20, 5, QStringLiteral("[PAGE#]"), {9, false, HAlign::Right});
        return b;
    }

    Band &groupHead(const QString &field, const QString &text_, double height = 7)
    {
        Band &b = band(BandKind::GroupHeader, QStringLiteral("GroupHeader"), height, field);
        // The text fills the band below a top gap of 1. It is bold and unframed.
        text(b, 0, 1, width(), height - 1, text_, {9, true});
        return b;
    }

    // A page header of one heading row.
    void headings(const std::vector<Cell> &cells, double height = 7)
    {
        Band &b = band(BandKind::PageHeader, QStringLiteral("PageHeader"), height);
        // The callers pass heading widths that equal the data row's widths, so headings and values
        // line up.
        row(b, 0, 0, height, cells);
    }

    ReportTemplate take()
    {
        // Copies the bands into the template and moves the template out, so the builder cannot
        // make another template afterwards.
        m_t.bands.assign(m_bands.begin(), m_bands.end());
        return std::move(m_t);
    }

private:
    ReportTemplate m_t;
    std::deque<Band> m_bands; // a band stays where it is while the next ones are added
    int m_memo = 0;
};

Cell h(double width, const char *name)
{
    // A heading cell in kHeading that shows the named value; for example, h(25, "Cell101") shows
    // [Cell101].
    return {width, QStringLiteral("[%1]").arg(QLatin1String(name)), kHeading};
}

Cell c(double width, const char *field, Style style = kCell)
{
    // A data cell that shows `field`, in kCell unless another style is given.
    return {width, QStringLiteral("[%1]").arg(QLatin1String(field)), style};
}

QString personHead()
{
    return QStringLiteral("[Ucode]  [Uname]  [Udept]");
}

ReportTemplate recordReport()
{
    // Report 1 groups by Ucode under the person's line. Punch time and type are indented 10, and
    // each group ends with a count of its rows.
    TemplateBuilder b(QStringLiteral("流水记录表"), Paper::Letter, Orientation::Portrait);
    b.title();
    b.groupHead(QStringLiteral("Ucode"), personHead());
    Band &rows = b.band(BandKind::MasterData, QStringLiteral("MasterData"), 5);
    b.row(rows, 10, 0, 5, {c(60, "checktime"), c(60, "Utypename")});
    Band &count = b.band(BandKind::GroupFooter, QStringLiteral("GroupFooter"), 7, QStringLiteral("Ucode"));
    // The [Cell101] label and the [COUNT] cell use an empty Style, so they are unframed.
    b.row(count, 10, 0, 6, {{30, QStringLiteral("[Cell101]"), {}}, {20, QStringLiteral("[COUNT]"), {}}});
    b.footer();
    return b.take();
}

ReportTemplate dayRecordReport()
{
    TemplateBuilder b(QStringLiteral("每日记录表"), Paper::Letter, Orientation::Portrait);
    b.title();
    b.headings({h(25, "Cell101"), h(15, "Cell102"), h(105, "Cell103"), h(20, "Cell104"), h(30, "Cell105")});
    b.groupHead(QStringLiteral("Ucode"), personHead());
    Band &rows = b.band(BandKind::MasterData, QStringLiteral("MasterData"), 5);
    // Stretch is set on the band whose Utime cell wraps. The widths 25+15+105+20+30 = 195 repeat
    // the widths of the headings.
    rows.stretch = true;
    Style wrapped = kCell;
    wrapped.wrap = true;
    b.row(rows, 0, 0, 5, {c(25, "udate"), c(15, "Uweek", kCentered), c(105, "Utime", wrapped), c(20, "Times", kNumber),
                          c(30, "Worktime", withDecimals(kNumber, 2))});
    b.footer();
    return b.take();
}

ReportTemplate daySymbolsReport()
{
    TemplateBuilder b(QStringLiteral("月考勤符号表"), Paper::Letter, Orientation::Landscape);
    b.title();
    // Layout: a first column 22 wide, 31 day columns of 6.4, then two 18-wide columns that each
    // stack two totals. That makes 22 + 198.4 + 36 = 256.4 in all.
    const double first = 22, day = 6.4, pair = 18;
    // A heading row holds two lines: the totals' headings wrap in their narrow columns.
    const double half = 7;
    Band &head = b.band(BandKind::PageHeader, QStringLiteral("PageHeader"), 2 * half);
    b.text(head, 0, 0, first, half, QStringLiteral("[Cell101]"), kHeading);
    b.text(head, 0, half, first, half, QStringLiteral("[Cell102]"), kHeading);
    // The day headers are named Day1 to Day31 and left empty. fillDayHeaders writes their text,
    // and their names also put them under applyLanguageFont.
    for (int n = 1; n <= 31; ++n)
        b.text(head, first + (n - 1) * day, 0, day, 2 * half, QString(), sized(kHeading, 7),
               QStringLiteral("Day%1").arg(n));
    const double totals = first + 31 * day;
    b.text(head, totals, 0, pair, half, QStringLiteral("[Cell103]"), sized(kHeading, 8));
    b.text(head, totals, half, pair, half, QStringLiteral("[Cell104]"), sized(kHeading, 8));
    b.text(head, totals + pair, 0, pair, half, QStringLiteral("[Cell105]"), sized(kHeading, 8));
    b.text(head, totals + pair, half, pair, half, QStringLiteral("[Cell106]"), sized(kHeading, 8));
    b.groupHead(QStringLiteral("Udept"), QStringLiteral("[Udept]"));
    Band &rows = b.band(BandKind::MasterData, QStringLiteral("MasterData"), 10);
    // The person's number and name share the first column as two lines, each 5 high.
    b.text(rows, 0, 0, first, 5, QStringLiteral("[Ucode]"), kCell);
    b.text(rows, 0, 5, first, 5, QStringLiteral("[Uname]"), kCell);
    for (int n = 1; n <= 31; ++n)
        b.text(rows, first + (n - 1) * day, 0, day, 10, QStringLiteral("[Day%1]").arg(n), sized(kCentered, 7));
    b.text(rows, totals, 0, pair, 5, QStringLiteral("[ActualDays]"), kNumber);
    b.text(rows, totals, 5, pair, 5, QStringLiteral("[AbsentDays]"), kNumber);
    b.text(rows, totals + pair, 0, pair, 5, QStringLiteral("[LateTimes]"), kNumber);
    b.text(rows, totals + pair, 5, pair, 5, QStringLiteral("[EarlyTimes]"), kNumber);
    // The footer leaves 10 above its standard objects for the legend that addSymbolLegend supplies
    // as Cell107.
    Band &foot = b.footer(10);
    Style legend;
    legend.size = 8;
    legend.wrap = true;
    b.text(foot, 0, 0, b.width(), 10, QStringLiteral("[Cell107]"), legend);
    return b.take();
}

ReportTemplate dayDetailReport()
{
    TemplateBuilder b(QStringLiteral("月考勤明细表"), Paper::A4, Orientation::Portrait);
    // Every person's block begins with the title, the person and the headings.
    Band &head = b.band(BandKind::GroupHeader, QStringLiteral("GroupHeader"), 34, QStringLiteral("Ucode"));
    // There is no ReportTitle band. The title belongs to this per-person header, which repeats on
    // each new page.
    head.repeatOnNewPage = true;
    b.text(head, 0, 0, b.width(), 9, QStringLiteral("[Cell100]"), {14, true, HAlign::Center});
    // The widths 18+22+13+30+24+33+50 add up to 190, and the period is right-aligned at the end.
    b.row(head, 0, 11, 6,
          {{18, QStringLiteral("[Cell101]"), {9, true}}, {22, QStringLiteral("[Ucode]"), {}},
           {13, QStringLiteral("[Cell102]"), {9, true}}, {30, QStringLiteral("[Uname]"), {}},
           {24, QStringLiteral("[Cell103]"), {9, true}}, {33, QStringLiteral("[UDept]"), {}},
           {50, QStringLiteral("[Cell2]"), {9, false, HAlign::Right}}});
    const Style small = sized(kHeading, 8);
    double x = 0;
    const double top = 18, half = 8;
    // Both lambdas advance the shared x, so each heading starts where the previous one ended.
    auto tall = [&](double w, const char *name) {
        b.text(head, x, top, w, 2 * half, QStringLiteral("[%1]").arg(QLatin1String(name)), small);
        x += w;
    };
    auto over = [&](double w, const char *upper, std::initializer_list<const char *> lower) {
        b.text(head, x, top, w, half, QStringLiteral("[%1]").arg(QLatin1String(upper)), small);
        // The lower cells split the width evenly; for example, 23 splits into two cells of 11.5,
        // the width of each CheckTime column.
        const double each = w / double(lower.size());
        double lx = x;
        for (const char *name : lower) {
            b.text(head, lx, top + half, each, half, QStringLiteral("[%1]").arg(QLatin1String(name)), small);
            lx += each;
        }
        x += w;
    };
    // The date column holds a whole "yyyy-MM-dd" in the widest language font; the punch times give
    // it the room they do not need.
    tall(20, "Cell104");
    tall(14, "Cell105");
    over(23, "Cell106", {"Cell116", "Cell117"});
    over(23, "Cell107", {"Cell118", "Cell119"});
    over(14, "Cell108", {"Cell120"});
    over(14, "Cell109", {"Cell121"});
    over(14, "Cell110", {"Cell122"});
    over(14, "Cell111", {"Cell123"});
    over(16, "Cell112", {"Cell124"});
    over(36, "Cell113", {"Cell114", "Cell115"});
    Band &rows = b.band(BandKind::MasterData, QStringLiteral("MasterData"), 5);
    const Style two = withDecimals(kNumber, 2);
    b.row(rows, 0, 0, 5,
          {c(20, "udate"), c(14, "UWeek", kCentered), c(11.5, "CheckTime1", kCentered),
           c(11.5, "CheckTime2", kCentered), c(11.5, "CheckTime3", kCentered), c(11.5, "CheckTime4", kCentered),
           c(14, "fLateTime", two), c(14, "fEarlyTime", two), c(14, "fOverTime", two), c(14, "fAbsentTime", two),
           c(16, "WorkTime", two), c(18, "LeaveClass"), c(18, "LeaveTime", two)});
    // The per-person totals: a heading, then two rows of four label and value pairs.
    Band &sums = b.band(BandKind::GroupFooter, QStringLiteral("GroupFooter"), 20, QStringLiteral("Ucode"));
    b.text(sums, 0, 1, 60, 6, QStringLiteral("[Cell125]"), {9, true});
    const Style label{9, false, HAlign::Left, true};
    auto pairs = [&](double y, std::initializer_list<std::pair<const char *, Style>> cells) {
        double px = 0;
        bool isLabel = true;
        for (const auto &[text, style] : cells) {
            // Labels are 33 wide and values 14.5 wide, alternating, so four pairs take 4 × 47.5 =
            // 190.
            const double w = isLabel ? 33 : 14.5;
            b.text(sums, px, y, w, 6, QString::fromLatin1(text), style);
            px += w;
            isLabel = !isLabel;
        }
    };
    pairs(7, {{"[Cell126]", label}, {"[SUM(ActualDays)]", kNumber}, {"[Cell128]", label}, {"[SUM(LateTimes)]", kNumber},
              {"[Cell130]", label}, {"[SUM(EarlyTimes)]", kNumber}, {"[Cell132]", label}, {"[SUM(GCTime)]", two}});
    // Cell129 and Cell131 come from addDayDetailTexts; the other labels come from the catalog.
    pairs(13, {{"[Cell127]", label}, {"[SUM(AbsentDays)]", kNumber}, {"[Cell129]", label}, {"[SUM(fLateTime)]", two},
               {"[Cell131]", label}, {"[SUM(fEarlyTime)]", two}, {"[Cell133]", label}, {"[SUM(QJTime)]", two}});
    b.footer();
    return b.take();
}

// The value columns of report 5, left to right after name and number.
const char *const kStatValues[] = {"Normal", "Actual", "Absenttime", "Latetime", "Earlytime", "Overtime", "Freeovertime",
                                   "Awaytime", "Busyleave", "Leave", "Noin", "Noout", "Worktime"};

ReportTemplate statisticsReport()
{
    TemplateBuilder b(QStringLiteral("员工考勤统计总表"), Paper::Letter, Orientation::Landscape);
    b.title();
    // The rate's column takes what the page has left, so that its heading's longest word fits whole.
    const double name = 22, code = 18, item = 15, count = 13, work = 16, rate = 22;
    // The item headings wrap on two lines in their narrow columns, the units under them take one.
    const double upperHeight = 7, lowerHeight = 5, headHeight = upperHeight + lowerHeight;
    // The widths add up to 22 + 18 + 10×15 + 2×13 + 16 + 22 = 254.
    Band &head = b.band(BandKind::PageHeader, QStringLiteral("PageHeader"), headHeight);
    const Style heading = sized(kHeading, 8);
    b.text(head, 0, 0, name, headHeight, QStringLiteral("[Cell101]"), heading);
    b.text(head, name, 0, code, headHeight, QStringLiteral("[Cell102]"), heading);
    double x = name + code;
    // Ten item columns: the upper headings are Cell103 to Cell112, and the lower unit words are
    // Cell10 to Cell19 from addStatisticsUnits.
    for (int i = 0; i < 10; ++i, x += item) {
        b.text(head, x, 0, item, upperHeight, QStringLiteral("[Cell%1]").arg(103 + i), heading);
        b.text(head, x, upperHeight, item, lowerHeight, QStringLiteral("[Cell%1]").arg(10 + i), heading);
    }
    // Next come two count columns and the work-time column, with the headings Cell113 to Cell115
    // above and Cell117 to Cell119 below.
    for (const auto &[upper, lower, w] : {std::tuple{113, 117, count}, std::tuple{114, 118, count}, std::tuple{115, 119, work}}) {
        b.text(head, x, 0, w, upperHeight, QStringLiteral("[Cell%1]").arg(upper), heading);
        b.text(head, x, upperHeight, w, lowerHeight, QStringLiteral("[Cell%1]").arg(lower), heading);
        x += w;
    }
    b.text(head, x, 0, rate, headHeight, QStringLiteral("[Cell116]"), heading);
    b.groupHead(QStringLiteral("Udept"), QStringLiteral("[Udept]"));

    // Gives the 13 value columns the widths the headings used: items 0 to 9, counts 10 and 11, and
    // work time 12.
    const auto widthOf = [&](int i) { return i < 10 ? item : i < 12 ? count : work; };
    // Shared by the detail rows, the department subtotals and the grand total, so all three line
    // up. With `sums`, each value becomes SUM(field), the first cell turns bold and the second
    // cell shows a count.
    const auto valueRow = [&](Band &band, const QString &first, const QString &second, bool sums) {
        b.text(band, 0, 0, name, 5, first, sums ? Style{9, true, HAlign::Left, true} : kCell);
        b.text(band, name, 0, code, 5, second, sums ? kNumber : kCell);
        double vx = name + code;
        for (int i = 0; i < 13; ++i) {
            const QString field = QLatin1String(kStatValues[i]);
            b.text(band, vx, 0, widthOf(i), 5, sums ? QStringLiteral("[SUM(%1)]").arg(field) : QStringLiteral("[%1]").arg(field),
                   kNumber);
            vx += widthOf(i);
        }
        // The rate prints with 0 decimals and a literal % after it. Total rows show the average of
        // the rows' rates.
        b.text(band, vx, 0, rate, 5, sums ? QStringLiteral("[AVG(Attrate)]%") : QStringLiteral("[Attrate]%"),
               withDecimals(kNumber, 0));
    };
    Band &rows = b.band(BandKind::MasterData, QStringLiteral("MasterData"), 5);
    valueRow(rows, QStringLiteral("[Uname]"), QStringLiteral("[Ucode]"), false);
    Band &subtotal = b.band(BandKind::GroupFooter, QStringLiteral("GroupFooter"), 5, QStringLiteral("Udept"));
    valueRow(subtotal, QStringLiteral("[Cell120]"), QStringLiteral("[COUNT]"), true);
    // The grand total under Cell121 follows all groups.
    Band &total = b.band(BandKind::ReportSummary, QStringLiteral("ReportSummary"), 5);
    valueRow(total, QStringLiteral("[Cell121]"), QStringLiteral("[COUNT]"), true);
    b.footer();
    return b.take();
}

ReportTemplate absenceReport()
{
    TemplateBuilder b(QStringLiteral("外出/请假报表"), Paper::Letter, Orientation::Landscape);
    b.title();
    // The headings are 8 high. The widths 25+20+70+25+25+25+55 match the data row, where the 70 of
    // Cell103 covers begintime and endtime at 35 each.
    b.headings({h(25, "Cell101"), h(20, "Cell102"), h(70, "Cell103"), h(25, "Cell104"), h(25, "Cell105"),
                h(25, "Cell107"), h(55, "Cell106")},
               8); // a heading on two lines
    b.groupHead(QStringLiteral("Udept"), QStringLiteral("[Udept]"));
    Band &rows = b.band(BandKind::MasterData, QStringLiteral("MasterData"), 5);
    // begintime and endtime are the per-row values from addLeaveTimes. Timelong, Worklong and
    // Remark sit under Cell105, Cell107 and Cell106.
    b.row(rows, 0, 0, 5, {c(25, "Uname"), c(20, "Ucode"), c(35, "begintime"), c(35, "endtime"), c(25, "Abnorshow"),
                          c(25, "Timelong", kNumber), c(25, "Worklong", kNumber), c(55, "Remark")});
    b.footer();
    return b.take();
}

ReportTemplate leaveListReport()
{
    TemplateBuilder b(QStringLiteral("员工请假明细表"), Paper::A4, Orientation::Landscape);
    b.title();
    // As in report 6, the 90-wide Cell103 heading covers the begin and end times at 45 each.
    b.headings({h(30, "Cell101"), h(30, "Cell102"), h(90, "Cell103"), h(40, "Cell104"), h(80, "Cell105")});
    Band &rows = b.band(BandKind::MasterData, QStringLiteral("MasterData"), 5);
    b.row(rows, 0, 0, 5, {c(30, "Name"), c(30, "Usercode"), c(45, "begintime"), c(45, "endtime"), c(40, "LeaveType"),
                          c(80, "Whys")});
    b.footer();
    return b.take();
}

ReportTemplate exceptionsReport()
{
    TemplateBuilder b(QStringLiteral("考勤异常报表"), Paper::Letter, Orientation::Landscape);
    b.title();
    // Twelve headings with the same widths as the twelve data cells, 252 in all.
    b.headings({h(24, "Cell101"), h(20, "Cell102"), h(22, "Cell103"), h(20, "Cell104"), h(20, "Cell105"), h(17, "Cell106"),
                h(17, "Cell107"), h(17, "Cell108"), h(15, "Cell109"), h(15, "Cell110"), h(15, "Cell111"), h(50, "Cell112")},
               8);
    b.groupHead(QStringLiteral("Udept"), QStringLiteral("[Udept]"));
    Band &rows = b.band(BandKind::MasterData, QStringLiteral("MasterData"), 5);
    Style check = kCentered;
    // The three flags print as check marks. The data row includes every column that
    // isExceptionShift tests.
    check.checkMark = true;
    b.row(rows, 0, 0, 5,
          {c(24, "Uname"), c(20, "Ucode"), c(22, "udate"), c(20, "AOntime2", kCentered), c(20, "AOfftime2", kCentered),
           c(17, "TAdd", kNumber), c(17, "TLate", kNumber), c(17, "TEarly", kNumber), c(15, "IsNoIn", check),
           c(15, "IsNoOut", check), c(15, "IsNowork", check), c(50, "Memo")});
    b.footer();
    return b.take();
}

ReportTemplate hoursReport()
{
    TemplateBuilder b(QStringLiteral("月工时汇总表"), Paper::Letter, Orientation::Landscape);
    b.title();
    // Five weeks of seven 5.5-wide days plus a 7.5-wide weekly sum, then a 9.5-wide total: 18 + 5
    // × 46 + 9.5 = 257.5.
    const double first = 18, day = 5.5, sum = 7.5, total = 9.5;
    const Style heading = sized(kHeading, 6.5);
    Band &head = b.band(BandKind::PageHeader, QStringLiteral("PageHeader"), 13);
    b.text(head, 0, 0, first, 6.5, QStringLiteral("[Cell101]"), sized(kHeading, 8));
    b.text(head, 0, 6.5, first, 6.5, QStringLiteral("[Cell102]"), sized(kHeading, 8));
    Band &rows = b.band(BandKind::MasterData, QStringLiteral("MasterData"), 8);
    b.text(rows, 0, 0, first, 4, QStringLiteral("[Uname]"), sized(kCell, 7));
    b.text(rows, 0, 4, first, 4, QStringLiteral("[Ucode]"), sized(kCell, 7));
    const Style hours = sized(kCentered, 6);
    // A day's hours ("9.17") hold whole in the narrow day column only a size smaller.
    const Style dayHours = sized(kCentered, 5);
    double x = first;
    for (int week = 0; week < 5; ++week) {
        // Each week heading spans its seven days, 38.5 wide and 5 high, and the day headers sit
        // below it.
        b.text(head, x, 0, 7 * day, 5, QStringLiteral("[Cell%1]").arg(103 + week), heading);
        for (int d = 1; d <= 7; ++d, x += day) {
            const int n = week * 7 + d;
            b.text(head, x, 5, day, 8, QString(), heading, QStringLiteral("Day%1").arg(n));
            // Week 5 covers n from 29 to 35. Headers Day32 to Day35 exist, but their data cells
            // stay empty because days run only to 31.
            b.text(rows, x, 0, day, 8, n <= 31 ? QStringLiteral("[Day%1]").arg(n) : QString(), dayHours);
        }
        // The weekly sum's heading takes the full height of 13. Its value is the matching
        // WeekHours value from addWeekHours.
        b.text(head, x, 0, sum, 13, QStringLiteral("[Cell%1]").arg(108 + week), heading);
        b.text(rows, x, 0, sum, 8, QStringLiteral("[WeekHours%1]").arg(week + 1), hours);
        x += sum;
    }
    b.text(head, x, 0, total, 13, QStringLiteral("[Cell113]"), heading);
    b.text(rows, x, 0, total, 8, QStringLiteral("[TotalHours]"), hours);
    // Added after the data band, so it follows that band in the band list.
    b.groupHead(QStringLiteral("Udept"), QStringLiteral("[Udept]"));
    b.footer();
    return b.take();
}

} // namespace

ReportTemplate makeReportTemplate(AttendanceReport report)
{
    switch (report) {
    case AttendanceReport::Record: return recordReport();
    case AttendanceReport::DayRecord: return dayRecordReport();
    case AttendanceReport::DaySymbols: return daySymbolsReport();
    case AttendanceReport::DayDetail: return dayDetailReport();
    case AttendanceReport::Statistics: return statisticsReport();
    case AttendanceReport::Absence: return absenceReport();
    case AttendanceReport::LeaveList: return leaveListReport();
    case AttendanceReport::Exceptions: return exceptionsReport();
    case AttendanceReport::Hours: return hoursReport();
    }
    // Reached only for a value outside the nine enumerators, and gives an empty template.
    return {};
}

} // namespace attendance
