/*
 * Holds the system parameters page: communication settings, scheduled record download with its
 * export format, two options saved on click, and the custom-field list. load copies core::BaseSet
 * and the settings file into the controls. Each Apply button gathers its group's controls into an
 * input structure and passes it to ApplyCommParams or ApplyDownloadParams. Those functions judge
 * the input, write the file and update BaseSet; the page then redraws from BaseSet and runs
 * outside actions through the m_env callbacks. Custom-field changes are written to the database at
 * once, and the list is redrawn from the names saved, or reread after a failure.
 */
#include "personnel/forms/SystemParamsPage.h"

#include "core/dialogs/OperatorUi.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/language/SectionTexts.h"
#include "core/logs/OpLog.h"
#include "core/settings/BaseSet.h"
#include "core/settings/CoreSettings.h"
#include "core/settings/LoadSettings.h"
#include "core/settings/SettingsNotSaved.h"
#include "personnel/params/AttParams.h"
#include "personnel/people/CustomFields.h"
#include "personnel/settings/SystemParams.h"
#include "platform/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <algorithm>

namespace personnel {

using core::GetLangText;

namespace {

// Each control gets an object name, which is how the language files and labelFor find it.
template <typename T>
T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = named<QPushButton>(parent, name);
    b->setText(QString::fromUtf8(caption));
    return b;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const char *caption)
{
    auto *b = named<QCheckBox>(parent, name);
    b->setText(QString::fromUtf8(caption));
    return b;
}

// Items run from from to to in steps of step, so (200, 500, 50) gives 200, 250 … 500, seven items.
// Callers store and read the index, not the text. For example, C_ComDelay holds 1..5, so a timeout
// of 3 is index 2. These ranges therefore have to match the index arithmetic in load and in the
// apply functions.
QComboBox *numberList(QWidget *parent, const char *name, int from, int to, int step = 1)
{
    auto *combo = named<QComboBox>(parent, name);
    combo->setProperty("dataItems", true); // numbers, not texts
    for (int v = from; v <= to; v += step)
        combo->addItem(QString::number(v));
    return combo;
}

// A label named after its control, so that the language files reach it.
QLabel *labelFor(QWidget *parent, QWidget *control, const char *caption)
{
    auto *label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QStringLiteral("lbl_") + control->objectName());
    label->setBuddy(control);
    return label;
}

// Only digits, at most six, and an empty field is accepted. Whether the number is a usable port is
// left to ApplyCommParams, which can refuse either port field.
QLineEdit *portEdit(QWidget *parent, const char *name)
{
    auto *edit = named<QLineEdit>(parent, name);
    edit->setMaxLength(6);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// The text is looked up by key among the resource texts, with defaultText passed along.
void info(const char *key, const char *defaultText)
{
    core::ShowInfoBox(core::MsgCaption1, core::resourceText(key, defaultText), 1);
}

// A write to the settings file failed: said as a failure, never as applied.
void notSaved(const platform::IniFile &ini)
{
    core::ShowInfoBox(core::MsgCaption1, core::SettingsNotSavedText(ini.path()), 2);
}

} // namespace

