/*
 * Builds and runs the person editor, a tabbed dialog with five pages: basic fields with a photo, a
 * table of fixed and custom fields, and finger, face and QR pages. The enrolment pages reach back
 * into the form only through the callbacks of an EditorAccess. EditMode 0 adds a person under a
 * suggested number, and 1 loads an existing one by Userid. FormShow translates the texts, fills
 * the field table once, and, when editing, keeps a snapshot of what was first shown. S_OKClick
 * gathers the controls into a Person, checks department rights and ValidatePerson, stores the row
 * and then the enrolled templates. reject cancels enrolment and drops templates left for an
 * unsaved number.
 */
#include "personnel/forms/FrmEditUser.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LangItems.h"
#include "core/language/LanguageTexts.h"
#include "core/logs/OpLog.h"
#include "core/operators/LoginUser.h"
#include "core/settings/BaseSet.h"
#include "personnel/enrol/EnrolledTemplates.h"
#include "personnel/enrol/ScannerEnroll.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/forms/enrol/CardButtons.h"
#include "personnel/forms/enrol/FaceEnrolPage.h"
#include "personnel/forms/enrol/FingerEnrolPage.h"
#include "personnel/forms/enrol/FrmPhoto.h"
#include "personnel/forms/enrol/QrCodePage.h"
#include "personnel/params/AttParams.h"
#include "personnel/people/CustomFields.h"
#include "personnel/people/DefaultSchedule.h"
#include "personnel/people/PersonEdit.h"
#include "personnel/people/PersonStore.h"
#include "personnel/people/PersonValidation.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace personnel {

namespace {

using core::named;
using core::digitsEdit;

// Section under which this form's texts are looked up; it is also the object name passed to the
// caption dialog.
const QString Section = QStringLiteral("FrmEditUser");

// Items 0 to 16, so an index equals the number it shows. loadPerson bounds stored group values to
// the same range before selecting them.
QComboBox *numberCombo(const char *name, QWidget *parent)
{
    auto *c = named<QComboBox>(name, parent);
    for (int i = 0; i <= 16; ++i)
        c->addItem(QString::number(i));
    return c;
}

// The design texts of the rows 1-6 (label captions of the hidden controls).
struct FixedRow {
    const char *label;
    const char *text;
};
const FixedRow fixedRows[] = {{"Label4", "性别:"},    {"Label9", "工作职务:"},  {"Label10", "联系电话:"},
                              {"Label6", "出生日期:"}, {"Label12", "聘用日期:"}, {"Label15", "联系地址:"}};
// Row indexes into V_CustomField; custom fields start at FixedCount, which is 6. This order must
// match fixedRows and the fixedValues array in fillRows.
enum FixedIndex { RowSex, RowDuty, RowTelephone, RowBirthday, RowEmployDate, RowAddress, FixedCount };

// Keeps the first ten characters, the yyyy-mm-dd part of the stored text; a null value gives an
// empty cell.
QString dayText(const core::DbDateTime &value)
{
    return value.isNull() ? QString() : value.text().left(10);
}

// Replaces the texts but keeps the choice, bounded to the new count. For example, index 3 with two
// new items becomes 1, and -1 stays -1. Blocking signals matters for L_yhlx: clearing it would
// fire its handler, which would reset and disable the administrator group.
void setItems(QComboBox *combo, const QStringList &items)
{
    const int index = combo->currentIndex();
    const QSignalBlocker quiet(combo); // the same choice, only its texts change
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(qBound(-1, index, combo->count() - 1));
}

} // namespace

