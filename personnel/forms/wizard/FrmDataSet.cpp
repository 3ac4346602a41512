/*
 * A wizard step that chooses the program's database, either a SQLite file or a PostgreSQL
 * database, picked from the server's list or created here. Each route, whether testing the file,
 * activating a listed name or creating a new one, opens the candidate through
 * ChooseWizardDatabase. On success, useChoice records the connection string in m_chosen and
 * underlines that kind's radio button. On failure, refuseChoice clears it and shows the reason.
 * PrepareStep tries the default file only while nothing is chosen. ApplyStep retries a refused
 * file, then stores m_chosen through ApplyWizardDatabase. m_applied lets a repeated Next on the
 * same choice go through without HasData ending the wizard again.
 */
#include "personnel/forms/wizard/FrmDataSet.h"

#include "core/database/ServerDatabase.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FileChooser.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/AttIni.h"
#include "personnel/wizard/WizardDatabase.h"
#include "platform/AppPaths.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace personnel {

namespace {

using core::named;

QLabel *caption(const char *name, const char *text, QWidget *parent)
{
    auto *label = named<QLabel>(name, parent);
    label->setText(QString::fromUtf8(text));
    // A caption stays readable on the skin's colour while its kind of database is not chosen:
    // its fields show that they are off.
    QPalette palette = label->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText, palette.color(QPalette::Active, QPalette::WindowText));
    label->setPalette(palette);
    return label;
}

// The underline marks which kind holds the database now chosen. useChoice underlines exactly one
// radio button; refuseChoice removes both underlines.
void underline(QRadioButton *button, bool on)
{
    QFont font = button->font();
    font.setUnderline(on);
    button->setFont(font);
}

} // namespace

