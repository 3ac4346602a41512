/*
 * Builds and runs the attendance-parameter page, a two-tab form whose first tab holds the
 * work-day, punch, rest-day and statistic-item rounding rules and whose second holds overtime.
 * ShowAttendanceParams fills every control from BasePar and StatRules. ControlParams turns the
 * controls back into a TBasePar that Button3Click stores with SaveBasePara. The item list and rule
 * editor share CurItemIndex: the shown rule is stored with SaveStatRule before another item is
 * shown. setWizardMode hides the apply buttons and overtime levels, and makes ControlParams keep
 * the levels of its base.
 */
#include "personnel/forms/AttParamsPage.h"

#include "core/dialogs/OperatorUi.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/logs/OpLog.h"
#include "personnel/params/AttParams.h"
#include "personnel/settings/AttParamsEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>

namespace personnel {

using core::GetLangText;

namespace {

// Creates a child of type T with an object name; the caption is set only when T has
// setText(QString), so group boxes, tab widgets and plain widgets get their titles elsewhere.
template <typename T>
T *named(QWidget *parent, const char *name, const char *caption = nullptr)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    if constexpr (requires { w->setText(QString()); })
        if (caption)
            w->setText(QString::fromUtf8(caption));
    return w;
}

// Range, step and start value in one call; T_daylong, for example, runs from 60 to 1200 in steps
// of 30 and starts at 480.
QSpinBox *spin(QWidget *parent, const char *name, int min, int max, int step, int value)
{
    auto *s = named<QSpinBox>(parent, name);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setValue(value);
    return s;
}

// Digits and "." only, as many as the edit holds.
QLineEdit *numberEdit(QWidget *parent, const char *name, int length, const char *text)
{
    auto *e = named<QLineEdit>(parent, name, text);
    e->setMaxLength(length);
    // The validator limits the characters but not their order, so a text such as "1.2.3" gets
    // through and callers still parse the text before using it.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
    return e;
}

// The "lbl_" prefix plus the control's name is how setWizardMode later finds this label again with
// findChild.
QLabel *labelFor(QWidget *parent, QWidget *control, const char *caption)
{
    auto *label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QStringLiteral("lbl_") + control->objectName());
    return label;
}

// A tab shows its rules at their full size and scrolls where the page is lower than they are.
void scrolled(QWidget *tab, QWidget *content)
{
    auto *area = new QScrollArea(tab);
    area->setFrameShape(QFrame::NoFrame);
    // With a resizable widget the content takes the area's width and only the height scrolls.
    area->setWidgetResizable(true);
    area->setWidget(content);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
}

// Shows the wrong-input message, then focuses the edit and selects its text so the next keystrokes
// replace it.
void refuse(QLineEdit *edit)
{
    core::ShowInfoBox(core::MsgCaption1, GetLangText("Resource", "Information12", "输入的数据有误，请重新输入！"), 1);
    edit->setFocus();
    edit->selectAll();
}

} // namespace