TFrmEditUser::TFrmEditUser(QWidget *parent, QSqlDatabase db, int editMode, const QString &userid, int deptId)
    : core::TCaptionDialog(parent, Section, QStringLiteral("增加/修改人员信息"), QSize(640, 580), true), // room for the enrolment pictures and the card buttons
      EditMode(editMode), m_db(db), m_startDept(deptId)
{
    auto *body = new QWidget(this);
    // The body starts below the 30-pixel caption strip and fills the rest of the 640 by 580
    // dialog.
    body->setGeometry(0, 30, 640, 550);
    auto *layout = new QVBoxLayout(body);
    PageControl1 = named<QTabWidget>("PageControl1", body);
    layout->addWidget(PageControl1);
    TabSheet1 = named<QWidget>("TabSheet1", PageControl1);
    TabSheet2 = named<QWidget>("TabSheet2", PageControl1);
    TabSheet3 = named<QWidget>("TabSheet3", PageControl1);
    TabSheet4 = named<QWidget>("TabSheet4", PageControl1);
    TabSheet5 = named<QWidget>("TabSheet5", PageControl1);
    PageControl1->addTab(TabSheet1, QStringLiteral("基本资料"));
    PageControl1->addTab(TabSheet2, QStringLiteral("自定义字段"));
    PageControl1->addTab(TabSheet3, QStringLiteral("指纹登记"));
    PageControl1->addTab(TabSheet4, QStringLiteral("面部登记"));
    PageControl1->addTab(TabSheet5, QStringLiteral("二维码"));
    // All three pages must exist before the Tag loop and the connects below, which use their
    // widgets. The card callback built in buildBasicPage reads V_CustomField only when it is
    // called, after buildCustomPage has run.
    buildBasicPage();
    buildCustomPage();
    buildEnrolment();
    // Data lists, pictures and lists this form translates itself keep what they show.
    for (QWidget *w : std::initializer_list<QWidget *>{L_zh, L_glyz, U_Dept, L_gzzw, L_xb, L_yhlx, L_bdfs, img1, SpeedButton1,
                                                       SpeedButton2, SpeedButton3, Img_P})
        w->setProperty("Tag", 1);

    auto *buttons = new QHBoxLayout;
    S_New = named<QPushButton>("S_New", body);
    S_New->setText(QStringLiteral("新增人员(&A)"));
    // Hidden: a blank new entry is reached through the question after saving a new person, which
    // calls S_NewClick directly.
    S_New->hide();
    S_OK = named<QPushButton>("S_OK", body);
    S_OK->setText(QStringLiteral("保存(&S)"));
    S_Exit = named<QPushButton>("S_Exit", body);
    S_Exit->setText(QStringLiteral("退出(&C)"));
    buttons->addStretch();
    buttons->addWidget(S_New);
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    layout->addLayout(buttons);
    connect(L_bh, &QLineEdit::editingFinished, this, &TFrmEditUser::L_bhExit);
    connect(L_kh, &QLineEdit::editingFinished, this, &TFrmEditUser::L_khExit);
    connect(L_rybh, &QLineEdit::editingFinished, this, &TFrmEditUser::L_rybhExit);
    connect(S_OK, &QPushButton::clicked, this, &TFrmEditUser::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &TFrmEditUser::S_ExitClick);
    connect(S_New, &QPushButton::clicked, this, &TFrmEditUser::S_NewClick);

    // Departments the operator may manage end up with state 2; U_DeptChange and S_OKClick accept
    // only that state.
    BuildDeptTree(m_depts, m_db, LeavingNode::Never);
    CheckOperatorDepts(core::LoginUser.OPName, m_depts, m_db);
    useDeptTreeInCombo(U_Dept, &m_depts);
    // Pressing a node in the combo's tree popup runs the rights check at once.
    if (auto *view = qobject_cast<QTreeView *>(U_Dept->view()))
        connect(view, &QTreeView::pressed, this, [this] { U_DeptChange(); });

    m_customNames = ParseCustomFieldNames(BasePar.CustomField);
    PersonStore store(m_db);
    // The leading blank item allows an empty duty. The other items are the values stored under
    // Field1, which S_OKClick extends on each save.
    L_gzzw->addItem(QString());
    L_gzzw->addItems(store.fieldValues(QStringLiteral("Field1")));
    // In add mode, the suggested number also reaches L_rybh through the textChanged connection
    // made in buildBasicPage.
    if (EditMode == 1)
        loadPerson(userid);
    else
        L_bh->setText(store.nextUserid());
    // The default schedule and the person number can be changed only while adding.
    GroupBox3->setEnabled(EditMode == 0);
    L_bh->setEnabled(EditMode == 0);
    // Runs after L_bh is filled, so the query uses the loaded or suggested number.
    showStoredFingers();
}

void TFrmEditUser::buildEnrolment()
{
    // The lambdas read the controls each time they are called, so the pages see later edits of
    // number and password. setBusy locks the tabs and the save button while a page is working.
    EditorAccess access;
    access.db = m_db;
    access.userid = [this] { return L_bh->text().trimmed(); };
    access.password = [this] { return L_mm->text(); };
    access.setBusy = [this](bool busy) {
        PageControl1->setEnabled(!busy);
        S_OK->setEnabled(!busy);
    };
    access.statusNote = [this](const QString &note) {
        if (statusNote)
            statusNote(note);
    };
    fingerPage = new FingerEnrolPage(TabSheet3, access);
    facePage = new FaceEnrolPage(TabSheet4, access);
    qrPage = new QrCodePage(TabSheet5, access);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFrmEditUser::PageControl1Change);
}

void TFrmEditUser::showStoredFingers()
{
    // Only Fingerid 0 and 1 are read. A value of 1 marks the second slot and any other value the
    // first. A failed query shows both fingers as not stored.
    bool stored[2] = {false, false};
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT Fingerid FROM UserFinger WHERE Userid = :Userid AND Fingerid < 2"));
    q.bindValue(QStringLiteral(":Userid"), L_bh->text().trimmed());
    if (q.exec())
        while (q.next())
            stored[q.value(0).toInt() == 1 ? 1 : 0] = true;
    fingerPage->showStoredFingers(stored[0], stored[1]);
}