TSystemParamsPage::TSystemParamsPage(SystemParamsEnv env, QWidget *parent) : QWidget(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("SystemParamsPage"));

    GroupBox3 = named<QGroupBox>(this, "GroupBox3");
    GroupBox3->setTitle(QStringLiteral("通讯参数"));
    C_ComDelay = numberList(GroupBox3, "C_ComDelay", 1, 5);
    C_NetDelay = numberList(GroupBox3, "C_NetDelay", 1, 10);
    C_485Delay = numberList(GroupBox3, "C_485Delay", 200, 500, 50);
    C_Port = portEdit(GroupBox3, "C_Port");
    edt12 = portEdit(GroupBox3, "edt12");
    CB_timezone = checkBox(GroupBox3, "CB_timezone", "启用终端时区");
    Button1 = button(GroupBox3, "Button1", "应用");
    auto *comm = new QFormLayout(GroupBox3);
    comm->addRow(labelFor(GroupBox3, C_ComDelay, "串口通讯超时(秒)"), C_ComDelay);
    comm->addRow(labelFor(GroupBox3, C_NetDelay, "网络通讯超时(秒)"), C_NetDelay);
    comm->addRow(labelFor(GroupBox3, C_485Delay, "485通讯延时(毫秒)"), C_485Delay);
    comm->addRow(labelFor(GroupBox3, C_Port, "服务器端口"), C_Port);
    comm->addRow(labelFor(GroupBox3, edt12, "人脸服务器端口"), edt12);
    comm->addRow(CB_timezone);
    comm->addRow(Button1);

    GroupBox4 = named<QGroupBox>(this, "GroupBox4");
    GroupBox4->setTitle(QStringLiteral("定时下载记录"));
    auto *download = new QFormLayout(GroupBox4);
    // The five time edits share one label caption. Their mask allows digits only and shows blanks
    // as underscores. The chained conditional stores edit i in member E_Alarm i, so alarm() can
    // index them from 0.
    for (int i = 1; i <= 5; ++i) {
        auto *edit = new QLineEdit(GroupBox4);
        edit->setObjectName(QStringLiteral("E_Alarm%1").arg(i));
        edit->setInputMask(QStringLiteral("99:99;_"));
        download->addRow(labelFor(GroupBox4, edit, "下载时间"), edit);
        (i == 1 ? E_Alarm1 : i == 2 ? E_Alarm2 : i == 3 ? E_Alarm3 : i == 4 ? E_Alarm4 : E_Alarm5) = edit;
    }
    CB_AutoExport = checkBox(GroupBox4, "CB_AutoExport", "自动导出记录");
    E_Path = named<QLineEdit>(GroupBox4, "E_Path");
    E_Path->setReadOnly(true);
    S_SelPath = button(GroupBox4, "S_SelPath", "选择路径");
    CB_Number = checkBox(GroupBox4, "CB_Number", "人员编号");
    CB_Time = checkBox(GroupBox4, "CB_Time", "时间");
    // The person number and the time are always exported, so their boxes are fixed checked and
    // cannot be changed.
    for (QCheckBox *always : {CB_Number, CB_Time}) {
        always->setChecked(true);
        always->setEnabled(false);
    }
    C_LenNumber = numberList(GroupBox4, "C_LenNumber", 0, 10);
    C_FormatTime = named<QComboBox>(GroupBox4, "C_FormatTime");
    C_FormatTime->setProperty("dataItems", true);
    C_FormatTime->setEditable(true);
    // The box is editable and ends with an empty item, so a format of one's own can be typed. Its
    // text, not its index, is what gets applied.
    C_FormatTime->addItems({QStringLiteral("yyyy-mm-dd hh:mm:ss"), QStringLiteral("yyyymmddhhmmss"), QStringLiteral("dd-mm-yyyy hh:mm:ss"),
                            QStringLiteral("ddmmyyyyhhmmss"), QString()});
    CB_Status = checkBox(GroupBox4, "CB_Status", "考勤状态");
    C_LenStatus = numberList(GroupBox4, "C_LenStatus", 0, 5);
    CB_Clientid = checkBox(GroupBox4, "CB_Clientid", "终端编号");
    C_LenClientid = numberList(GroupBox4, "C_LenClientid", 0, 8);
    C_Separator = named<QComboBox>(GroupBox4, "C_Separator");
    C_Separator->setProperty("dataItems", true); // the characters themselves
    // Only the index is stored (SpaceCharIndex / separatorIndex), so reordering these items would
    // change what saved settings mean.
    C_Separator->addItems({QString(), QStringLiteral(","), QStringLiteral(";"), QStringLiteral("_"), QStringLiteral("/"),
                           QStringLiteral("-"), QStringLiteral("Tab"), QStringLiteral("Space")});
    Button2 = button(GroupBox4, "Button2", "应用");
    download->addRow(CB_AutoExport);
    download->addRow(E_Path, S_SelPath);
    download->addRow(CB_Number, C_LenNumber);
    download->addRow(CB_Time, C_FormatTime);
    download->addRow(CB_Status, C_LenStatus);
    download->addRow(CB_Clientid, C_LenClientid);
    download->addRow(labelFor(GroupBox4, C_Separator, "分隔符"), C_Separator);
    download->addRow(Button2);

    C_BackupDB = checkBox(this, "C_BackupDB", "退出时自动备份数据库");
    chk1 = checkBox(this, "chk1", "关闭时最小化到托盘");

    grp5 = named<QGroupBox>(this, "grp5");
    grp5->setTitle(QStringLiteral("自定义字段设置"));
    L_CustomField = named<QListWidget>(grp5, "L_CustomField");
    L_CustomField->setProperty("dataItems", true);
    E_NewField = named<QLineEdit>(grp5, "E_NewField");
    // The length is also checked by CheckNewCustomField, which refuses names that are too long.
    E_NewField->setMaxLength(kCustomFieldNameLength);
    S_AddField = button(grp5, "S_AddField", "增加");
    S_DelField = button(grp5, "S_DelField", "删除");
    S_ClearField = button(grp5, "S_ClearField", "清空");
    auto *fields = new QVBoxLayout(grp5);
    fields->addWidget(L_CustomField, 1);
    fields->addWidget(E_NewField);
    auto *fieldButtons = new QHBoxLayout;
    for (QPushButton *b : {S_AddField, S_DelField, S_ClearField})
        fieldButtons->addWidget(b);
    fields->addLayout(fieldButtons);

    auto *left = new QVBoxLayout;
    left->addWidget(GroupBox3);
    left->addWidget(C_BackupDB);
    left->addWidget(chk1);
    left->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(GroupBox4, 1);
    layout->addWidget(grp5, 1);

    connect(Button1, &QPushButton::clicked, this, &TSystemParamsPage::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSystemParamsPage::Button2Click);
    connect(S_SelPath, &QPushButton::clicked, this, &TSystemParamsPage::S_SelPathClick);
    connect(S_AddField, &QPushButton::clicked, this, &TSystemParamsPage::S_AddFieldClick);
    connect(E_NewField, &QLineEdit::returnPressed, this, &TSystemParamsPage::S_AddFieldClick);
    connect(S_DelField, &QPushButton::clicked, this, &TSystemParamsPage::S_DelFieldClick);
    connect(S_ClearField, &QPushButton::clicked, this, &TSystemParamsPage::S_ClearFieldClick);
    // clicked fires only on user action, not on the setChecked calls in load, so loading never
    // writes. The option is saved at once, without an Apply button.
    connect(C_BackupDB, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_env.ini && !core::SaveAutoBackupDB(*m_env.ini, core::BaseSet, checked))
            notSaved(*m_env.ini);
    });
    // The window is told about the new setting even when writing the file failed, so the behaviour
    // follows the box for this session.
    connect(chk1, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_env.ini && !core::SaveMinClose(*m_env.ini, checked))
            notSaved(*m_env.ini);
        if (m_env.minCloseChanged)
            m_env.minCloseChanged(checked);
    });
}

