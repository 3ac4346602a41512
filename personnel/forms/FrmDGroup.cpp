/*
 * Shows a small name dialog that carries out one action per use, chosen by GroupMode. It can add,
 * rename or delete a device group in the database, or ask the opener's onFind to select a group.
 * The title strip takes the top of the dialog, so the label, edit and buttons sit on a content
 * widget that resizeEvent keeps below it. After a database change succeeds, onChanged is called.
 * The dialog then closes, or, when adding, clears the edit for the next name.
 */
#include "personnel/forms/FrmDGroup.h"

#include "core/dialogs/OperatorUi.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "personnel/trees/DeviceGroups.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace personnel {

namespace {

// Height kept free at the top for the caption. The content widget starts below it, so a
// 140-pixel-high dialog gives its content 110.
constexpr int kCaptionHeight = 30;

} // namespace

TFrmDGroup::TFrmDGroup(QWidget *parent, QSqlDatabase db)
    : TCaptionDialog(parent, QStringLiteral("FrmDGroup"), QStringLiteral("Device Group"), QSize(320, 140), true), m_db(db)
{
    m_content = new QWidget(this);
    auto *layout = new QVBoxLayout(m_content);
    Label1 = new QLabel(QStringLiteral("Please input the group name:"), m_content);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(m_content);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(160);
    S_OK = new QPushButton(QStringLiteral("&OK"), m_content);
    S_OK->setObjectName(QStringLiteral("S_OK"));
    S_Exit = new QPushButton(QStringLiteral("&Cancel"), m_content);
    S_Exit->setObjectName(QStringLiteral("S_Exit"));
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    layout->addLayout(buttons);
    connect(S_OK, &QPushButton::clicked, this, &TFrmDGroup::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmDGroup::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

void TFrmDGroup::S_OKClick()
{
    const QString name = Edit1->text();
    // A blank or spaces-only name does nothing and leaves the dialog open. The untrimmed text is
    // what gets stored or searched.
    if (name.trimmed().isEmpty())
        return;
    if (GroupMode == Find) {
        // Find never touches the database here. The dialog closes only when onFind is set and
        // reports a match; otherwise it stays open for another try.
        if (onFind && onFind(name))
            accept();
        return;
    }
    QString error;
    GroupEdit result = GroupEdit::Done;
    switch (GroupMode) {
    case Add: result = AddDeviceGroup(m_db, name, &error); break;
    case Rename:
        // Renaming to the identical text keeps the dialog open without a database call or
        // onChanged.
        if (name == selectedName)
            return;
        result = RenameDeviceGroup(m_db, selectedName, name, &error);
        break;
    case Delete: result = DeleteDeviceGroup(m_db, selectedName, &error); break;
    // Find was handled above; any other mode value leaves without doing anything.
    default: return;
    }
    switch (result) {
    case GroupEdit::Done: break;
    case GroupEdit::Exists:
        core::ShowInfoBox(core::MsgCaption1, core::GetLangText("FrmDGroup", "Info1", "The group name has exists."), 2);
        return;
    case GroupEdit::Empty:
    // These three results share one message, filled with the error text that the edit function
    // wrote.
    case GroupEdit::NotFound:
    case GroupEdit::DatabaseError:
        core::ShowInfoBox(core::MsgCaption1,
                          core::FormatLangText(core::GetLangText("FrmDGroup", "Info2", "设备组保存失败：%s"), {error}), 1);
        return;
    }
    // oldName is empty for Add and newName is empty for Delete, so the handler can tell the case
    // from the arguments as well as from mode.
    if (onChanged)
        onChanged(GroupMode, GroupMode == Add ? QString() : selectedName, GroupMode == Delete ? QString() : name);
    if (GroupMode == Add)
        Edit1->clear(); // stays open for the next name
    else
        accept();
}

} // namespace personnel
