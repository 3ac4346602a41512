/*
 * Builds the settings page that chooses between a SQLite file and a PostgreSQL server and passes
 * the choice on. ShowDbConnection fills the widgets from the stored connection string, and fields
 * reads them back into a DbPageFields. Button5Click hands those fields, with the page's
 * environment, to ApplyDatabaseSettings and calls onChanged only when a new setting was stored.
 * The two radio buttons enable one group box and disable the other, so only the chosen kind can be
 * edited.
 */
#include "core/forms/DatabasePage.h"

#include "core/forms/FileChooser.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LanguageTexts.h"
#include "core/startup/AppState.h"
#include "platform/AppPaths.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace core {

namespace {

constexpr auto label = captioned<QLabel>;

} // namespace

TDatabasePage::TDatabasePage(platform::IniFile &attIni, QWidget *parent) : QWidget(parent), m_ini(attIni)
{
    setObjectName(QStringLiteral("DatabasePage"));
    auto *column = new QVBoxLayout(this);

    RB_A = named<QRadioButton>("RB_A", this);
    RB_A->setText(QStringLiteral("SQLite"));
    // The page starts in SQLite mode, matching GroupBox29 being disabled below, until
    // ShowDbConnection sets the stored mode.
    RB_A->setChecked(true);
    column->addWidget(RB_A);
    GroupBox28 = named<QGroupBox>("GroupBox28", this);
    GroupBox28->setTitle(QStringLiteral("SQLite 数据库"));
    auto *fileRow = new QHBoxLayout(GroupBox28);
    Label_DB1 = label("Label_DB1", "数据库文件：", GroupBox28);
    DB_1 = named<QLineEdit>("DB_1", GroupBox28);
    // The file path cannot be typed; it changes only through SpeedButton4's chooser or
    // ShowDbConnection.
    DB_1->setReadOnly(true);
    DB_1->setMinimumWidth(360);
    SpeedButton4 = named<QToolButton>("SpeedButton4", GroupBox28);
    SpeedButton4->setText(QStringLiteral("..."));
    fileRow->addWidget(Label_DB1);
    fileRow->addWidget(DB_1, 1);
    fileRow->addWidget(SpeedButton4);
    column->addWidget(GroupBox28);

    RB_S = named<QRadioButton>("RB_S", this);
    RB_S->setText(QStringLiteral("PostgreSQL"));
    column->addWidget(RB_S);
    GroupBox29 = named<QGroupBox>("GroupBox29", this);
    GroupBox29->setTitle(QStringLiteral("PostgreSQL 服务器"));
    GroupBox29->setEnabled(false);
    auto *form = new QFormLayout(GroupBox29);
    DB_2 = named<QLineEdit>("DB_2", GroupBox29);
    DB_2->setPlaceholderText(QStringLiteral("localhost"));
    DB_7 = named<QSpinBox>("DB_7", GroupBox29);
    // Ports outside 1 to 65535 cannot be entered, and 5432 is the starting value until
    // ShowDbConnection overwrites it.
    DB_7->setRange(1, 65535);
    DB_7->setValue(5432);
    DB_7->setMaximumWidth(120);
    DB_3 = named<QLineEdit>("DB_3", GroupBox29);
    DB_4 = named<QLineEdit>("DB_4", GroupBox29);
    DB_4->setEchoMode(QLineEdit::Password);
    DB_5 = named<QLineEdit>("DB_5", GroupBox29);
    form->addRow(Label_DB2 = label("Label_DB2", "服务器：", GroupBox29), DB_2);
    form->addRow(Label_DB7 = label("Label_DB7", "端口：", GroupBox29), DB_7);
    form->addRow(Label_DB3 = label("Label_DB3", "用户名：", GroupBox29), DB_3);
    form->addRow(Label_DB4 = label("Label_DB4", "密码：", GroupBox29), DB_4);
    form->addRow(Label_DB5 = label("Label_DB5", "数据库名：", GroupBox29), DB_5);
    for (QLineEdit *edit : {DB_2, DB_3, DB_4, DB_5})
        edit->setMaximumWidth(260);
    column->addWidget(GroupBox29);

    Button5 = named<QPushButton>("Button5", this);
    Button5->setText(QStringLiteral("应用"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button5);
    column->addLayout(buttons);
    column->addStretch(1);

    connect(RB_A, &QRadioButton::clicked, this, &TDatabasePage::RB_AClick);
    connect(RB_S, &QRadioButton::clicked, this, &TDatabasePage::RB_SClick);
    connect(SpeedButton4, &QToolButton::clicked, this, &TDatabasePage::SpeedButton4Click);
    connect(Button5, &QPushButton::clicked, this, &TDatabasePage::Button5Click);
}

void TDatabasePage::ShowDbConnection()
{
    // Also without a working connection: the operator corrects what did not open.
    const DbPageFields f = DbPageFieldsFrom(MainState.DBConnStr);
    (f.sqlite ? RB_A : RB_S)->setChecked(true);
    // setChecked does not emit clicked, so the matching handler is called directly to enable the
    // right group box.
    f.sqlite ? RB_AClick() : RB_SClick();
    // A server connection leaves the file field empty, so the chooser then starts in the program's
    // DB folder.
    DB_1->setText(f.sqlite ? f.file : QString());
    DB_2->setText(f.host);
    DB_7->setValue(f.port);
    DB_3->setText(f.user);
    DB_4->setText(f.password);
    DB_5->setText(f.database);
}

DbPageFields TDatabasePage::fields() const
{
    DbPageFields f;
    // Every widget is read whichever mode is checked, so the unused half is carried along as it
    // stands.
    f.sqlite = RB_A->isChecked();
    f.file = DB_1->text();
    f.host = DB_2->text();
    f.port = DB_7->value();
    f.user = DB_3->text();
    f.password = DB_4->text();
    f.database = DB_5->text();
    return f;
}

void TDatabasePage::RB_AClick()
{
    GroupBox28->setEnabled(true);
    GroupBox29->setEnabled(false);
}

void TDatabasePage::RB_SClick()
{
    GroupBox28->setEnabled(false);
    GroupBox29->setEnabled(true);
}

void TDatabasePage::SpeedButton4Click()
{
    DbConnectionInfo shown;
    shown.database = DB_1->text();
    // An empty field starts the chooser in the program's DB folder. Otherwise it starts in the
    // folder of the file that the shown text resolves to through DbConnectionInfo.
    const QString folder = shown.database.isEmpty() ? platform::appFile(QStringLiteral("DB")) : QFileInfo(shown.sqliteFilePath()).absolutePath();
    const QString file = ChooseFile({this, GetLangText("Resource", "OpenDialogFilter", "SQLite 数据库 (*.db)|*.db"), folder, true});
    // An empty result leaves the field unchanged.
    if (!file.isEmpty())
        DB_1->setText(file);
}

void TDatabasePage::Button5Click()
{
    // Any other outcome, or an unset onChanged, leaves the program running with the page as it is.
    if (ApplyDatabaseSettings(m_ini, fields(), environment) == DbApplyOutcome::Changed && onChanged)
        onChanged();
}

} // namespace core