void TFrmEditUser::setPhoto(const QByteArray &jpeg)
{
    QPixmap pixmap;
    // Empty or undecodable data leaves both the shown picture and m_picture unchanged, so a
    // cancelled or failed capture does not erase the photo.
    if (jpeg.isEmpty() || !pixmap.loadFromData(jpeg, "JPEG"))
        return;
    m_picture = jpeg;
    Img_P->setPixmap(pixmap);
}

void TFrmEditUser::SpeedButton1Click()
{
    TFrmPicture dialog(this, m_picture);
    if (dialog.exec() == QDialog::Accepted)
        setPhoto(dialog.photoJpeg());
}

void TFrmEditUser::SpeedButton2Click()
{
    TFrmPhoto dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        setPhoto(dialog.photoJpeg());
}

void TFrmEditUser::btn2Click()
{
    PageControl1->setCurrentWidget(TabSheet3);
}

void TFrmEditUser::PageControl1Change(int page)
{
    // The finger page is told both when it is shown and when it is left; the face and QR pages are
    // told only when shown.
    fingerPage->pageShown(PageControl1->widget(page) == TabSheet3);
    if (PageControl1->widget(page) == TabSheet4)
        facePage->pageShown();
    else if (PageControl1->widget(page) == TabSheet5)
        qrPage->pageShown();
}

bool TFrmEditUser::saveTemplates(const QString &userid)
{
    // Finger templates also go into the shared 1:N table when Enable1N is set; the face template
    // never does.
    const terminals::EnrolmentBuffers &buffers = SharedEnrolmentBuffers();
    TemplateTable *table = core::BaseSet.Enable1N ? &SharedTemplateTable() : nullptr;
    bool ok = true;
    // The call comes before && ok, so every enrolled template is still tried after an earlier one
    // failed.
    if (fingerPage->Finger1Enrolled)
        ok = SaveEnrolledTemplate(m_db, userid, fingerid::First, buffers, table) && ok;
    if (fingerPage->Finger2Enrolled)
        ok = SaveEnrolledTemplate(m_db, userid, fingerid::Second, buffers, table) && ok;
    if (facePage->FaceEnrolled)
        ok = SaveEnrolledTemplate(m_db, userid, fingerid::Face, buffers, nullptr) && ok;
    // The flags are cleared whether saving worked or not, so a later save does not write the same
    // templates again.
    fingerPage->Finger1Enrolled = fingerPage->Finger2Enrolled = facePage->FaceEnrolled = false;
    fingerPage->TemplatesChanged = false;
    return ok;
}

