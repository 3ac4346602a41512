/*
 * Collects the company's details for the first wizard step and copies them into the frame's shared
 * step result. PrepareStep presets the result to refuse Next with the required-fields message.
 * ApplyStep overwrites it only when the four starred fields are filled, so an empty one leaves
 * CanNext false and the frame shows that preset message.
 */
#include "personnel/forms/wizard/FrmGSset.h"

#include "core/forms/NamedWidgets.h"
#include "core/language/LanguageTexts.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace personnel {

namespace {

using core::named;

constexpr auto caption = core::captioned<QLabel>;

} // namespace

TFrmGSset::TFrmGSset(QWidget *parent) : TFrmGuideMode(parent, "FrmGSset")
{
    setWindowTitle(QStringLiteral("_公司"));
    auto *form = new QFormLayout(this);
    edt3 = named<QLineEdit>("edt3", this);
    edt6 = named<QLineEdit>("edt6", this);
    edt1 = named<QLineEdit>("edt1", this);
    edt9 = named<QLineEdit>("edt9", this);
    edt4 = named<QLineEdit>("edt4", this);
    edt7 = named<QLineEdit>("edt7", this);
    mmo1 = named<QPlainTextEdit>("mmo1", this);
    // Each single-line field is capped at 100 characters; the address box has no cap.
    for (QLineEdit *e : {edt3, edt6, edt1, edt9, edt4, edt7})
        e->setMaxLength(100);
    form->addRow(caption("lbl1", "*公司名称：", this), edt3);
    form->addRow(caption("lbl2", "*电子邮件：", this), edt6);
    form->addRow(caption("lbl3", "*联系人：", this), edt1);
    form->addRow(caption("lbl4", "*国家：", this), edt9);
    form->addRow(caption("lbl5", "电话：", this), edt4);
    form->addRow(caption("lbl6", "网址：", this), edt7);
    form->addRow(caption("lbl7", "地址：", this), mmo1);
}

void TFrmGSset::PrepareStep()
{
    stepResult().CanNext = false;
    stepResult().Message = core::GetLangText("Message", "Msg214", "*号信息必填");
}

void TFrmGSset::ApplyStep()
{
    // Only emptiness is checked: a field holding just spaces counts as filled. Telephone, website
    // and address may stay empty.
    if (edt3->text().isEmpty() || edt6->text().isEmpty() || edt1->text().isEmpty() || edt9->text().isEmpty())
        return; // the frame says Msg214
    TCompanyInfo &company = stepResult().Company;
    company.Company = edt3->text();
    company.Contacts = edt1->text();
    company.Country = edt9->text();
    company.Email = edt6->text();
    company.Telephone = edt4->text();
    company.Website = edt7->text();
    company.Address = mmo1->toPlainText();
    stepResult().CanNext = true;
}

} // namespace personnel