TAttParamsPage::TAttParamsPage(std::function<QSqlDatabase()> database, QWidget *parent)
    : QWidget(parent), m_database(std::move(database))
{
    setObjectName(QStringLiteral("AttParamsPage"));
    // Control names match the stored page layout; setWizardMode and labelFor depend on them
    // through object names.
    pgc2 = named<QTabWidget>(this, "pgc2");
    ts4 = named<QWidget>(pgc2, "ts4");
    ts5 = named<QWidget>(pgc2, "ts5");
    pgc2->addTab(ts4, QStringLiteral("考勤"));
    pgc2->addTab(ts5, QStringLiteral("加班"));

    // ts4: work day, missing punches, valid work length, overnight periods, rest days, items.
    T_daylong = spin(ts4, "T_daylong", 60, 1200, 30, 480);
    C_Noin = named<QCheckBox>(ts4, "C_Noin", "上班无签到时记为迟到");
    T_latetime = spin(ts4, "T_latetime", 1, 480, 5, 60);
    C_Noout = named<QCheckBox>(ts4, "C_Noout", "下班无签退时记为早退");
    T_leavetime = spin(ts4, "T_leavetime", 1, 480, 5, 60);
    T_MinLong = spin(ts4, "T_MinLong", 1, 480, 10, 10);
    T_MaxLong = spin(ts4, "T_MaxLong", 60, 1440, 10, 720);
    auto *twoDays = named<QGroupBox>(ts4, "GroupBox5");
    twoDays->setTitle(QStringLiteral("时段跨两日时"));
    B_day1 = named<QRadioButton>(twoDays, "B_day1", "计为第一日");
    B_day2 = named<QRadioButton>(twoDays, "B_day2", "计为第二日");
    // Day one is the starting choice; ShowAttendanceParams replaces it from Twoday.
    B_day1->setChecked(true);
    auto *twoDaysLayout = new QHBoxLayout(twoDays);
    twoDaysLayout->addWidget(B_day1);
    twoDaysLayout->addWidget(B_day2);
    auto *rest = named<QGroupBox>(ts4, "GroupBox6");
    rest->setTitle(QStringLiteral("休息日"));
    auto *restLayout = new QHBoxLayout(rest);
    const char *dayNames[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    QCheckBox **days[] = {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4, &CheckBox5, &CheckBox6, &CheckBox7};
    // The seven day boxes are pointed to through days[], so each named member gets its box; only
    // the sixth and seventh start checked (i >= 5).
    for (int i = 0; i < 7; ++i) {
        *days[i] = new QCheckBox(QString::fromUtf8(dayNames[i]), rest);
        (*days[i])->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        (*days[i])->setChecked(i >= 5);
        restLayout->addWidget(*days[i]);
    }
    GroupBox7 = named<QGroupBox>(ts4, "GroupBox7");
    GroupBox7->setTitle(QStringLiteral("统计规则"));
    T_xm = named<QListWidget>(GroupBox7, "T_xm");
    T_xm->setProperty("dataItems", true); // the shipped items, named by showItemNames
    // Items are added with empty text so showItemNames can name them by row in the current
    // language.
    for (int i = 0; i < kStatItemCount; ++i)
        T_xm->addItem(QString());
    showItemNames();
    T_name = named<QComboBox>(GroupBox7, "T_name");
    T_name->setProperty("dataItems", true); // filled from [Resource] on every load
    T_name->addItems({GetLangText("Resource", "Minute", "分钟"), GetLangText("Resource", "Hour", "小时"), GetLangText("Resource", "Day", "工作日")});
    T_count = numberEdit(GroupBox7, "T_count", 5, "1");
    T_sr1 = named<QRadioButton>(GroupBox7, "T_sr1", "向下舍弃");
    T_sr2 = named<QRadioButton>(GroupBox7, "T_sr2", "向上进位");
    T_sr3 = named<QRadioButton>(GroupBox7, "T_sr3", "四舍五入");
    T_lj = named<QCheckBox>(GroupBox7, "T_lj", "累计后进行舍入");
    T_ac = named<QCheckBox>(GroupBox7, "T_ac", "按次数进行计算");
    T_zf = named<QLineEdit>(GroupBox7, "T_zf");
    T_zf->setMaxLength(2);
    Button4 = named<QPushButton>(GroupBox7, "Button4", "应用");
    auto *rule = new QFormLayout;
    rule->addRow(labelFor(GroupBox7, T_name, "单位名称："), T_name);
    rule->addRow(labelFor(GroupBox7, T_count, "最小单位数："), T_count);
    rule->addRow(T_sr1);
    rule->addRow(T_sr2);
    rule->addRow(T_sr3);
    rule->addRow(T_lj);
    rule->addRow(T_ac);
    rule->addRow(labelFor(GroupBox7, T_zf, "在报表中的表示字符："), T_zf);
    rule->addRow(Button4);
    auto *items = new QHBoxLayout(GroupBox7);
    items->addWidget(T_xm);
    items->addLayout(rule);
    Button3 = named<QPushButton>(ts4, "Button3", "应用");
    auto *attendanceArea = new QWidget;
    auto *attendance = new QFormLayout(attendanceArea);
    attendance->addRow(labelFor(ts4, T_daylong, "一个工作日计为"), T_daylong);
    attendance->addRow(C_Noin, T_latetime);
    attendance->addRow(C_Noout, T_leavetime);
    attendance->addRow(labelFor(ts4, T_MinLong, "最小的有效工作时间长度"), T_MinLong);
    attendance->addRow(labelFor(ts4, T_MaxLong, "最大的有效工作时间长度"), T_MaxLong);
    attendance->addRow(twoDays);
    attendance->addRow(rest);
    attendance->addRow(GroupBox7);
    attendance->addRow(Button3);
    scrolled(ts4, attendanceArea);

    // ts5: overtime.
    C_AutoaddIn = named<QCheckBox>(ts5, "C_AutoaddIn", "上班");
    T_AddtimeIn = spin(ts5, "T_AddtimeIn", 0, 480, 5, 60);
    C_Autoadd = named<QCheckBox>(ts5, "C_Autoadd", "下班");
    T_Addtime = spin(ts5, "T_Addtime", 0, 480, 5, 60);
    C_DeductIn = named<QCheckBox>(ts5, "C_DeductIn", "上班加班扣除休息时间");
    C_Deduct = named<QCheckBox>(ts5, "C_Deduct", "下班加班扣除休息时间");
    // The nine level edits are edt3 to edt11, one pointer per slot, in the same order
    // ShowAttendanceParams and ControlParams use for the gw, gr and gh levels.
    QLineEdit **levels[] = {&edt3, &edt4, &edt5, &edt6, &edt7, &edt8, &edt9, &edt10, &edt11};
    for (int i = 0; i < 9; ++i)
        *levels[i] = numberEdit(ts5, qPrintable(QStringLiteral("edt%1").arg(i + 3)), 5, "0");
    T_gzr = numberEdit(ts5, "T_gzr", 5, "1");
    T_xxr = numberEdit(ts5, "T_xxr", 5, "1.5");
    T_jjr = numberEdit(ts5, "T_jjr", 5, "2");
    btn29 = named<QPushButton>(ts5, "btn29", "应用");
    auto *overtimeArea = new QWidget;
    auto *overtime = new QFormLayout(overtimeArea);
    overtime->addRow(C_AutoaddIn, T_AddtimeIn);
    overtime->addRow(C_Autoadd, T_Addtime);
    overtime->addRow(C_DeductIn);
    overtime->addRow(C_Deduct);
    const char *rows[] = {"工作日", "休息日", "节假日"};
    // Three rows of three edits: row r holds levels[3r] to levels[3r+2], so row 1 gets edt6, edt7
    // and edt8, and only the first edit of each row gets a label.
    for (int r = 0; r < 3; ++r) {
        const int first = r * 3;
        auto *line = new QHBoxLayout;
        for (int c = 0; c < 3; ++c)
            line->addWidget(*levels[first + c]);
        overtime->addRow(labelFor(ts5, *levels[first], rows[r]), line);
    }
    overtime->addRow(labelFor(ts5, T_gzr, "加班1"), T_gzr);
    overtime->addRow(labelFor(ts5, T_xxr, "加班2"), T_xxr);
    overtime->addRow(labelFor(ts5, T_jjr, "加班3"), T_jjr);
    overtime->addRow(btn29);
    scrolled(ts5, overtimeArea);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pgc2);

    connect(Button3, &QPushButton::clicked, this, &TAttParamsPage::Button3Click);
    // Both apply buttons store the whole of both tabs, since ControlParams reads every control on
    // the page.
    connect(btn29, &QPushButton::clicked, this, &TAttParamsPage::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TAttParamsPage::Button4Click);
    connect(T_xm, &QListWidget::itemClicked, this, &TAttParamsPage::T_xmClick);
    // On each tab switch btn29 takes Button3's current caption, so the two apply buttons read
    // alike.
    connect(pgc2, &QTabWidget::currentChanged, this, [this] { btn29->setText(Button3->text()); });
}