// i must be 0..4 and maps to E_Alarm1..E_Alarm5.
QLineEdit *TSystemParamsPage::alarm(int i) const
{
    QLineEdit *const edits[] = {E_Alarm1, E_Alarm2, E_Alarm3, E_Alarm4, E_Alarm5};
    return edits[i];
}

void TSystemParamsPage::listCustomFields()
{
    L_CustomField->clear();
    L_CustomField->addItems(ListCustomFields());
}

// An exportOrder of 1 puts the terminal-number row before the status row; any other value puts
// status first. Nothing moves if either row is missing or they are already in order. Example:
// status at row 4, terminal at row 5, order 1. The test (true)==(5<4) is false, so row 5 and then
// row 4 are taken, and then Clientid is inserted at 4 and Status at 5.
void TSystemParamsPage::orderExportRows(int exportOrder)
{
    auto *rows = qobject_cast<QFormLayout *>(GroupBox4->layout());
    int statusRow = -1, terminalRow = -1;
    QFormLayout::ItemRole role{};
    rows->getWidgetPosition(CB_Status, &statusRow, &role);
    rows->getWidgetPosition(CB_Clientid, &terminalRow, &role);
    if (statusRow < 0 || terminalRow < 0 || (exportOrder == 1) == (terminalRow < statusRow))
        return;
    const int first = std::min(statusRow, terminalRow);
    // The later row first, so that the earlier one keeps its index.
    rows->takeRow(std::max(statusRow, terminalRow));
    rows->takeRow(first);
    const bool terminalFirst = exportOrder == 1;
    rows->insertRow(first, terminalFirst ? CB_Clientid : CB_Status, terminalFirst ? C_LenClientid : C_LenStatus);
    rows->insertRow(first + 1, terminalFirst ? CB_Status : CB_Clientid, terminalFirst ? C_LenStatus : C_LenClientid);
}

