#include "personnel/forms/rights/FrmCopyPower.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "personnel/rights/RightsChanges.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace personnel {

using core::GetLangText;

namespace {
constexpr int kCaptionHeight = 30;
}

TFrmCopyPower::TFrmCopyPower(QWidget *parent, QSqlDatabase db, OperatorScope scope, QStringList userids)
    : TCaptionDialog(parent, QStringLiteral("FrmCopyPower"), QStringLiteral("复制功能权限"), QSize(427, 149), true), m_db(db),
      m_scope(std::move(scope)), m_userids(std::move(userids))
{
    // The content sits below a caption strip of kCaptionHeight pixels, and resizeEvent keeps it
    // there.
    m_content = new QWidget(this);
    auto *layout = new QVBoxLayout(m_content);
    auto *source = new QHBoxLayout;
    Label1 = core::named<QLabel>("Label1", m_content);
    Label1->setText(QStringLiteral("被复制人员的考勤号："));
    E_UID = core::digitsEdit("E_UID", m_content, 12);
    SpeedButton1 = core::named<QToolButton>("SpeedButton1", m_content);
    SpeedButton1->setText(QStringLiteral("..."));
    source->addWidget(Label1);
    source->addWidget(E_UID, 1);
    source->addWidget(SpeedButton1);
    layout->addLayout(source);
    PB_ = core::named<QProgressBar>("PB_", m_content);
    PB_->setValue(0);
    layout->addWidget(PB_);
    const core::OkCancelRow buttons = core::okCancelRow(m_content);
    S_OK = buttons.ok;
    S_Exit = buttons.cancel;
    layout->addLayout(buttons.row);
    connect(S_OK, &QPushButton::clicked, this, &TFrmCopyPower::S_OKClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmCopyPower::SpeedButton1Click);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmCopyPower::resizeEvent(QResizeEvent *event)
{
    TCaptionDialog::resizeEvent(event);
    m_content->setGeometry(0, kCaptionHeight, width(), height() - kCaptionHeight);
}

bool TFrmCopyPower::sourceUsable(const QString &source)
{
    switch (CheckCopySource(m_db, m_scope, source)) {
    case CopySource::Usable:
        return true;
    case CopySource::NotFound:
        core::ShowInfoBox(core::MsgCaption1, GetLangText("Message", "Msg115", "输入的人员编号不存在，请检查！"), 1);
        return false;
    case CopySource::OutOfScope:
        core::ShowInfoBox(core::MsgCaption1, GetLangText("Message", "CopySourceOutOfScope", "该人员不属于您管理的部门，不能复制其权限！"), 1);
        return false;
    }
    // Reached only for a value outside the three cases, which counts as unusable.
    return false;
}

void TFrmCopyPower::SpeedButton1Click()
{
    const QString source = E_UID->text();
    // Nothing happens when no viewer is set.
    if (!source.isEmpty() && sourceUsable(source) && showRights)
        showRights(source);
}

void TFrmCopyPower::S_OKClick()
{
    const QString source = E_UID->text();
    if (source.isEmpty() || !sourceUsable(source))
        return;
    // Only an answer of 1 counts as consent.
    if (core::AskSure(core::MsgCaption2, GetLangText("Message", "Msg113", "确定要复制选择人员的功能权限吗？")) != 1)
        return;
    // One step per selected person; with no people the range is 0 to 0.
    PB_->setRange(0, int(m_userids.size()));
    PB_->setValue(0);
    // Kept off during the copy, since pumped events could let a second click start another.
    S_OK->setEnabled(false);
    const std::optional<RightsFailure> failure = CopyRights(m_db, source, m_userids, m_scope, [this](int done) {
        PB_->setValue(done);
        // Without an operator interface, the bar's value is still set, but no events are pumped.
        if (core::OperatorUi *ui = core::operatorUi())
            ui->pumpEvents();
    });
    S_OK->setEnabled(true);
    // Runs before the failure check, so the grid is read again whether or not the copy failed.
    if (copied)
        copied();
    if (failure) {
        core::ShowInfoBox(core::MsgCaption1,
                          core::FormatLangText(GetLangText("Message", "RightsSaveFailed", "保存人员 %s 失败：%s"),
                                               {failure->userid, failure->error}),
                          2);
        // A failure names the person and the error and leaves the dialog open.
        return;
    }
    core::ShowInfoBox(core::MsgCaption1, GetLangText("Message", "Msg114", "复制选择人员的功能权限完成！"), 1);
    accept();
}

} // namespace personnel