void TAttParamsPage::showRule(const TRULE &rule)
{
    T_name->setCurrentIndex(rule.Units);
    T_count->setText(ShortestText(double(rule.MinUnit)));
    // An SRControl outside 0 to 2 leaves the radio buttons as they were.
    if (rule.SRControl == 0)
        T_sr1->setChecked(true);
    else if (rule.SRControl == 1)
        T_sr2->setChecked(true);
    else if (rule.SRControl == 2)
        T_sr3->setChecked(true);
    T_lj->setChecked(rule.Isaddup);
    T_ac->setChecked(rule.Istimes);
    T_zf->setText(rule.Showas);
}

void TAttParamsPage::ShowAttendanceParams()
{
    const TBasePar &p = BasePar;
    pgc2->setCurrentIndex(0);
    // Cleared before refilling so repeated loads don't stack the unit names; the names follow the
    // language now in use.
    T_name->clear();
    T_name->addItems({GetLangText("Resource", "Minute", "分钟"), GetLangText("Resource", "Hour", "小时"), GetLangText("Resource", "Day", "工作日")});
    T_daylong->setValue(p.Workdaylong);
    (p.Twoday != 0 ? B_day2 : B_day1)->setChecked(true);
    C_Noin->setChecked(p.Noclockin);
    C_Noout->setChecked(p.Noclockout);
    C_Autoadd->setChecked(p.Isovertime);
    T_latetime->setValue(p.Latetime);
    T_leavetime->setValue(p.Leavetime);
    T_Addtime->setValue(p.Overtime);
    C_AutoaddIn->setChecked(p.IsovertimeIn);
    T_AddtimeIn->setValue(p.OvertimeIn);
    C_Deduct->setChecked(p.DeductOut);
    C_DeductIn->setChecked(p.DeductIn);
    T_MinLong->setValue(p.MinWorkLong);
    T_MaxLong->setValue(p.MaxWorkLong);
    const double levels[] = {p.gw_leave1, p.gw_leave2, p.gw_leave3, p.gr_leave1, p.gr_leave2,
                             p.gr_leave3, p.gh_leave1, p.gh_leave2, p.gh_leave3};
    QLineEdit *const edits[] = {edt3, edt4, edt5, edt6, edt7, edt8, edt9, edt10, edt11};
    for (int i = 0; i < 9; ++i)
        edits[i]->setText(ShortestText(levels[i]));
    const auto days = RestDaysOf(p.RestDays);
    QCheckBox *const boxes[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7};
    for (int i = 0; i < 7; ++i)
        boxes[i]->setChecked(days[std::size_t(i)]);
    T_gzr->setText(RateText(double(p.WOvertime)));
    T_xxr->setText(RateText(double(p.HOvertime)));
    T_jjr->setText(RateText(double(p.FOvertime)));
    showItemNames();
    // The rule editor always starts on item 0, and CurItemIndex is set to match so the next item
    // click stores into the right slot.
    showRule(StatRules[0]);
    T_xm->setCurrentRow(0);
    CurItemIndex = 0;
}

