#include "personnel/forms/wizard/FrmGuideMode.h"

#include "core/forms/TranslateForm.h"

namespace personnel {

TFrmGuideMode::TFrmGuideMode(QWidget *parent, const char *name) : QWidget(parent)
{
    setObjectName(QLatin1String(name));
    resize(700, 400);
}

void TFrmGuideMode::showEvent(QShowEvent *event)
{
    core::TranslateForm(this); // pages are translated by their own section, like dialogs
    QWidget::showEvent(event);
}

void TFrmGuideMode::BindStepResult(TStepResult &result)
{
    m_result = &result;
    m_result->clear();
}

} // namespace personnel