void TFrmEditUser::buildBasicPage()
{
    // The fields at the left, the photo with its buttons at the right: stacked under the fields
    // the photo would not fit the dialog's height.
    auto *page = new QHBoxLayout(TabSheet1);
    auto *form = new QFormLayout;
    page->addLayout(form, 1);
    auto label = [this](const char *name, const char *text) {
        auto *l = named<QLabel>(name, TabSheet1);
        l->setText(QString::fromUtf8(text));
        return l;
    };
    L_bh = digitsEdit("L_bh", TabSheet1, 12);
    L_xm = named<QLineEdit>("L_xm", TabSheet1);
    L_xm->setMaxLength(50);
    L_kh = digitsEdit("L_kh", TabSheet1, 10);
    L_mm = digitsEdit("L_mm", TabSheet1, 6);
    L_mm->setEchoMode(QLineEdit::Password);
    img1 = named<QToolButton>("img1", TabSheet1);
    img1->setIcon(QIcon(platform::appFile(QStringLiteral("Images/Eye.png")))); // drawn: fonts lack the symbol
    img1->setVisible(core::LoginUser.hasPower(4, 9)); // the "show password" right
    connect(img1, &QToolButton::pressed, L_mm, [this] { L_mm->setEchoMode(QLineEdit::Normal); });
    connect(img1, &QToolButton::released, L_mm, [this] { L_mm->setEchoMode(QLineEdit::Password); });
    auto *password = new QHBoxLayout;
    password->addWidget(L_mm);
    password->addWidget(img1);
    U_Dept = named<QComboBox>("U_Dept", TabSheet1);
    U_Dept->setProperty("dataItems", true); // the departments
    L_zh = numberCombo("L_zh", TabSheet1);
    // Group number 1 is the default; S_NewClick restores the same value.
    L_zh->setCurrentIndex(1);
    L_yhlx = named<QComboBox>("L_yhlx", TabSheet1);
    L_yhlx->addItems({QStringLiteral("普通用户"), QStringLiteral("管理员")});
    L_glyz = numberCombo("L_glyz", TabSheet1);
    L_glyz->setEnabled(false);
    // Only an administrator has an administrator group. Choosing any other type resets it to 0 and
    // disables it.
    connect(L_yhlx, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index != 1)
            L_glyz->setCurrentIndex(0);
        L_glyz->setEnabled(index == 1);
    });
    L_bdfs = named<QComboBox>("L_bdfs", TabSheet1);
    L_bdfs->addItems({QStringLiteral("独立"), QStringLiteral("卡+指纹"), QStringLiteral("密码+指纹"), QStringLiteral("卡+密码")});
    L_rybh = named<QLineEdit>("L_rybh", TabSheet1);
    L_rybh->setMaxLength(20);
    // The work number follows the person number as it is typed. In loadPerson the stored UserCode
    // is set after Userid, so it wins.
    connect(L_bh, &QLineEdit::textChanged, L_rybh, &QLineEdit::setText);
    CB1 = named<QCheckBox>("CB1", TabSheet1);
    CB1->setText(QStringLiteral("计算考勤"));
    CB2 = named<QCheckBox>("CB2", TabSheet1);
    CB2->setText(QStringLiteral("计算加班"));
    CB3 = named<QCheckBox>("CB3", TabSheet1);
    CB3->setText(QStringLiteral("节假日休息"));
    for (QCheckBox *b : {CB1, CB2, CB3})
        b->setChecked(true);
    auto *checks = new QHBoxLayout;
    checks->addWidget(CB1);
    checks->addWidget(CB2);
    checks->addWidget(CB3);
    GroupBox3 = named<QGroupBox>("GroupBox3", TabSheet1);
    GroupBox3->setTitle(QStringLiteral("新增人员默认排班方式"));
    auto *shifts = new QHBoxLayout(GroupBox3);
    RB1 = named<QRadioButton>("RB1", GroupBox3);
    RB1->setText(QStringLiteral("不排班"));
    RB2 = named<QRadioButton>("RB2", GroupBox3);
    RB2->setText(QStringLiteral("正常排班"));
    RB3 = named<QRadioButton>("RB3", GroupBox3);
    RB3->setText(QStringLiteral("智能排班"));
    // Normal scheduling is the default. The radios are read only while adding, and RB2 also
    // triggers the default schedule after the first save.
    RB2->setChecked(true);
    for (QRadioButton *b : {RB1, RB2, RB3})
        shifts->addWidget(b);
    Img_P = named<QLabel>("Img_P", TabSheet1);
    Img_P->setFixedSize(96, 112);
    Img_P->setFrameShape(QFrame::Box);
    Img_P->setScaledContents(true);
    SpeedButton3 = named<QToolButton>("SpeedButton3", TabSheet1);
    SpeedButton3->setText(QStringLiteral("×"));
    // Clearing empties m_picture too, so the next save stores no photo.
    connect(SpeedButton3, &QToolButton::clicked, this, [this] {
        m_picture.clear();
        Img_P->clear();
    });
    SpeedButton1 = named<QToolButton>("SpeedButton1", TabSheet1);
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton2 = named<QToolButton>("SpeedButton2", TabSheet1);
    SpeedButton2->setIcon(QIcon(platform::appFile(QStringLiteral("Images/Camera.png"))));
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmEditUser::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFrmEditUser::SpeedButton2Click);
    auto *photoButtons = new QHBoxLayout;
    photoButtons->addWidget(SpeedButton1);
    photoButtons->addWidget(SpeedButton2);
    photoButtons->addWidget(SpeedButton3);
    btn2 = named<QPushButton>("btn2", TabSheet1);
    btn2->setText(QStringLiteral("指纹登记"));
    connect(btn2, &QPushButton::clicked, this, &TFrmEditUser::btn2Click);
    auto *photo = new QVBoxLayout;
    photo->addWidget(Img_P, 0, Qt::AlignHCenter);
    photo->addLayout(photoButtons);
    photo->addWidget(btn2);
    photo->addStretch();
    page->addLayout(photo);

    form->addRow(label("Label1", "人员编号:"), L_bh);
    form->addRow(label("Label2", "人员姓名:"), L_xm);
    EditorAccess cardAccess;
    cardAccess.db = m_db;
    // The card buttons get the current person values only when they ask. The birthday is filled
    // only if the table already has its rows, which exist after FormShow, and the cell text parses
    // as a date.
    cards = new CardButtons(TabSheet1, cardAccess, L_kh, [this] {
        CardPerson p;
        p.userid = L_bh->text().trimmed();
        p.password = L_mm->text();
        p.administrator = L_yhlx->currentIndex() == 1;
        p.verifyIndex = L_bdfs->currentIndex();
        p.group = L_zh->currentIndex();
        if (V_CustomField->rowCount() > RowBirthday)
            if (const auto day = core::DbDateTime::parse(V_CustomField->item(RowBirthday, 1)->text().trimmed()))
                p.birthday = day->date();
        p.now = platform::Clock::now();
        p.name = L_xm->text();
        return p;
    });
    auto *card = new QHBoxLayout;
    card->addWidget(L_kh);
    card->addWidget(cards->Btn3);
    card->addWidget(cards->btn1);
    form->addRow(label("Label3", "卡号:"), card);
    form->addRow(cards->Label27);
    form->addRow(label("Label5", "密码:"), password);
    form->addRow(label("Label7", "所属部门:"), U_Dept);
    form->addRow(label("Label8", "组号:"), L_zh);
    form->addRow(label("Label11", "用户类型:"), L_yhlx);
    form->addRow(label("Label13", "管理员组:"), L_glyz);
    form->addRow(label("Label14", "验证方式:"), L_bdfs);
    form->addRow(label("Label16", "人员工号:"), L_rybh);
    form->addRow(checks);
    form->addRow(GroupBox3);
}