// Returns before touching anything when a rate fails to parse, naming the failed edit through bad.
// Otherwise fields start as a copy of base, so members the page doesn't show keep their values.
std::optional<TBasePar> TAttParamsPage::ControlParams(const TBasePar &base, QLineEdit **bad) const
{
    // Every number is checked before anything is written.
    std::optional<double> rates[3];
    QLineEdit *const rateEdits[] = {T_gzr, T_xxr, T_jjr};
    for (int i = 0; i < 3; ++i) {
        rates[i] = ParseRateText(rateEdits[i]->text());
        if (!rates[i]) {
            *bad = rateEdits[i];
            return std::nullopt;
        }
    }
    TBasePar v = base;
    v.Workdaylong = T_daylong->value();
    // Day one stores 0, day two stores 1, the same values ShowAttendanceParams reads back.
    v.Twoday = B_day1->isChecked() ? 0 : 1;
    v.Noclockin = C_Noin->isChecked();
    v.Noclockout = C_Noout->isChecked();
    v.Isovertime = C_Autoadd->isChecked();
    v.Latetime = T_latetime->value();
    v.Leavetime = T_leavetime->value();
    v.Overtime = T_Addtime->value();
    v.WOvertime = *rates[0];
    v.HOvertime = *rates[1];
    v.FOvertime = *rates[2];
    v.IsovertimeIn = C_AutoaddIn->isChecked();
    v.OvertimeIn = T_AddtimeIn->value();
    v.DeductIn = C_DeductIn->isChecked();
    v.DeductOut = C_Deduct->isChecked();
    v.MinWorkLong = T_MinLong->value();
    v.MaxWorkLong = T_MaxLong->value();
    double *const levels[] = {&v.gw_leave1, &v.gw_leave2, &v.gw_leave3, &v.gr_leave1, &v.gr_leave2,
                              &v.gr_leave3, &v.gh_leave1, &v.gh_leave2, &v.gh_leave3};
    QLineEdit *const edits[] = {edt3, edt4, edt5, edt6, edt7, edt8, edt9, edt10, edt11};
    // In wizard mode the loop doesn't run, so the levels stay those of base.
    for (int i = 0; i < 9 && !wizardMode; ++i)
        *levels[i] = ParseLevelText(edits[i]->text());
    v.RestDays = RestDaysMask({CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked(), CheckBox4->isChecked(),
                               CheckBox5->isChecked(), CheckBox6->isChecked(), CheckBox7->isChecked()});
    return v;
}

