/*
 * Lists people in a grid and applies a collective late or early punch correction to the selected
 * ones. The grid is filled either by department (RB3, through a DeptPersonPicker on U_Dept3 whose
 * person combo stays hidden) or by shift (RB4, from U_Class3 and the day of SDate3). load must run
 * first: it binds the department combo to the tree and fills U_Class3 from the Schedule table.
 * Button9 sends the selected attendance ids, the window SDate3/Stime3 to EDate3/Etime3, the new
 * time Fdate3/Ftime3 and the kind (0 for RB1, else 1) to CorrectCollectively, with a progress bar
 * moved by its callback.
 */
#include "attendance/engine/StatRunRequest.h"
#include "attendance/exceptions/CollectivePeople.h"
#include "attendance/exceptions/PunchCorrections.h"
#include "attendance/forms/data/DataPageParts.h"
#include "attendance/forms/data/PunchPages.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/language/SectionTexts.h"
#include "core/operators/LoginUser.h"
#include "personnel/forms/MainDeptTrees.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>

using core::GetLangText;

namespace attendance {

namespace {

using namespace datapage;

class CollectivePage : public QWidget {
public:
    // The model has two columns, attendance id then name. It is parented to the page, so the page
    // owns it.
    explicit CollectivePage(personnel::MainDeptTrees &deptTrees) : m_model(new QStandardItemModel(0, 2, this))
    {
        setObjectName(QStringLiteral("CollectivePage"));
        // Each radio button gets its objectName and a caption looked up by that name, so the main
        // window can translate it.
        const auto radio = [this](const char *name, const char *text) {
            auto *r = core::named<QRadioButton>(name, this);
            r->setText(caption(name, text));
            return r;
        };
        RB1 = radio("RB1", "集体迟到");
        RB2 = radio("RB2", "集体早退");
        RB3 = radio("RB3", "选择部门");
        RB4 = radio("RB4", "员工班次");
        // The two groups make RB1/RB2 exclusive apart from RB3/RB4. Without them all four radio
        // buttons share one parent and auto-exclusivity would let only one of the four be checked.
        auto *kind = new QButtonGroup(this);
        kind->addButton(RB1);
        kind->addButton(RB2);
        auto *source = new QButtonGroup(this);
        source->addButton(RB3);
        source->addButton(RB4);
        // Defaults: the late kind, and listing by department.
        RB1->setChecked(true);
        RB3->setChecked(true);
        SDate3 = datePicker("SDate3", this);
        Stime3 = timePicker("Stime3", this, QTime(8, 0));
        EDate3 = datePicker("EDate3", this);
        // The end date is not edited by hand; the dateChanged handler below keeps it on the start
        // day, so only Etime3 widens the window.
        EDate3->setEnabled(false);
        Etime3 = timePicker("Etime3", this, QTime(10, 0));
        Fdate3 = datePicker("Fdate3", this);
        Ftime3 = timePicker("Ftime3", this, QTime(7, 50));
        U_Dept3 = core::named<QComboBox>("U_Dept3", this);
        U_Class3 = core::named<QComboBox>("U_Class3", this);
        C_Selall = core::named<QCheckBox>("C_Selall", this);
        C_Selall->setText(caption("C_Selall", "全选"));
        Process = core::named<QProgressBar>("Process", this);
        Button9 = core::named<QPushButton>("Button9", this);
        Button9->setText(caption("Button9", "确定"));
        // Column 0 holds the attendance id that Button9Click reads from the selection.
        m_grid = grid("cxGridDBTableView15", this, m_model);
        captionGrid(m_grid, {"考勤号", "姓名"});
        // The picker's person list stays hidden: the grid shows the people.
        auto *hiddenPeople = new QComboBox(this);
        hiddenPeople->hide();
        m_people = new DeptPersonPicker(deptTrees, U_Dept3, hiddenPeople, true);

        auto *layout = new QGridLayout(this);
        auto *kindBox = core::named<QGroupBox>("DataGroupBox30", this);
        kindBox->setTitle(caption("DataGroupBox30", "处理类型"));
        auto *kindLayout = new QHBoxLayout(kindBox);
        kindLayout->addWidget(RB1);
        kindLayout->addWidget(RB2);
        auto *rangeBox = core::named<QGroupBox>("DataGroupBox31", this);
        rangeBox->setTitle(caption("DataGroupBox31", "忽略签到记录"));
        auto *rangeLayout = new QGridLayout(rangeBox);
        rangeLayout->addWidget(fieldLabel("DataLabel112", "从", SDate3, rangeBox), 0, 0);
        rangeLayout->addWidget(SDate3, 0, 1);
        rangeLayout->addWidget(Stime3, 0, 2);
        rangeLayout->addWidget(fieldLabel("DataLabel113", "到", EDate3, rangeBox), 1, 0);
        rangeLayout->addWidget(EDate3, 1, 1);
        rangeLayout->addWidget(Etime3, 1, 2);
        auto *newBox = core::named<QGroupBox>("DataGroupBox32", this);
        newBox->setTitle(caption("DataGroupBox32", "修改后的签到时间"));
        auto *newLayout = new QHBoxLayout(newBox);
        newLayout->addWidget(Fdate3);
        newLayout->addWidget(Ftime3);
        auto *whoBox = core::named<QGroupBox>("DataGroupBox33", this);
        whoBox->setTitle(caption("DataGroupBox33", "人员列表"));
        auto *whoLayout = new QGridLayout(whoBox);
        whoLayout->addWidget(RB3, 0, 0);
        whoLayout->addWidget(U_Dept3, 0, 1);
        whoLayout->addWidget(RB4, 1, 0);
        whoLayout->addWidget(U_Class3, 1, 1);
        whoLayout->addWidget(m_grid, 2, 0, 1, 2);
        whoLayout->addWidget(C_Selall, 3, 0);
        layout->addWidget(kindBox, 0, 0);
        layout->addWidget(rangeBox, 1, 0);
        layout->addWidget(newBox, 2, 0);
        layout->addWidget(Process, 3, 0);
        layout->addWidget(Button9, 4, 0);
        layout->addWidget(whoBox, 0, 1, 6, 1);
        layout->setRowStretch(5, 1);
        layout->setColumnStretch(1, 1);

        // The end and the new punch date both follow the start date. For example, picking a start
        // day moves EDate3 and Fdate3 to that same day.
        connect(SDate3, &QDateEdit::dateChanged, this, [this](const QDate &day) {
            EDate3->setDate(day);
            Fdate3->setDate(day);
            if (RB4->isChecked())
                listByShift(); // the shift must cover the chosen day
        });
        // The department combo's pick refills its hidden person list; the grid follows it.
        personnel::onDeptNodeChosen(U_Dept3, this, [this] {
            if (RB3->isChecked())
                listByDepartment();
            else
                RB3->setChecked(true);
        });
        connect(RB3, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                listByDepartment();
        });
        connect(RB4, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                listByShift();
        });
        // activated fires only on the operator's choice, so load's clear and refill of U_Class3
        // does not list anyone. A shift pick while RB3 is checked switches to RB4, whose toggled
        // handler lists.
        connect(U_Class3, &QComboBox::activated, this, [this] {
            if (RB4->isChecked())
                listByShift();
            else
                RB4->setChecked(true);
        });
        // clicked, not toggled: showPeople unchecks this box with setChecked, which does not emit
        // clicked, so a new list does not call clearSelection.
        connect(C_Selall, &QCheckBox::clicked, this, [this](bool on) {
            if (on)
                m_grid->selectAll();
            else
                m_grid->clearSelection();
        });
        connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
    }