void TFrmEditUser::buildCustomPage()
{
    auto *layout = new QVBoxLayout(TabSheet2);
    V_CustomField = named<QTableWidget>("V_CustomField", TabSheet2);
    V_CustomField->setColumnCount(2);
    V_CustomField->horizontalHeader()->setStretchLastSection(true);
    V_CustomField->verticalHeader()->hide();
    layout->addWidget(V_CustomField);
    // The hidden controls behind rows 1 and 2: the sex list and the duties of DefineField.
    L_xb = named<QComboBox>("L_xb", TabSheet2);
    L_xb->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
    L_xb->hide();
    L_gzzw = named<QComboBox>("L_gzzw", TabSheet2);
    L_gzzw->setEditable(true);
    L_gzzw->hide();
    for (const FixedRow &row : fixedRows) {
        auto *l = named<QLabel>(row.label, TabSheet2);
        l->setText(QString::fromUtf8(row.text));
        l->hide();
    }
}

// Builds the keys from the labels' current texts, in fixedRows order.
QStringList TFrmEditUser::fixedKeys() const
{
    QStringList keys;
    for (const FixedRow &row : fixedRows)
        keys << findChild<QLabel *>(QLatin1String(row.label))->text();
    return keys;
}

void TFrmEditUser::fillRows()
{
    const QStringList keys = fixedKeys();
    if (!m_filled) {
        // On the first call, for example, two custom names give 8 rows. Row 7 shows the second
        // decoded custom value, or an empty cell if OtherInfo holds fewer values.
        V_CustomField->setRowCount(int(FixedCount + m_customNames.size()));
        const QStringList custom = DecodeOtherInfo(m_person.OtherInfo, int(m_customNames.size()));
        const QString fixedValues[FixedCount] = {m_person.Sex, m_person.Duty, m_person.Telephone,
                                                 dayText(m_person.Birthday), dayText(m_person.EmployDate),
                                                 m_person.Address};
        for (int r = 0; r < V_CustomField->rowCount(); ++r) {
            auto *key = new QTableWidgetItem;
            // Key cells are enabled but neither editable nor selectable; only column 1 takes
            // input.
            key->setFlags(Qt::ItemIsEnabled);
            V_CustomField->setItem(r, 0, key);
            V_CustomField->setItem(r, 1, new QTableWidgetItem(r < FixedCount ? fixedValues[r] : custom.value(r - FixedCount)));
        }
        m_filled = true;
    }
    // Later calls only relabel column 0, so values typed before a repeated show are kept.
    for (int r = 0; r < V_CustomField->rowCount(); ++r)
        V_CustomField->item(r, 0)->setText(r < FixedCount ? keys[r] : m_customNames[r - FixedCount]);
}

// Must run before a save: collect reads table rows that exist only after fillRows.
void TFrmEditUser::FormShow()
{
    PageControl1->setTabText(0, core::GetLangText(Section, QStringLiteral("TabSheet1.Caption"), QStringLiteral("基本资料")));
    PageControl1->setTabText(1, core::GetLangText(Section, QStringLiteral("TabSheet2.Caption"), QStringLiteral("自定义字段")));
    PageControl1->setTabText(2, core::GetLangText(Section, QStringLiteral("TabSheet3.Caption"), QStringLiteral("指纹登记")));
    PageControl1->setTabText(3, core::GetLangText(Section, QStringLiteral("TabSheet4.Caption"), QStringLiteral("面部登记")));
    PageControl1->setTabText(4, core::GetLangText(Section, QStringLiteral("TabSheet5.Caption"), QStringLiteral("二维码")));
    fingerPage->translate();
    const auto describe = [](QToolButton *button, const QString &text) {
        button->setToolTip(text);
        button->setAccessibleName(text);
    };
    describe(img1, core::GetLangText(Section, QStringLiteral("img1.Hint"), QStringLiteral("显示密码")));
    describe(SpeedButton2, core::GetLangText(Section, QStringLiteral("SpeedButton2.Hint"), QStringLiteral("拍照")));
    V_CustomField->setHorizontalHeaderLabels(
        {core::GetLangText(Section, QStringLiteral("C_CustomField.row1"), QStringLiteral("字段名称")),
         core::GetLangText(Section, QStringLiteral("C_CustomField.row2"), QStringLiteral("字段值"))});
    setItems(L_yhlx, core::GetLangItems(Section, QStringLiteral("L_yhlx.Items.Text"), {QStringLiteral("普通用户"), QStringLiteral("管理员")}));
    setItems(L_bdfs, core::GetLangItems(Section, QStringLiteral("L_bdfs.Items.Text"),
                                        {QStringLiteral("独立"), QStringLiteral("卡+指纹"), QStringLiteral("密码+指纹"), QStringLiteral("卡+密码")}));
    setItems(L_xb, QStringList{QString()} + core::GetLangItems(Section, QStringLiteral("L_xb.Items.Text"), {QStringLiteral("男"), QStringLiteral("女")}));
    fillRows();
    if (EditMode == 0)
        selectDept(m_startDept);
    // The snapshot is taken once, from the values as shown. If collect fails on a bad date,
    // m_shownTaken stays false and the snapshot is retried at the next show.
    if (EditMode == 1 && !m_shownTaken) {
        m_shown = m_person;
        QStringList rows;
        m_shownTaken = collect(m_shown, rows);
    }
}

