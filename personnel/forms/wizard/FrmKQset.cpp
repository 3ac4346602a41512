#include "personnel/forms/wizard/FrmKQset.h"

#include "core/language/LanguageTexts.h"
#include "personnel/forms/AttParamsPage.h"
#include "personnel/params/AttParamLoaders.h"
#include "personnel/params/AttParams.h"
#include "personnel/settings/AttParamsEdit.h"
#include "personnel/wizard/WizardDatabase.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace personnel {

TFrmKQset::TFrmKQset(QWidget *parent) : TFrmGuideMode(parent, "FrmKQset")
{
    setWindowTitle(QStringLiteral("_考勤"));
    m_params = new TAttParamsPage([] { return WizardDatabase(); }, this);
    m_params->setWizardMode();
    (new QVBoxLayout(this))->addWidget(m_params);
}

void TFrmKQset::PrepareStep()
{
    QSqlDatabase db = WizardDatabase();
    for (int i = 0; i < kStatItemCount; ++i)
        LoadStatRule(db, i, statItemName(i)); // a missing row is made
    m_params->showCurrentRule();
    stepResult().CanNext = true;
}

void TFrmKQset::ApplyStep()
{
    stepResult().CanNext = false; // until the rules are stored
    const QString refused = core::GetLangText("Resource", "Information12", "输入的数据有误，请重新输入！");
    QLineEdit *bad = nullptr;
    QSqlDatabase db = WizardDatabase();
    LoadBasePara(db); // the levels and the company stay as stored
    // A rate or rounding step that is not a number refuses Next (the frame says why once).
    const std::optional<TBasePar> rules = m_params->ControlParams(BasePar, &bad);
    if (!rules || !ParseRateText(m_params->T_count->text())) {
        stepResult().Message = refused;
        return;
    }
    if (!m_params->saveShownRule(m_params->CurItemIndex)) {
        stepResult().Message = core::GetLangText("Resource", "SaveRecordErr", "保存失败！");
        return;
    }
    QString error;
    if (!SaveBasePara(db, *rules, &error)) {
        stepResult().Message = core::GetLangText("Resource", "SaveRecordErr", "保存失败！") + QLatin1Char('\n') + error;
        return;
    }
    stepResult().CanNext = true;
}

} // namespace personnel