// Combo indexes come from the stored values. Timeouts start at 1, so NET_RespTimeout 10 becomes
// index 9, while the length lists start at 0, so the index equals the length. The time-zone box is
// checked for any stored value of 1 or above.
void TSystemParamsPage::load()
{
    const core::TBaseSet &b = core::BaseSet;
    listCustomFields();
    orderExportRows(b.ExportOrder);
    C_ComDelay->setCurrentIndex(b.COM_RespTimeout - 1);
    C_NetDelay->setCurrentIndex(b.NET_RespTimeout - 1);
    C_485Delay->setCurrentIndex(Rs485DelayIndex(b.RS485DelayTime));
    C_Port->setText(QString::number(b.NETPort));
    edt12->setText(QString::number(b.FACENETPort));
    CB_timezone->setChecked(m_env.ini && ReadTimezoneOn(*m_env.ini) >= 1);
    for (int i = 0; i < 5; ++i)
        alarm(i)->setText(b.DownloadTime[std::size_t(i)]);
    CB_AutoExport->setChecked(b.EnableExport);
    CB_Status->setChecked(b.EnableStatus);
    CB_Clientid->setChecked(b.EnableSensorID);
    E_Path->setText(b.ExportPath);
    C_FormatTime->setCurrentText(b.FormatTime);
    C_LenNumber->setCurrentIndex(b.LenNumber);
    C_LenStatus->setCurrentIndex(b.LenStatus);
    C_LenClientid->setCurrentIndex(b.LenSensorID);
    C_Separator->setCurrentIndex(b.SpaceCharIndex);
    C_BackupDB->setChecked(b.AutoBackupDB);
    // Without a settings file the tray option keeps its current state.
    if (m_env.ini)
        chk1->setChecked(core::CoreSettings::MinClose.read(*m_env.ini) == 1);
}

// This does nothing without a settings file. A missing selection in the timeout boxes is sent as
// index 0.
void TSystemParamsPage::Button1Click()
{
    if (!m_env.ini)
        return;
    CommParamsInput input;
    input.comDelayIndex = std::max(0, C_ComDelay->currentIndex());
    input.netDelayIndex = std::max(0, C_NetDelay->currentIndex());
    input.rs485Index = C_485Delay->currentIndex();
    input.port = C_Port->text();
    input.facePort = edt12->text();
    input.timezoneOn = CB_timezone->isChecked();
    const CommApplyResult result = ApplyCommParams(*m_env.ini, core::BaseSet, input);
    // A refused Port focuses C_Port. Any other refusal is taken to be the face-server port.
    if (result.refused != CommField::None) {
        QLineEdit *field = result.refused == CommField::Port ? C_Port : edt12;
        info("Information12", "输入的数据有误，请重新输入！");
        field->setFocus();
        field->selectAll();
        return;
    }
    // The fields are redrawn with the ports as BaseSet now holds them.
    C_Port->setText(QString::number(core::BaseSet.NETPort));
    edt12->setText(QString::number(core::BaseSet.FACENETPort));
    // The time-zone panel update and the server restart run before the save result is checked, so
    // they happen even when the file write failed. Only a saved change is logged and reported as
    // successful.
    if (m_env.timezoneChanged)
        m_env.timezoneChanged(result.timezoneOn);
    if (result.portChanged && m_env.restartServer)
        m_env.restartServer();
    if (!result.saved) {
        notSaved(*m_env.ini);
        return;
    }
    core::AddOpLog(GetLangText("Resource", "WriteOPLog7", "参数设定") + QLatin1Char('-') + GroupBox3->title());
    info("Information15", "设置成功！");
}

