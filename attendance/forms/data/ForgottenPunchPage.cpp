/*
 * Adds a single punch for one person, as a forgotten check-in or check-out. The department combo
 * refills the person combo through a DeptPersonPicker without an "all" entry. load binds the
 * department combo and fills the status list from the terminal status names; dataTabShown refills
 * the work codes from the WorkCode table. Button7 builds a ForgottenPunch from the chosen person,
 * date and time, status index and work code, stores it, and reports each of StoreForgottenPunch's
 * three results.
 */
#include "attendance/exceptions/PunchCorrections.h"
#include "attendance/forms/data/DataPageParts.h"
#include "attendance/forms/data/PunchPages.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/language/SectionTexts.h"
#include "core/operators/LoginUser.h"
#include "personnel/settings/LeaveClassChoices.h"
#include "terminals/params/StatusDisplay.h"
#include "terminals/params/StatusList.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimeEdit>

namespace attendance {

namespace {

using namespace datapage;

class ForgottenPunchPage : public QWidget {
public:
    explicit ForgottenPunchPage(personnel::MainDeptTrees &deptTrees)
    {
        setObjectName(QStringLiteral("ForgottenPunchPage"));
        U_Dept2 = core::named<QComboBox>("U_Dept2", this);
        U_Code2 = core::named<QComboBox>("U_Code2", this);
        U_Type2 = core::named<QComboBox>("U_Type2", this);
        // These two items only stand until load replaces them with the terminal status texts.
        U_Type2->addItems({QStringLiteral("上班签到"), QStringLiteral("下班签退")});
        U_workcode2 = core::named<QComboBox>("U_workcode2", this);
        // Item 0, "0", means no work code; Button7Click sends 0 for it.
        U_workcode2->addItem(QStringLiteral("0"));
        U_date2 = datePicker("U_date2", this);
        U_time2 = timePicker("U_time2", this, QTime(8, 0));
        Button7 = core::named<QPushButton>("Button7", this);
        Button7->setText(core::GetLangText(QStringLiteral("FrmMain"), QStringLiteral("Button7.Caption"), QStringLiteral("增加")));
        // Without the "all" entry, personId is empty only when no person is listed.
        m_people = new DeptPersonPicker(deptTrees, U_Dept2, U_Code2, false);

        auto *form = new QFormLayout;
        // The fields keep their own width: a wide window does not stretch them across the page.
        form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        for (QComboBox *combo : {U_Dept2, U_Code2, U_Type2, U_workcode2}) {
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            // Every combo is wide enough for at least 24 characters, whatever it holds.
            combo->setMinimumContentsLength(24);
        }
        // Labels and fields pair by index; the two arrays must keep the same length and order.
        const std::pair<const char *, const char *> labels[] = {
            {"DataLabel106", "部门："}, {"DataLabel107", "人员："},   {"DataLabel108", "考勤状态:"},
            {"DataLabel109", "工种状态:"}, {"DataLabel110", "日期："}, {"DataLabel111", "时间："}};
        QWidget *const fields[] = {U_Dept2, U_Code2, U_Type2, U_workcode2, U_date2, U_time2};
        for (std::size_t i = 0; i < std::size(fields); ++i)
            form->addRow(fieldLabel(labels[i].first, labels[i].second, fields[i], this), fields[i]);
        form->addRow(Button7);
        auto *page = new QHBoxLayout(this);
        page->addLayout(form);
        page->addStretch(1);
        connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    }

    void load()
    {
        m_people->attach();
        U_Type2->clear();
        // The index of each status in this list becomes the punch's status code, so the list's
        // order matters.
        for (const QString &name : personnel::NamedStatusTexts(terminals::StatusList))
            U_Type2->addItem(terminals::StatusDisplayText(name));
        U_Type2->setCurrentIndex(0);
        U_workcode2->setCurrentIndex(0);
    }

    void fillWorkCodes()
    {
        U_workcode2->clear();
        U_workcode2->addItem(QStringLiteral("0"));
        if (!connected())
            return;
        QSqlQuery q(database());
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT Workid, Workname FROM WorkCode ORDER BY Workid")))
            while (q.next())
                U_workcode2->addItem(q.value(0).toString() + QStringLiteral("    ") + q.value(1).toString(), q.value(0));
    }

private:
    void Button7Click()
    {
        if (!connected())
            return;
        const auto id = m_people->personId();
        // Both checks are needed: personId is empty for an empty list, and the text check catches
        // a blank current item.
        if (!id || U_Code2->currentText().isEmpty()) {
            core::ShowInfoBox(core::MsgCaption1, core::resourceText("SelectUser", "请选择要进行 “忘签到/签退处理” 的员工！"), 1);
            return;
        }
        // A status index of -1 (an empty status list) is clamped to 0. The work code is the chosen
        // item's Workid, or 0 for the "0" item.
        ForgottenPunch punch{*id,
                             dateTimeOf(U_date2, U_time2),
                             std::max(0, U_Type2->currentIndex()),
                             U_workcode2->currentIndex() > 0 ? U_workcode2->currentData().toInt() : 0,
                             core::resourceText("RecordEditWhys1", "忘记签到/签退处理"),
                             core::LoginUser.OPName};
        // Exists and Failed are told apart, so the operator learns when a duplicate punch was
        // refused.
        switch (StoreForgottenPunch(database(), punch)) {
        case ForgottenPunchResult::Stored:
            core::ShowInfoBox(core::MsgCaption1, core::resourceText("AddOK", "增加记录成功！"), 1);
            return;
        case ForgottenPunchResult::Exists:
            core::ShowInfoBox(core::MsgCaption1, core::resourceText("AddError", "增加记录失败，可能是该记录已经存在！"), 2);
            return;
        case ForgottenPunchResult::Failed:
            core::ShowInfoBox(core::MsgCaption1, core::resourceText("AddPunchError", "增加记录失败！"), 2);
            return;
        }
    }

    QComboBox *U_Dept2, *U_Code2, *U_Type2, *U_workcode2;
    QDateEdit *U_date2;
    QTimeEdit *U_time2;
    QPushButton *Button7;
    DeptPersonPicker *m_people;
};

} // namespace

QWidget *makeForgottenPunchPage(personnel::MainDeptTrees &deptTrees, DataPageHooks &hooks)
{
    auto *page = new ForgottenPunchPage(deptTrees);
    hooks.load = [page] { page->load(); };
    hooks.dataTabShown = [page] { page->fillWorkCodes(); };
    return page;
}

} // namespace attendance
