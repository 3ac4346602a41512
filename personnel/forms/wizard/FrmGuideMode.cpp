#include "personnel/forms/wizard/FrmGuideMode.h"

#include "core/forms/TranslateForm.h"
#include "core/language/LanguageTexts.h"

#include <QTabWidget>

namespace personnel {

TFrmGuideMode::TFrmGuideMode(QWidget *parent, const char *name) : QWidget(parent)
{
    setObjectName(QLatin1String(name));
    resize(700, 400);
}

void TFrmGuideMode::showEvent(QShowEvent *event)
{
    core::TranslateForm(this); // pages are translated by their own section, like dialogs
    // A dialog's translation leaves tab captions alone: a page's tabs take "<tab page>.Caption".
    const QString section = objectName();
    for (QTabWidget *tabs : findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            if (const QString page = tabs->widget(i)->objectName(); !page.isEmpty())
                tabs->setTabText(i, core::GetLangText(section, page + QStringLiteral(".Caption"), tabs->tabText(i)));
    QWidget::showEvent(event);
}

void TFrmGuideMode::BindStepResult(TStepResult &result)
{
    m_result = &result;
    m_result->clear();
}

} // namespace personnel