void TFrmEditUser::loadPerson(const QString &userid)
{
    // An unknown number leaves the form empty while EditMode stays 1.
    const std::optional<Person> found = PersonStore(m_db).load(userid);
    if (!found)
        return;
    m_person = *found;
    L_bh->setText(m_person.Userid);
    L_rybh->setText(m_person.UserCode.isEmpty() ? m_person.Userid : m_person.UserCode);
    L_kh->setText(m_person.CardNum);
    L_mm->setText(m_person.Pwd);
    L_xm->setText(m_person.Name);
    // Stored values are bounded to the combo ranges. For example, a UserFlag of 7 selects index 3
    // and a negative Groupid selects 0.
    L_zh->setCurrentIndex(qBound(0, m_person.Groupid, 16));
    L_yhlx->setCurrentIndex(m_person.MgFlag == AdministratorFlag ? 1 : 0);
    L_glyz->setCurrentIndex(qBound(0, m_person.AdminGroupId, 16));
    L_glyz->setEnabled(m_person.MgFlag == AdministratorFlag);
    L_bdfs->setCurrentIndex(qBound(0, m_person.UserFlag, 3));
    CB1->setChecked(m_person.IsAtt);
    CB2->setChecked(m_person.IsOverTime);
    CB3->setChecked(m_person.IsRest);
    (m_person.ClassFlag == 0 ? RB1 : m_person.ClassFlag == 2 ? RB3 : RB2)->setChecked(true);
    m_picture = m_person.Picture;
    QPixmap pixmap;
    if (!m_picture.isEmpty() && pixmap.loadFromData(m_picture, "JPEG"))
        Img_P->setPixmap(pixmap);
    selectDept(m_person.Deptid);
    m_startDept = m_person.Deptid;
}

void TFrmEditUser::selectDept(int deptId)
{
    // Starts from the first top-level node, so an unknown id selects that node. An empty tree
    // gives an invalid index and leaves the combo untouched.
    QModelIndex node = m_depts.index(0, 0);
    for (const QModelIndex &i : m_depts.allNodes())
        if (m_depts.deptId(i) == deptId) {
            node = i;
            break;
        }
    if (!node.isValid())
        return;
    // The combo can select only rows under its root. The root is briefly set to the node's parent
    // to pick the row, then reset so the popup shows the whole tree again. The chosen node is also
    // kept as a persistent index in the deptNode property.
    U_Dept->setRootModelIndex(node.parent());
    U_Dept->setCurrentIndex(node.row());
    U_Dept->setRootModelIndex(QModelIndex());
    U_Dept->setProperty("deptNode", QVariant::fromValue(QPersistentModelIndex(node)));
}

void TFrmEditUser::U_DeptChange()
{
    const QModelIndex node = comboDeptNode(U_Dept);
    // The save button follows the rights of the chosen department. An invalid node counts as not
    // managed.
    const bool managed = node.isValid() && m_depts.state(node) == 2;
    S_OK->setEnabled(managed);
    if (!managed)
        refuse(core::GetLangText(QStringLiteral("Message"), QStringLiteral("Msg158"), QStringLiteral("选择的部门没有权限！")), U_Dept);
}

void TFrmEditUser::refuse(const QString &message, QWidget *focus)
{
    core::ShowInfoBox(core::MsgCaption1, message, 1);
    if (focus)
        focus->setFocus();
}