TFrmDataSet::TFrmDataSet(QWidget *parent) : TFrmGuideMode(parent, "FrmDataSet")
{
    setWindowTitle(QStringLiteral("_数据库"));
    auto *layout = new QVBoxLayout(this);
    rb1 = named<QRadioButton>("rb1", this);
    rb1->setText(QStringLiteral("SQLite"));
    // SQLite is the default, which is why pnl3 is disabled at the end of the constructor to match.
    rb1->setChecked(true);
    layout->addWidget(rb1);
    pnl2 = named<QWidget>("pnl2", this);
    auto *fileRow = new QHBoxLayout(pnl2);
    edtDB_1 = named<QLineEdit>("edtDB_1", pnl2);
    btn2 = named<QPushButton>("btn2", pnl2);
    btn2->setText(QStringLiteral("浏览"));
    fileRow->addWidget(caption("lbl1", "数据库文件：", pnl2));
    fileRow->addWidget(edtDB_1, 1);
    fileRow->addWidget(btn2);
    layout->addWidget(pnl2);

    rb2 = named<QRadioButton>("rb2", this);
    rb2->setText(QStringLiteral("PostgreSQL"));
    layout->addWidget(rb2);
    pnl3 = named<QWidget>("pnl3", this);
    auto *server = new QFormLayout(pnl3);
    edtDB_2 = named<QLineEdit>("edtDB_2", pnl3);
    edtDB_2->setText(QStringLiteral("localhost"));
    edtDB_5 = core::digitsEdit("edtDB_5", pnl3, 5);
    // The port text is validated again in serverFields, which falls back to 5432 when it is
    // unusable.
    edtDB_5->setText(QStringLiteral("5432"));
    edtDB_3 = named<QLineEdit>("edtDB_3", pnl3);
    edtDB_3->setText(QStringLiteral("postgres"));
    edtDB_4 = named<QLineEdit>("edtDB_4", pnl3);
    edtDB_4->setEchoMode(QLineEdit::Password);
    server->addRow(caption("lbl2", "服务器：", pnl3), edtDB_2);
    server->addRow(caption("lbl3", "端口：", pnl3), edtDB_5);
    server->addRow(caption("lbl4", "用户名：", pnl3), edtDB_3);
    server->addRow(caption("lbl5", "密码：", pnl3), edtDB_4);
    rb3 = named<QRadioButton>("rb3", pnl3);
    rb3->setText(QStringLiteral("选择数据库"));
    rb4 = named<QRadioButton>("rb4", pnl3);
    rb4->setText(QStringLiteral("新建数据库"));
    auto *modes = new QHBoxLayout;
    modes->addWidget(rb3);
    modes->addWidget(rb4);
    server->addRow(modes);
    cbb1 = named<QComboBox>("cbb1", pnl3);
    cbb1->setProperty("dataItems", true); // the server's database names
    btn3 = named<QPushButton>("btn3", pnl3);
    btn3->setText(QStringLiteral("开始新建"));
    // Creating a database is only possible in new-database mode; rb4Click enables this button and
    // rb3Click disables it.
    btn3->setEnabled(false);
    // lbl7 is shown only around the blocking server calls in ListServerDatabases and btn3Click.
    lbl7 = caption("lbl7", "请稍等...", pnl3);
    lbl7->hide();
    auto *databaseRow = new QHBoxLayout;
    databaseRow->addWidget(cbb1, 1);
    databaseRow->addWidget(btn3);
    databaseRow->addWidget(lbl7);
    server->addRow(caption("lbl6", "数据库：", pnl3), databaseRow);
    layout->addWidget(pnl3);
    layout->addStretch();
    pnl3->setEnabled(false);

    connect(rb1, &QRadioButton::clicked, this, &TFrmDataSet::rb1Click);
    connect(rb2, &QRadioButton::clicked, this, &TFrmDataSet::rb2Click);
    connect(btn2, &QPushButton::clicked, this, &TFrmDataSet::btn1Click);
    connect(rb3, &QRadioButton::clicked, this, &TFrmDataSet::rb3Click);
    connect(rb4, &QRadioButton::clicked, this, &TFrmDataSet::rb4Click);
    // activated fires only when the user picks an item, not on the clear, addItems and
    // setCurrentIndex calls in ListServerDatabases, so refilling the list never opens a database
    // by itself.
    connect(cbb1, &QComboBox::activated, this, &TFrmDataSet::cbb1Change);
    connect(btn3, &QPushButton::clicked, this, &TFrmDataSet::btn3Click);
}

void TFrmDataSet::PrepareStep()
{
    // Next stays blocked until ApplyStep succeeds, even when the default file opens here.
    stepResult().CanNext = false;
    stepResult().Message = core::GetLangText("Message", "Msg222", "请配置数据库");
    // Back on this step after a database was chosen: the page still shows that choice, so it stays
    // the one used (testing the program's own file again would switch to it behind the page).
    if (!m_chosen.isEmpty())
        return;
    // A file the operator named that did not open is kept and tried again; a server's fields wait
    // for the operator's choice from its list.
    if (!rb1->isChecked())
        return;
    // An empty path gets the default database file in the program's DB folder before it is tested.
    if (edtDB_1->text().trimmed().isEmpty())
        edtDB_1->setText(platform::appFile(QStringLiteral("DB/Palvenora.db")));
    TestSqliteFile();
}

void TFrmDataSet::SetDbKind(bool sqlite)
{
    // This only flips the radio buttons and panels. It neither clears m_chosen nor changes the
    // underlines; those follow what actually opened.
    rb1->setChecked(sqlite);
    rb2->setChecked(!sqlite);
    pnl2->setEnabled(sqlite);
    pnl3->setEnabled(!sqlite);
}

void TFrmDataSet::rb1Click()
{
    SetDbKind(true);
    // Switching the kind drops the earlier HasData flag.
    stepResult().HasData = false;
}

void TFrmDataSet::rb2Click()
{
    SetDbKind(false);
    stepResult().HasData = false;
}