    // Safe to repeat: attach keeps a valid department choice, and the shift list is rebuilt from
    // Schedule with Schid as each item's data.
    void load()
    {
        m_people->attach();
        U_Class3->clear();
        if (connected()) {
            QSqlQuery q(database());
            q.setForwardOnly(true);
            if (q.exec(QStringLiteral("SELECT Schid, Schname FROM Schedule ORDER BY Schid")))
                while (q.next())
                    U_Class3->addItem(q.value(1).toString(), q.value(0));
        }
        // With no shifts the index is -1, and listByShift then returns without changing the grid.
        U_Class3->setCurrentIndex(U_Class3->count() > 0 ? 0 : -1);
    }

    // setChecked does not emit toggled when RB3 is already checked, hence the explicit listing. If
    // RB3 was not checked, the grid is filled twice.
    void dataTabShown()
    {
        RB3->setChecked(true);
        listByDepartment();
    }

private:
    // New rows start unselected, so the select-all box is reset to match.
    void showPeople(const QList<ChoosablePerson> &people)
    {
        m_model->removeRows(0, m_model->rowCount());
        C_Selall->setChecked(false);
        for (const ChoosablePerson &p : people)
            m_model->appendRow({new QStandardItem(p.userId), new QStandardItem(p.name)});
    }