// Copies the controls into p on top of the values it already holds. It returns false only on a bad
// date, after showing a message. Fixed table cells are trimmed; custom cells are not.
bool TFrmEditUser::collect(Person &p, QStringList &customValues)
{
    const auto fixed = [this](int row) { return V_CustomField->item(row, 1)->text().trimmed(); };
    const auto date = [&](int row, core::DbDateTime &target) {
        const QString text = fixed(row);
        // An empty date cell stores a null value rather than failing.
        if (text.isEmpty()) {
            target = {};
            return true;
        }
        const std::optional<core::DbDateTime> parsed = core::DbDateTime::parse(text);
        if (!parsed) {
            refuse(core::FormatLangText(core::GetLangText(QStringLiteral("Message"), QStringLiteral("PersonBadDate"),
                                                          QStringLiteral("日期格式不对（yyyy-mm-dd）：%s")),
                                        {text}),
                   V_CustomField);
            return false;
        }
        target = core::DbDateTime::startOfDay(parsed->date());
        return true;
    };
    p.Userid = L_bh->text().trimmed();
    p.Name = L_xm->text().trimmed();
    p.CardNum = L_kh->text();
    p.Pwd = L_mm->text();
    const QModelIndex node = comboDeptNode(U_Dept);
    // Department id 1 is used when no node is chosen.
    p.Deptid = node.isValid() ? m_depts.deptId(node) : 1;
    p.Groupid = L_zh->currentIndex();
    p.MgFlag = L_yhlx->currentIndex() == 1 ? AdministratorFlag : OrdinaryUserFlag;
    p.AdminGroupId = L_glyz->currentIndex();
    p.UserFlag = L_bdfs->currentIndex();
    p.UserCode = L_rybh->text().trimmed();
    p.IsAtt = CB1->isChecked();
    p.IsOverTime = CB2->isChecked();
    p.IsRest = CB3->isChecked();
    p.Picture = m_picture;
    if (EditMode == 0)
        p.ClassFlag = RB1->isChecked() ? 0 : RB3->isChecked() ? 2 : 1;
    p.Sex = fixed(RowSex);
    p.Duty = fixed(RowDuty);
    p.Telephone = fixed(RowTelephone);
    p.Address = fixed(RowAddress);
    if (!date(RowBirthday, p.Birthday) || !date(RowEmployDate, p.EmployDate))
        return false;
    QStringList rows;
    for (int r = FixedCount; r < V_CustomField->rowCount(); ++r)
        rows << V_CustomField->item(r, 1)->text();
    customValues = rows;
    p.OtherInfo = EncodeOtherInfo(m_customNames, rows);
    return true;
}

void TFrmEditUser::S_OKClick()
{
    // The trimmed texts are written back so the fields show what will be stored. Page 0 is shown
    // so the controls that refuse focuses are visible.
    L_bh->setText(L_bh->text().trimmed());
    L_xm->setText(L_xm->text().trimmed());
    PageControl1->setCurrentIndex(0);
    Person p = m_person;
    QStringList customValues;
    if (!collect(p, customValues))
        return;
    // Uses the stored row, the snapshot from FormShow and the collected values.
    // KeepUntouchedFields decides per field which one goes into p.
    if (EditMode == 1 && m_shownTaken)
        p = KeepUntouchedFields(m_person, m_shown, p);
    const QModelIndex dept = comboDeptNode(U_Dept);
    // Checked again even though U_DeptChange disables saving: selectDept during loading does not
    // go through U_DeptChange.
    if (!dept.isValid() || m_depts.state(dept) != 2) { // only into a department the operator manages
        refuse(core::GetLangText(QStringLiteral("Message"), QStringLiteral("Msg158"), QStringLiteral("选择的部门没有权限！")), U_Dept);
        return;
    }
    PersonStore store(m_db);
    const bool isNew = EditMode == 0;
    if (const PersonProblem problem = ValidatePerson(p, isNew, customValues, store); problem != PersonProblem::None) {
        // Problems that don't match a case below focus the person number. A duplicate work number
        // focuses L_rybh only when editing, since while adding that field follows L_bh.
        QWidget *focus = L_bh;
        if (problem == PersonProblem::EmptyName)
            focus = L_xm;
        else if (problem == PersonProblem::BadCard || problem == PersonProblem::DuplicateCard)
            focus = L_kh;
        else if (problem == PersonProblem::DuplicateUserCode && !isNew)
            focus = L_rybh;
        else if (problem == PersonProblem::CommaInValue)
            focus = V_CustomField;
        refuse(PersonProblemText(problem), focus);
        return;
    }
    // The duty joins the Field1 list before the row is stored, so it is added even if storing
    // fails.
    store.addFieldValue(QStringLiteral("Field1"), p.Duty);
    const StoreResult result = isNew ? store.insert(p) : store.update(p);
    if (!result.ok && result.duplicate) {
        // Another workstation stored the same number after the check above.
        refuse(PersonProblemText(PersonProblem::DuplicateUserid), L_bh);
        return;
    }
    if (!result.ok) {
        refuse(core::FormatLangText(core::GetLangText(QStringLiteral("Message"), QStringLiteral("PersonSaveFailed"),
                                                      QStringLiteral("保存人员失败：%s")),
                                    {result.error}),
               isNew ? L_bh : L_xm);
        return;
    }
    // Later saves of this form start from the stored values.
    m_person = p;
    // Taken before saveTemplates, which clears these flags.
    const bool templatesChanged = fingerPage->TemplatesChanged || fingerPage->Finger1Enrolled ||
                                  fingerPage->Finger2Enrolled || facePage->FaceEnrolled;
    const bool templatesSaved = saveTemplates(p.Userid);
    // A template failure is only reported: the person row is already stored and saved is still
    // emitted.
    if (!templatesSaved)
        refuse(core::FormatLangText(core::GetLangText(QStringLiteral("Message"), QStringLiteral("PersonSaveFailed"),
                                                      QStringLiteral("保存人员失败：%s")),
                                    {QStringLiteral("UserFinger")}),
               nullptr);
    emit saved(p.Userid);
    if (!isNew) {
        // Templates that did not reach the database are not offered.
        if (templatesChanged && templatesSaved && onTemplatesChanged)
            onTemplatesChanged(p.Userid);
        accept();
        return;
    }
    core::AddOpLog(core::GetLangText(QStringLiteral("Resource"), QStringLiteral("WriteOPLog15"), QStringLiteral("增加员工")) + p.Userid);
    // Runs only for a newly added person with normal scheduling chosen, starting from the current
    // date.
    if (RB2->isChecked())
        AssignDefaultSchedule(m_db, p.Userid, platform::Clock::now().date());
    // Switching to edit mode makes a second OK update the same number instead of inserting it
    // again. It also keeps reject from deleting the templates of the now-saved person.
    EditMode = 1;
    L_bh->setEnabled(false);
    GroupBox3->setEnabled(false);
    // Answer 1 clears the form for another new person; any other answer closes it.
    if (core::AskSure(core::MsgCaption2, core::GetLangText(QStringLiteral("Message"), QStringLiteral("Msg100"),
                                                           QStringLiteral("保存人员成功，是否继续添加人员！"))) == 1)
        S_NewClick();
    else
        accept();
}