void TFrmDataSet::btn1Click()
{
    core::FileChoice choice;
    choice.parent = this;
    choice.filter = QStringLiteral("SQLite (*.db)|*.db");
    choice.folder = QFileInfo(platform::appFile(QStringLiteral("DB/"))).absolutePath();
    // The dialog may return a file name that does not exist yet; ChooseWizardDatabase then decides
    // whether it opens.
    choice.mayBeNew = true;
    const QString file = core::ChooseFile(choice);
    // A cancelled dialog leaves both the path field and the current choice untouched.
    if (file.isEmpty())
        return;
    edtDB_1->setText(file);
    TestSqliteFile();
}

void TFrmDataSet::useChoice(const QString &connectionString, bool sqlite, bool hasData, const QString &company)
{
    stepResult().HasData = hasData;
    // When the database already holds data, Message carries the company name read from it;
    // otherwise Message keeps its earlier text.
    if (hasData)
        stepResult().Message = company;
    underline(rb1, sqlite);
    underline(rb2, !sqlite);
    m_chosen = connectionString;
}

void TFrmDataSet::refuseChoice(const WizardDbChoice &choice)
{
    // What the page shows did not open: Next must not go on with an earlier choice behind it.
    m_chosen.clear();
    stepResult().HasData = false;
    underline(rb1, false);
    underline(rb2, false);
    core::ShowInfoBox(core::infoCaption(), choice.error, 3);
}

void TFrmDataSet::TestSqliteFile()
{
    if (edtDB_1->text().trimmed().isEmpty())
        return;
    core::DbConnectionInfo info;
    // A file in the program folder is kept relative to it: the folder can move or be copied.
    info.database = core::programFolderRelative(edtDB_1->text().trimmed());
    const WizardDbChoice choice = ChooseWizardDatabase(info);
    // A notice is shown whether or not the database opened, before the refusal box if there is
    // one.
    if (!choice.notice.isEmpty())
        core::ShowInfoBox(core::infoCaption(), choice.notice, 1);
    if (!choice.opened) {
        refuseChoice(choice);
        return;
    }
    useChoice(core::toConnectionString(info), true, choice.hasData, choice.company);
}

std::optional<core::DbConnectionInfo> TFrmDataSet::serverFields() const
{
    // The method is const but writes through the widget pointer, so an empty server field visibly
    // becomes localhost before it is used.
    if (edtDB_2->text().trimmed().isEmpty())
        edtDB_2->setText(QStringLiteral("localhost"));
    // Without a user name, every caller returns quietly and no error box is shown.
    if (edtDB_3->text().trimmed().isEmpty())
        return std::nullopt;
    core::DbConnectionInfo info;
    info.kind = core::DbConnectionInfo::Kind::Postgres;
    info.host = edtDB_2->text().trimmed();
    bool ok = false;
    const int port = edtDB_5->text().toInt(&ok);
    // For example, "5433" gives 5433, while "", "abc", "0" or "70000" fall back to 5432.
    info.port = ok && port > 0 && port <= 65535 ? port : 5432;
    info.user = edtDB_3->text().trimmed();
    // The password is taken untrimmed, so leading or trailing spaces are part of it.
    info.password = edtDB_4->text();
    return info;
}

void TFrmDataSet::ListServerDatabases()
{
    const auto server = serverFields();
    if (!server)
        return;
    lbl7->show();
    // repaint draws the label immediately, because the listing call blocks the event loop until it
    // returns.
    lbl7->repaint();
    QString error;
    const std::optional<QStringList> names = core::ListServerDatabases(*server, &error);
    lbl7->hide();
    // If the listing fails, the previous combo items and m_listed are kept.
    if (!names) {
        core::ShowInfoBox(core::infoCaption(), error, 3);
        return;
    }
    m_listed = *names;
    cbb1->clear();
    cbb1->addItems(m_listed);
    // No database is preselected, so a database is only opened once the operator activates a name.
    cbb1->setCurrentIndex(-1);
    cbb1->setEnabled(true);
}