// The same pattern as Button1Click, for the download group. Missing combo selections are sent as
// 0, and the time format is sent as typed text.
void TSystemParamsPage::Button2Click()
{
    if (!m_env.ini)
        return;
    DownloadParamsInput input;
    for (int i = 0; i < 5; ++i)
        input.times[std::size_t(i)] = alarm(i)->text();
    input.enableExport = CB_AutoExport->isChecked();
    input.exportPath = E_Path->text();
    input.lenNumber = std::max(0, C_LenNumber->currentIndex());
    input.formatTime = C_FormatTime->currentText();
    input.enableStatus = CB_Status->isChecked();
    input.lenStatus = std::max(0, C_LenStatus->currentIndex());
    input.enableSensorId = CB_Clientid->isChecked();
    input.lenSensorId = std::max(0, C_LenClientid->currentIndex());
    input.separatorIndex = std::max(0, C_Separator->currentIndex());
    const DownloadApplyResult result = ApplyDownloadParams(*m_env.ini, core::BaseSet, input);
    if (result.refused == DownloadRefusal::NoPath) {
        info("NoPath", "尚未选择导出路径！");
        E_Path->setFocus();
        return;
    }
    // badTime is used as an index for alarm(), so it has to be 0..4.
    if (result.refused == DownloadRefusal::BadTime) {
        info("Information12", "输入的数据有误，请重新输入！");
        alarm(result.badTime)->setFocus();
        return;
    }
    // The times are redrawn as BaseSet holds them. The next download is rescheduled before the
    // save result is checked.
    for (int i = 0; i < 5; ++i)
        alarm(i)->setText(core::BaseSet.DownloadTime[std::size_t(i)]);
    if (m_env.scheduleNextDownload)
        m_env.scheduleNextDownload();
    if (!result.saved) {
        notSaved(*m_env.ini);
        return;
    }
    core::AddOpLog(GetLangText("Resource", "WriteOPLog7", "参数设定") + QLatin1Char('-') + GroupBox4->title());
    info("Information15", "设置成功！");
}

// The chooser starts at the program folder with "Text" appended, or at an empty path when no
// program folder callback is set. An empty result leaves the current path unchanged.
void TSystemParamsPage::S_SelPathClick()
{
    if (!m_env.chooseFolder)
        return;
    const QString start = m_env.programFolder ? m_env.programFolder() + QStringLiteral("Text") : QString();
    const QString chosen = m_env.chooseFolder(start);
    if (!chosen.isEmpty())
        E_Path->setText(ExportFolderText(chosen));
}

// Returns the names in display order, which is the order in which they are saved.
QStringList TSystemParamsPage::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < L_CustomField->count(); ++i)
        names << L_CustomField->item(i)->text();
    return names;
}

// A missing database callback counts as a failure, with an empty error text. After a failure the
// list is reread from storage. After success it shows the names exactly as passed, without reading
// them back.
bool TSystemParamsPage::saveFields(const QStringList &names)
{
    QString error;
    if (!m_env.database || !SaveCustomFieldsText(m_env.database(), names, &error)) {
        core::ShowInfoBox(core::MsgCaption1,
                          GetLangText("Resource", "SaveRecordErr", "保存失败！") + QLatin1Char('\n') + error, 2);
        L_CustomField->clear();
        L_CustomField->addItems(ListCustomFields()); // the list as stored
        return false;
    }
    L_CustomField->clear();
    L_CustomField->addItems(names);
    return true;
}

// An empty name is ignored without a message. A duplicate clears the edit. A new name is appended
// after the existing ones. In every case focus returns to the edit.
void TSystemParamsPage::S_AddFieldClick()
{
    const QString name = E_NewField->text();
    switch (CheckNewCustomField(fieldNames(), name)) {
    case CustomFieldRefusal::Empty:
        break;
    case CustomFieldRefusal::TooLong:
        info("Information12", "输入的数据有误，请重新输入！");
        break;
    case CustomFieldRefusal::Comma:
        info("SameValue2", "输入的字段中不能含有“,”");
        break;
    case CustomFieldRefusal::Duplicate:
        info("SameValue", "输入的字段已经存在，请重新输入！");
        E_NewField->clear();
        break;
    case CustomFieldRefusal::None:
        if (saveFields(fieldNames() << name))
            E_NewField->clear(); // a name not stored stays for another try
        break;
    }
    E_NewField->setFocus();
}

// A current row alone is not enough: its item must also be selected. Any answer other than 1
// cancels.
void TSystemParamsPage::S_DelFieldClick()
{
    const int row = L_CustomField->currentRow();
    if (row < 0 || !L_CustomField->currentItem()->isSelected())
        return;
    if (core::AskSure(core::MsgCaption2, GetLangText("Resource", "DeleteValue", "确定要删除该字段吗？")) != 1)
        return;
    QStringList names = fieldNames();
    names.removeAt(row);
    saveFields(names);
}

// An empty list is not written. After confirmation, the empty set is saved.
void TSystemParamsPage::S_ClearFieldClick()
{
    if (L_CustomField->count() == 0)
        return;
    if (core::AskSure(core::MsgCaption2, GetLangText("Resource", "DeleteAllValue", "确定要清除所有的字段吗？")) != 1)
        return;
    saveFields({});
}

} // namespace personnel
