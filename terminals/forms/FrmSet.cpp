/*
 * A dialog for terminal parameters, laid out as a two-column grid of labelled fields, a company
 * group for printing devices, a read-failure note and a button row. showRead or showFaceRead fills
 * the fields from the terminal, shows the note when the read failed, and enables OK only when it
 * succeeded. Operator edits, operator choices and the defaults button enable OK again. OK passes
 * fields() and languageIndex() to onSend. FormShow replaces combo texts from the language file
 * only when the item count matches, because the combos' indexes are the values that get sent.
 */
#include "terminals/forms/FrmSet.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LangItems.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/rights/HasRight.h"
#include "terminals/params/TerminalParamValues.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace terminals {

namespace {

using core::named;
using core::digitsEdit;

// Height of the caption strip; resizeEvent puts the content below it, and FormShow adds it to the
// size it asks for.
constexpr int kCaptionHeight = 30;

// Items are added in the order given, and their indexes are the values stored in
// TerminalParamFields.
QComboBox *combo(const char *name, std::initializer_list<const char *> items, QWidget *parent)
{
    auto *c = named<QComboBox>(name, parent);
    for (const char *item : items)
        c->addItem(QString::fromUtf8(item));
    return c;
}

// The item texts of the language file, the selection kept.
void setItems(QComboBox *c, const QString &text)
{
    // For example, cbb2 has three items; a translation that yields only two leaves all three
    // defaults in place.
    const QStringList items = core::SplitLangItems(text);
    if (items.size() != c->count())
        return; // a translation with another number of items would shift the indexes sent
    for (int i = 0; i < items.size(); ++i)
        c->setItemText(i, items[i]);
}

void setIndex(QComboBox *c, int index)
{
    // An out-of-range index clears the selection (-1) instead of keeping a stale one; index 5 on a
    // three-item combo shows blank, and fields() later reads -1.
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

} // namespace

TFrmSet::TFrmSet(QWidget *parent)
    : TCaptionDialog(parent, QStringLiteral("FrmSet"), QStringLiteral("终端参数设置"), QSize(640, 560), true)
{
    m_content = new QWidget(this);
    auto *outer = new QVBoxLayout(m_content);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    int row = 0;
    int column = 0;
    // Each call fills the next label/field pair and wraps after two pairs. The first call uses row
    // 0, columns 0–1; the second uses row 0, columns 2–3; the third uses row 1, columns 0–1. It
    // returns the label so the caller can hide it.
    const auto add = [&](const char *labelName, const char *text, QWidget *field) {
        auto *l = named<QLabel>(labelName, m_content);
        l->setText(QString::fromUtf8(text));
        grid->addWidget(l, row, column * 2);
        grid->addWidget(field, row, column * 2 + 1);
        if (++column == 2) {
            column = 0;
            ++row;
        }
        return l;
    };

    E_pass = digitsEdit("E_pass", m_content, 6);
    E_pass->setEchoMode(QLineEdit::Password);
    E_Sleep = digitsEdit("E_Sleep", m_content, 3);
    E_vol = digitsEdit("E_vol", m_content, 1);
    E_language = combo("E_language", {"中文简体", "中文繁体", "英语", "法语", "西班牙语", "葡萄牙语"}, m_content);
    E_DTFormat = combo("E_DTFormat", {"yy-mm-dd", "mm/dd/yy", "dd/mm/yy"}, m_content);
    E_TTFormat = combo("E_TTFormat", {"24 小时制", "12 小时制"}, m_content);
    E_ver = combo("E_ver", {"普通", "良好", "精确"}, m_content);
    E_Record = digitsEdit("E_Record", m_content, 4);
    E_Space = digitsEdit("E_Space", m_content, 3);
    E_Workcode = combo("E_Workcode", {"禁用", "启用"}, m_content);
    E_RealTime = combo("E_RealTime", {"禁用", "启用"}, m_content);
    E_Ring = combo("E_Ring", {"禁用", "启用"}, m_content);
    E_Update = combo("E_Update", {"禁用", "启用"}, m_content);
    E_Wiegand = combo("E_Wiegand", {"韦根26", "奎尔特 韦根", "固定韦根区号 韦根"}, m_content);
    E_wghead = digitsEdit("E_wghead", m_content, 3);
    E_Locktime = digitsEdit("E_Locktime", m_content, 2);
    EdtMagnetic = digitsEdit("EdtMagnetic", m_content, 3);
    // One list serves both cbb1 and cbb5, so the two combos always have the same items and
    // indexes.
    const std::initializer_list<const char *> cardModes = {"禁用", "大端韦根26", "小端韦根26", "大端韦根34",
                                                           "小端韦根34"};
    cbb1 = combo("cbb1", cardModes, m_content);
    cbb2 = combo("cbb2", {"禁用", "出", "入"}, m_content);
    cbb3 = combo("cbb3", {"输入", "输出"}, m_content);
    cbb4 = combo("cbb4", {"禁用", "启用"}, m_content);
    cbb5 = combo("cbb5", cardModes, m_content);

    add("Label1", "通讯密码(0-999999)：", E_pass);
    add("Label2", "休眠时间(0-250 分钟)：", E_Sleep);
    add("Label3", "音量(0-5)：", E_vol);
    add("Label5", "日期显示格式：", E_DTFormat);
    add("Label6", "时间显示格式：", E_TTFormat);
    add("Label7", "比对精度：", E_ver);
    add("Label8", "记录报警阈值(0-5000)：", E_Record);
    add("Label9", "重复考勤的时间间隔(0-250 分钟)：", E_Space);
    add("Label10", "工种码提示：", E_Workcode);
    add("Label11", "实时监控：", E_RealTime);
    add("Label12", "打铃功能：", E_Ring);
    add("Label13", "智能更新指纹模板：", E_Update);
    add("Label14", "韦根模式：", E_Wiegand);
    add("Label15", "固定韦根区号(0-254)：", E_wghead);
    add("Label16", "锁控延时(0-15 秒)：", E_Locktime);
    add("lbl1", "门磁报警延时(0-250)：", EdtMagnetic);
    add("lbl2", "韦根输入卡模式：", cbb1);
    add("lbl3", "反潜回：", cbb2);
    add("lbl4", "韦根选项(G4)：", cbb3);
    add("lbl5", "保存无效卡记录：", cbb4);
    add("lbl6", "读卡模式：", cbb5);
    // Added last so that hiding this pair leaves no gap between the visible pairs.
    QLabel *languageLabel = add("Label4", "语言：", E_language);
    languageLabel->hide();
    E_language->hide();
    // These three combos have the longest item texts, so their popup lists are widened.
    for (QComboBox *c : {E_Wiegand, cbb1, cbb5})
        c->view()->setMinimumWidth(288);
    for (QComboBox *c : findChildren<QComboBox *>())
        c->setProperty("dataItems", true); // FormShow translates them

    grp1 = named<QGroupBox>("grp1", m_content);
    grp1->setTitle(QStringLiteral("仅支持带打印功能设备"));
    auto *company = new QGridLayout(grp1);
    edt1 = named<QLineEdit>("edt1", grp1);
    edt1->setMaxLength(25);
    edt2 = named<QLineEdit>("edt2", grp1);
    edt2->setMaxLength(50);
    edt3 = named<QLineEdit>("edt3", grp1);
    edt3->setMaxLength(15);
    int companyRow = 0;
    // Company name, address and fax go to rows 0 to 2 of the group's own grid.
    for (auto [name, text, edit] : {std::tuple{"lbl7", "公司名称：", edt1}, std::tuple{"lbl8", "公司地址：", edt2},
                                    std::tuple{"lbl9", "公司传真：", edt3}}) {
        auto *l = named<QLabel>(name, grp1);
        l->setText(QString::fromUtf8(text));
        company->addWidget(l, companyRow, 0);
        company->addWidget(edit, companyRow++, 1);
    }
    // The group starts disabled; showRead enables it from f.grp1Enabled, and fields() reports the
    // state back.
    grp1->setEnabled(false);
    outer->addWidget(grp1);

    L_ReadFailed = named<QLabel>("L_ReadFailed", m_content);
    L_ReadFailed->setText(QStringLiteral("未能读取终端参数：请修改参数或选择显示默认设置后再发送。"));
    L_ReadFailed->setWordWrap(true);
    // Hidden until a read reports failure.
    L_ReadFailed->hide();
    outer->addWidget(L_ReadFailed);

    auto *buttons = new QHBoxLayout;
    S_default = named<QPushButton>("S_default", m_content);
    S_default->setText(QStringLiteral("显示默认设置"));
    Button1 = named<QPushButton>("Button1", m_content);
    Button1->setText(QStringLiteral("清除考勤记录"));
    Button2 = named<QPushButton>("Button2", m_content);
    Button2->setText(QStringLiteral("初始化设备"));
    S_OK = named<QPushButton>("S_OK", m_content);
    S_OK->setText(QStringLiteral("确定(&O)"));
    S_Exit = named<QPushButton>("S_Exit", m_content);
    S_Exit->setText(QStringLiteral("取消(&C)"));
    for (QPushButton *b : {S_default, Button1, Button2})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    outer->addLayout(buttons);

    // The initialising buttons need the terminal-initialising right.
    const bool mayInitialise = core::HasRight(QStringLiteral("C_Power10_2"));
    Button1->setEnabled(mayInitialise);
    Button2->setEnabled(mayInitialise);

    // Each edit is clamped on every change, including setText from a read. The inner setText fires
    // textChanged once more, and that second pass finds the text already clamped, so the loop
    // stops. E_pass and EdtMagnetic have no clamp here.
    const struct {
        QLineEdit *edit;
        int limit;
    } limited[] = {{E_Sleep, paramlimit::Sleep},          {E_vol, paramlimit::Volume},
                   {E_Record, paramlimit::RecordAlarm},   {E_Space, paramlimit::RepeatInterval},
                   {E_wghead, paramlimit::WiegandHead},   {E_Locktime, paramlimit::LockTime}};
    for (const auto &l : limited) {
        connect(l.edit, &QLineEdit::textChanged, this, [edit = l.edit, limit = l.limit](const QString &text) {
            const QString clamped = ClampedParamText(text, limit);
            if (clamped != text)
                edit->setText(clamped);
        });
    }
    // textEdited and activated fire only on operator action and not on setText or setCurrentIndex,
    // so loading values never enables OK by itself.
    for (QLineEdit *e : {E_pass, E_Sleep, E_vol, E_Record, E_Space, E_wghead, E_Locktime, EdtMagnetic, edt1, edt2, edt3})
        connect(e, &QLineEdit::textEdited, this, &TFrmSet::operatorChanged);
    for (QComboBox *c : {E_DTFormat, E_TTFormat, E_ver, E_Workcode, E_RealTime, E_Ring, E_Update, E_Wiegand, cbb1, cbb2,
                         cbb3, cbb4, cbb5})
        connect(c, &QComboBox::activated, this, &TFrmSet::operatorChanged);
    // Any of these combos recomputes E_wghead's state, although only E_Wiegand's index decides it.
    for (QComboBox *c : {E_Wiegand, cbb1, cbb2, cbb3, cbb4, cbb5})
        connect(c, &QComboBox::activated, this, &TFrmSet::E_WiegandChange);

    connect(S_OK, &QPushButton::clicked, this, &TFrmSet::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(S_default, &QPushButton::clicked, this, &TFrmSet::S_defaultClick);
    connect(Button1, &QPushButton::clicked, this, &TFrmSet::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFrmSet::Button2Click);
}

void TFrmSet::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

void TFrmSet::FormShow()
{
    using core::GetLangText;
    // The default texts match the constructor's items, so with no translation the combos are left
    // unchanged.
    setItems(E_language, GetLangText("FrmSet", "E_Language.Items.Text", "中文简体\r\n中文繁体\r\n英语\r\n法语\r\n西班牙语\r\n葡萄牙语"));
    setItems(E_DTFormat, GetLangText("FrmSet", "E_DTFormat.Items.Text", "yy-mm-dd\r\nmm/dd/yy\r\ndd/mm/yy"));
    setItems(E_TTFormat, GetLangText("FrmSet", "E_TTFormat.Items.Text", "24 小时制\r\n12 小时制"));
    setItems(E_ver, GetLangText("FrmSet", "E_Ver.Items.Text", "普通\r\n良好\r\n精确"));
    setItems(E_Workcode, GetLangText("FrmSet", "E_Workcode.Items.Text", "禁用\r\n启用"));
    setItems(E_RealTime, GetLangText("FrmSet", "E_RealTime.Items.Text", "禁用\r\n启用"));
    setItems(E_Ring, GetLangText("FrmSet", "E_Ring.Items.Text", "禁用\r\n启用"));
    setItems(E_Update, GetLangText("FrmSet", "E_Update.Items.Text", "禁用\r\n启用"));
    setItems(E_Wiegand, GetLangText("FrmSet", "E_Wiegand.Items.Text", "韦根26\r\n奎尔特 韦根\r\n固定韦根区号 韦根"));
    setItems(cbb1,
             GetLangText("FrmSet", "cbb1.Items.Text", "禁用\r\n大端韦根26\r\n小端韦根26\r\n大端韦根34\r\n小端韦根34"));
    setItems(cbb2, GetLangText("FrmSet", "cbb2.Items.Text", "禁用\r\n出\r\n入"));
    setItems(cbb3, GetLangText("FrmSet", "cbb3.Items.Text", "输入\r\n输出"));
    setItems(cbb4, GetLangText("FrmSet", "cbb4.Items.Text", "禁用\r\n启用"));
    setItems(cbb5,
             GetLangText("FrmSet", "cbb5.Items.Text", "禁用\r\n大端韦根26\r\n小端韦根26\r\n大端韦根34\r\n小端韦根34"));
    // The translated captions may need more room than the design size.
    m_content->layout()->invalidate();
    // activate recomputes the size hint after the new texts; expandedTo only grows the dialog and
    // never shrinks it below the design size.
    m_content->layout()->activate();
    resize(size().expandedTo(m_content->sizeHint() + QSize(0, kCaptionHeight)));
}

void TFrmSet::setFields(const TerminalParamFields &f)
{
    // Only the main grid is written; the company group and cbb1–cbb5 keep their values, including
    // after S_defaultClick.
    E_pass->setText(f.E_pass);
    E_Sleep->setText(f.E_Sleep);
    E_vol->setText(f.E_vol);
    setIndex(E_DTFormat, f.E_DTFormat);
    setIndex(E_TTFormat, f.E_TTFormat);
    setIndex(E_ver, f.E_ver);
    E_Record->setText(f.E_Record);
    E_Space->setText(f.E_Space);
    setIndex(E_Workcode, f.E_Workcode);
    setIndex(E_RealTime, f.E_RealTime);
    setIndex(E_Ring, f.E_Ring);
    setIndex(E_Update, f.E_Update);
    setIndex(E_Wiegand, f.E_Wiegand);
    E_wghead->setText(f.E_wghead);
    E_Locktime->setText(f.E_Locktime);
    EdtMagnetic->setText(f.EdtMagnetic);
}

void TFrmSet::showRead(const TerminalParamFields &f, bool readOk, bool magneticDisabled)
{
    // The note and the OK state are set before the early return, so a failed read shows the note
    // and blocks sending until operatorChanged or S_defaultClick.
    L_ReadFailed->setVisible(!readOk);
    S_OK->setEnabled(readOk);
    if (!readOk)
        return; // the fields keep what they show
    setFields(f);
    grp1->setEnabled(f.grp1Enabled);
    edt1->setText(f.edt1);
    edt2->setText(f.edt2);
    edt3->setText(f.edt3);
    // All five card combos follow one flag, and fields() reports cbb1's state for all of them.
    for (QComboBox *c : {cbb1, cbb2, cbb3, cbb4, cbb5})
        c->setEnabled(f.cbb1Enabled);
    setIndex(cbb1, f.cbb1);
    setIndex(cbb2, f.cbb2);
    setIndex(cbb3, f.cbb3);
    setIndex(cbb4, f.cbb4);
    setIndex(cbb5, f.cbb5);
    // Once disabled, EdtMagnetic is not re-enabled anywhere in this dialog.
    if (magneticDisabled) {
        EdtMagnetic->clear();
        EdtMagnetic->setEnabled(false);
    }
}

void TFrmSet::showFaceRead(const FaceParams &params, bool readOk)
{
    // Every line edit and combo in the content except E_pass and E_ver, plus the company group, is
    // disabled before readOk is checked, so they stay disabled even when the read fails.
    const QList<QWidget *> kept{E_pass, E_ver};
    for (QWidget *w : m_content->findChildren<QWidget *>()) {
        if ((qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || w == grp1) && !kept.contains(w))
            w->setEnabled(false);
    }
    L_ReadFailed->setVisible(!readOk);
    S_OK->setEnabled(readOk);
    if (!readOk)
        return;
    // A missing level becomes -1, which clears the selection, and a missing password empties the
    // field.
    setIndex(E_ver, params.levelItem.value_or(-1));
    E_pass->setText(params.adminPassword.value_or(QString()));
}

// Combo values are current indexes and may be -1 where nothing is chosen; the enabled flags
// reflect the current widget states.
TerminalParamFields TFrmSet::fields() const
{
    TerminalParamFields f;
    f.E_pass = E_pass->text();
    f.E_Sleep = E_Sleep->text();
    f.E_vol = E_vol->text();
    f.E_DTFormat = E_DTFormat->currentIndex();
    f.E_TTFormat = E_TTFormat->currentIndex();
    f.E_ver = E_ver->currentIndex();
    f.E_wghead = E_wghead->text();
    f.E_Wiegand = E_Wiegand->currentIndex();
    f.E_Workcode = E_Workcode->currentIndex();
    f.E_RealTime = E_RealTime->currentIndex();
    f.E_Update = E_Update->currentIndex();
    f.E_Ring = E_Ring->currentIndex();
    f.E_Locktime = E_Locktime->text();
    f.E_Record = E_Record->text();
    f.E_Space = E_Space->text();
    f.EdtMagnetic = EdtMagnetic->text();
    f.grp1Enabled = grp1->isEnabled();
    f.edt1 = edt1->text();
    f.edt2 = edt2->text();
    f.edt3 = edt3->text();
    f.cbb1Enabled = cbb1->isEnabled();
    f.cbb1 = cbb1->currentIndex();
    f.cbb2 = cbb2->currentIndex();
    f.cbb3 = cbb3->currentIndex();
    f.cbb4 = cbb4->currentIndex();
    f.cbb5 = cbb5->currentIndex();
    return f;
}

int TFrmSet::languageIndex() const
{
    return E_language->currentIndex();
}

void TFrmSet::operatorChanged()
{
    // Values the operator set on purpose may be sent.
    S_OK->setEnabled(true);
}

void TFrmSet::E_WiegandChange()
{
    // The fixed head field is usable only with E_Wiegand's third item, index 2.
    E_wghead->setEnabled(E_Wiegand->currentIndex() == 2);
}

void TFrmSet::S_defaultClick()
{
    // Loads the defaults into the main grid, selects the first language item and enables OK,
    // because the operator chose these values.
    setFields(DefaultParamFields());
    E_language->setCurrentIndex(0);
    S_OK->setEnabled(true);
}

void TFrmSet::S_OKClick()
{
    // OK stays disabled while onSend runs; the dialog closes afterwards without checking any
    // result.
    S_OK->setEnabled(false);
    if (onSend)
        onSend(fields(), languageIndex());
    S_OK->setEnabled(true);
    accept();
}

void TFrmSet::Button1Click()
{
    // The callback runs only when AskSure returns 1 and onClearRecords is set; Button2Click
    // follows the same rule with onInitialise.
    if (core::AskSure(core::MsgCaption2, core::GetLangText("Message", "Msg0", "确定要继续吗？")) == 1 && onClearRecords)
        onClearRecords();
}

void TFrmSet::Button2Click()
{
    if (core::AskSure(core::MsgCaption2, core::GetLangText("Message", "Msg0", "确定要继续吗？")) == 1 && onInitialise)
        onInitialise();
}

} // namespace terminals