    void listByDepartment()
    {
        // Without a connection the grid keeps its previous rows.
        if (connected())
            showPeople(PeopleOfDepartments(database(), m_people->departmentIds()));
    }

    // People of the operator's departments with an assignment of the shift covering the day of SDate3.
    void listByShift()
    {
        if (!connected() || U_Class3->currentIndex() < 0)
            return;
        // The empty DeptSelection means the department combo is ignored. Only the operator's
        // department list limits the people; the shift's Schid comes from the item data.
        showPeople(PeopleOfShift(database(), departmentIds(DeptSelection{}, core::LoginUser.DeptList),
                                 U_Class3->currentData().toInt(), SDate3->date()));
    }

    void Button9Click()
    {
        QStringList ids;
        // Values come in row order, as selectedValues sorts them, and are read as the display text
        // of column 0.
        for (const QVariant &id : selectedValues(m_grid, 0, Qt::DisplayRole))
            ids << id.toString();
        // An empty selection or no connection does nothing, and the operator is not told why.
        if (!connected() || ids.isEmpty())
            return;
        const bool late = RB1->isChecked();
        const QString question = late ? core::resourceText("DoLate", "确实要对选中的员工进行 “集体迟到” 处理吗？")
                                      : core::resourceText("DoEarly", "确实要对选中的员工进行 “集体早退” 处理吗？");
        // Only an answer of 1 goes on.
        if (core::AskSure(core::MsgCaption2, question) != 1)
            return;
        // The grid is disabled while the correction runs, because the callback pumps events and
        // the selection must not change meanwhile.
        m_grid->setEnabled(false);
        // The progress range is the number of selected people; the callback sets the count it
        // reports against it.
        Process->setRange(0, int(ids.size()));
        Process->setValue(0);
        // Kind 0 means late, 1 means early. The reason text and the operator's name go with the
        // correction.
        const CollectiveCorrection correction{dateTimeOf(SDate3, Stime3),
                                              dateTimeOf(EDate3, Etime3), dateTimeOf(Fdate3, Ftime3), late ? 0 : 1,
                                              core::resourceText("RecordEditWhys2", "集体迟到/早退处理"), core::LoginUser.OPName};
        // The correction runs on this thread. Pumping events, when an operator UI exists, lets the
        // progress bar repaint between steps.
        const CollectiveOutcome outcome = CorrectCollectively(database(), ids, correction, [this](int done) {
            Process->setValue(done);
            if (core::OperatorUi *ui = core::operatorUi())
                ui->pumpEvents();
        });
        m_grid->setEnabled(true);
        // "Done" only when every punch was stored; else who was left out.
        if (outcome.failed.isEmpty())
            core::ShowInfoBox(core::MsgCaption1, core::resourceText("Information5", "操作完成！"), 1);
        else
            core::ShowInfoBox(core::MsgCaption1,
                              core::FormatLangText(core::resourceText("GroupAttFailed", "以下员工的记录未修改：%s"),
                                                   {outcome.failed.join(QStringLiteral(", "))}),
                              2);
    }

    QStandardItemModel *m_model;
    QRadioButton *RB1, *RB2, *RB3, *RB4;
    QDateEdit *SDate3, *EDate3, *Fdate3;
    QTimeEdit *Stime3, *Etime3, *Ftime3;
    QComboBox *U_Dept3, *U_Class3;
    QCheckBox *C_Selall;
    QProgressBar *Process;
    QPushButton *Button9;
    QTableView *m_grid;
    // The picker is parented to U_Dept3, so it is deleted with that combo.
    DeptPersonPicker *m_people;
};

} // namespace

// The hooks hold the raw page pointer, so they may run only while the page exists. The page is
// returned without a parent, and the caller places it.
QWidget *makeCollectivePage(personnel::MainDeptTrees &deptTrees, DataPageHooks &hooks)
{
    auto *page = new CollectivePage(deptTrees);
    hooks.load = [page] { page->load(); };
    hooks.dataTabShown = [page] { page->dataTabShown(); };
    return page;
}

} // namespace attendance