void TAttParamsPage::Button3Click()
{
    QLineEdit *bad = nullptr;
    const std::optional<TBasePar> v = ControlParams(BasePar, &bad);
    if (!v) {
        // The rate edits sit on the overtime tab, so it is brought to front before the edit is
        // focused.
        pgc2->setCurrentWidget(ts5);
        refuse(bad);
        return;
    }
    QString error;
    // The database comes from the callback at each save rather than being held by the page.
    if (!SaveBasePara(m_database(), *v, &error)) {
        core::ShowInfoBox(core::MsgCaption1,
                          GetLangText("Resource", "SaveRecordErr", "保存失败！") + QLatin1Char('\n') + error, 2);
        return;
    }
    // After a save the rates are rewritten from the stored values, so the edits show the same form
    // a fresh load would.
    T_gzr->setText(RateText(double(v->WOvertime)));
    T_xxr->setText(RateText(double(v->HOvertime)));
    T_jjr->setText(RateText(double(v->FOvertime)));
    core::AddOpLog(GetLangText("Resource", "WriteOPLog7", "参数设定"));
    core::ShowInfoBox(core::MsgCaption1, GetLangText("Resource", "Information15", "设置成功！"), 1);
}

bool TAttParamsPage::saveShownRule(int index)
{
    // A negative index means no item is being edited, so there is nothing to store and the caller
    // may go on.
    if (index < 0)
        return true;
    const auto step = ParseRateText(T_count->text());
    if (!step) {
        refuse(T_count);
        return false;
    }
    // The accepted step is rewritten in its shortest form before saving so the edit matches what
    // is stored.
    T_count->setText(ShortestText(*step));
    TRULE rule;
    // The combo gives -1 when it has no current item; that is stored as unit 0.
    rule.Units = std::max(0, T_name->currentIndex());
    rule.MinUnit = *step;
    // First button gives 0, second 1, and anything else, including none checked, gives 2.
    rule.SRControl = T_sr1->isChecked() ? 0 : T_sr2->isChecked() ? 1 : 2;
    rule.Isaddup = T_lj->isChecked();
    rule.Istimes = T_ac->isChecked();
    rule.Showas = T_zf->text();
    QString error;
    if (!SaveStatRule(m_database(), index, rule, &error)) {
        core::ShowInfoBox(core::MsgCaption1,
                          GetLangText("Resource", "SaveRecordErr", "保存失败！") + QLatin1Char('\n') + error, 2);
        return false;
    }
    return true;
}