void TFrmDataSet::rb3Click()
{
    // In choose mode, the list is read-only and Create is off. rb4Click does the opposite so a new
    // name can be typed.
    cbb1->setEditable(false);
    btn3->setEnabled(false);
    ListServerDatabases();
}

void TFrmDataSet::rb4Click()
{
    cbb1->setEditable(true);
    btn3->setEnabled(true);
    ListServerDatabases();
}

void TFrmDataSet::cbb1Change()
{
    // In new-database mode, activating a name does nothing; only btn3 opens it, and only after
    // creating it.
    if (!rb3->isChecked() || cbb1->currentText().isEmpty())
        return;
    auto server = serverFields();
    if (!server)
        return;
    server->database = cbb1->currentText();
    const WizardDbChoice choice = ChooseWizardDatabase(*server);
    if (!choice.opened) {
        refuseChoice(choice);
        return;
    }
    useChoice(core::toConnectionString(*server), false, choice.hasData, choice.company);
}

void TFrmDataSet::btn3Click()
{
    const QString name = cbb1->currentText().trimmed();
    auto server = serverFields();
    if (name.isEmpty() || !server)
        return;
    server->database = name;
    // The caption is saved here and restored after the creation call.
    const QString buttonText = btn3->text();
    btn3->setEnabled(false);
    lbl7->show();
    lbl7->repaint();
    QString error;
    // m_listed is passed so that a name already on the server's list comes back as AlreadyListed
    // without a create attempt.
    const ServerDbCreation made = CreateWizardServerDatabase(*server, m_listed, &error);
    lbl7->hide();
    btn3->setEnabled(true);
    btn3->setText(buttonText);
    switch (made) {
    case ServerDbCreation::AlreadyListed:
        core::ShowInfoBox(core::infoCaption(), core::GetLangText("Message", "Msg224", "已有数据库，重新选择"), 3);
        return;
    case ServerDbCreation::BadName:
        core::ShowInfoBox(core::infoCaption(),
                          core::GetLangText("Resource", "Information12", "输入的数据有误，请重新输入！"), 3);
        return;
    case ServerDbCreation::Failed: core::ShowInfoBox(core::infoCaption(), error, 3); return;
    case ServerDbCreation::Created:
        break;
    }
    // The new name joins m_listed, so creating the same name again is caught without reading the
    // server's list again.
    m_listed << name;
    const WizardDbChoice choice = ChooseWizardDatabase(*server);
    if (!choice.opened) {
        refuseChoice(choice);
        return;
    }
    useChoice(core::toConnectionString(*server), false, choice.hasData, choice.company);
    // The success box appears only after the new database has also opened as the choice.
    core::ShowInfoBox(core::infoCaption(), QStringLiteral("SUCCESS"), 1);
}

void TFrmDataSet::ApplyStep()
{
    // A file named on the page that was refused is tried again, as entering the step tries it: the
    // operator may have mended the cause the box named.
    if (m_chosen.isEmpty() && rb1->isChecked() && !edtDB_1->text().trimmed().isEmpty()) {
        TestSqliteFile();
        if (m_chosen.isEmpty()) {
            stepResult().Message.clear(); // the refusal's box has said why
            return;
        }
    }
    if (m_chosen.isEmpty())
        return; // the frame says Msg222
    // For example, if the first Next applies a database holding data and the operator comes back
    // and presses Next again, the same m_chosen now goes through with HasData false.
    if (m_chosen == m_applied)
        stepResult().HasData = false; // applied before on this page: it does not end the wizard again
    m_applied = m_chosen;
    QString error;
    // ApplyWizardDatabase fills stepResult().Company. On failure, CanNext stays false, as set in
    // PrepareStep.
    if (!ApplyWizardDatabase(*core::openAttIni(), m_chosen, stepResult().Company, stepResult().HasData, &error)) {
        stepResult().Message = core::GetLangText("Resource", "SaveRecordErr", "保存失败！") + QLatin1Char('\n') + error;
        return;
    }
    stepResult().CanNext = true;
}

} // namespace personnel