void TFrmEditUser::S_NewClick()
{
    // Department, check boxes and schedule radios keep their state. No number is suggested, so
    // L_bh stays empty until typed.
    EditMode = 0;
    m_person = Person{};
    m_shownTaken = false;
    m_picture.clear();
    PageControl1->setCurrentIndex(0);
    L_bh->setEnabled(true);
    GroupBox3->setEnabled(true);
    for (QLineEdit *e : {L_bh, L_rybh, L_kh, L_xm, L_mm})
        e->clear();
    L_zh->setCurrentIndex(1);
    L_yhlx->setCurrentIndex(0);
    L_bdfs->setCurrentIndex(0);
    L_glyz->setCurrentIndex(0);
    L_glyz->setEnabled(false);
    Img_P->clear();
    fingerPage->showStoredFingers(false, false);
    // Only the six fixed rows are emptied; custom field values stay as they were.
    for (int r = 0; r < FixedCount && r < V_CustomField->rowCount(); ++r)
        V_CustomField->item(r, 1)->setText(QString());
    S_New->setEnabled(false);
    L_bh->setFocus();
}

void TFrmEditUser::L_bhExit()
{
    const QString userid = L_bh->text().trimmed();
    // Checked only while adding, when the number has left its edit. A leading zero is reported
    // before the database is asked about duplicates.
    if (EditMode != 0 || userid.isEmpty())
        return;
    if (userid.startsWith(QLatin1Char('0')))
        refuse(PersonProblemText(PersonProblem::LeadingZero), L_bh);
    else if (PersonStore(m_db).exists(userid))
        refuse(PersonProblemText(PersonProblem::DuplicateUserid), L_bh);
}

void TFrmEditUser::L_khExit()
{
    const QString card = L_kh->text();
    // An empty card number is not checked. The person's own number is passed along with the card.
    if (!card.isEmpty() && PersonStore(m_db).cardTaken(card, L_bh->text().trimmed()))
        refuse(PersonProblemText(PersonProblem::DuplicateCard), L_kh);
}

void TFrmEditUser::L_rybhExit()
{
    const QString code = L_rybh->text().trimmed();
    if (!code.isEmpty() && PersonStore(m_db).userCodeTaken(code, L_bh->text().trimmed()))
        refuse(PersonProblemText(PersonProblem::DuplicateUserCode), L_rybh);
}

void TFrmEditUser::S_ExitClick()
{
    reject();
}

// Both Cancel and closing the dialog come here. The finger page is cancelled first, then templates
// stored for an unsaved new number are removed.
void TFrmEditUser::reject()
{
    fingerPage->cancel();
    // Templates enrolled for a number nobody owns go with the form; an existing person keeps his.
    if (EditMode == 0 && !L_bh->text().trimmed().isEmpty())
        PersonStore(m_db).deleteOrphanTemplates(L_bh->text().trimmed());
    core::TCaptionDialog::reject();
}

} // namespace personnel