void TAttParamsPage::Button4Click()
{
    if (!saveShownRule(CurItemIndex))
        return;
    // The log entry names the rule group by its title after the settings text.
    core::AddOpLog(GetLangText("Resource", "WriteOPLog7", "参数设定") + QLatin1Char('-') + GroupBox7->title());
    core::ShowInfoBox(core::MsgCaption1, GetLangText("Resource", "Information15", "设置成功！"), 1);
}

void TAttParamsPage::showItemNames()
{
    for (int i = 0; i < kStatItemCount && i < T_xm->count(); ++i)
        T_xm->item(i)->setText(statItemDisplayName(i));
    // Every item in sight, as wide as its longest name.
    const int frame = 2 * T_xm->frameWidth();
    // Width is the widest name plus both frames plus a scroll bar; height is one row times the row
    // count plus frames, e.g. 9 rows of 20 pixels with a 1-pixel frame give 182.
    T_xm->setMinimumSize(T_xm->sizeHintForColumn(0) + frame + T_xm->verticalScrollBar()->sizeHint().width(),
                         T_xm->sizeHintForRow(0) * T_xm->count() + frame);
}

void TAttParamsPage::showCurrentRule()
{
    showItemNames();
    // CurItemIndex must lie inside StatRules; it is used as the index without a check.
    showRule(StatRules[std::size_t(CurItemIndex)]);
    T_xm->setCurrentRow(CurItemIndex);
}

void TAttParamsPage::setWizardMode()
{
    wizardMode = true;
    for (QLineEdit *level : {edt3, edt4, edt5, edt6, edt7, edt8, edt9, edt10, edt11}) {
        level->hide();
        // Only the first edit of each row has a label, so for the others findChild finds nothing
        // and nothing more is hidden.
        if (QWidget *label = findChild<QWidget *>(QStringLiteral("lbl_") + level->objectName()))
            label->hide();
    }
    for (QPushButton *apply : {Button3, btn29, Button4})
        apply->hide();
    const char *rateNames[] = {"工作日", "休息日", "节假日"};
    QLineEdit *const rates[] = {T_gzr, T_xxr, T_jjr};
    for (int i = 0; i < 3; ++i) {
        // The three rates are set to 1, 2 and 3, and their labels are renamed from overtime levels
        // to the three kinds of day.
        rates[i]->setText(QString::number(i + 1));
        if (auto *label = findChild<QLabel *>(QStringLiteral("lbl_") + rates[i]->objectName()))
            label->setText(QString::fromUtf8(rateNames[i]));
    }
}

void TAttParamsPage::T_xmClick()
{
    const int clicked = T_xm->currentRow();
    // A click on the item already shown stores nothing, so the rule isn't saved twice.
    if (clicked < 0 || clicked == CurItemIndex)
        return;
    if (!saveShownRule(CurItemIndex)) {
        T_xm->setCurrentRow(CurItemIndex); // the edit stays on the item it belongs to
        return;
    }
    // The index moves only after the old rule was stored, keeping CurItemIndex on the item whose
    // rule the editor holds.
    CurItemIndex = clicked;
    showRule(StatRules[std::size_t(clicked)]);
}

} // namespace personnel
