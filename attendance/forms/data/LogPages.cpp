/*
 * Builds two log pages. The operation-log page lists the entries of one operator or of all over a
 * date range, and its load refreshes the operator combo from OPinfo. The edit-log page lists
 * record edits over a date range for the chosen department and person, keeps each entry's log id
 * in the first column's UserRole, and restores the selected entries through RestoreEditLog before
 * searching again. Only the edit-log page registers with closeOperatorLists, so after a lock or
 * re-login its list is cleared and its people are refilled.
 */
#include "attendance/forms/data/LogPages.h"

#include "attendance/exceptions/LogLists.h"
#include "attendance/forms/data/DataPageParts.h"
#include "core/database/Dialect.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/language/SectionTexts.h"
#include "core/startup/StartupHooks.h"
#include "platform/Clock.h"
#include "terminals/params/StatusDisplay.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>

namespace attendance {

namespace {

using namespace datapage;

class OperationLogPage : public QWidget {
public:
    OperationLogPage() : m_model(new QStandardItemModel(this))
    {
        setObjectName(QStringLiteral("OperationLogPage"));
        U_Code5 = core::named<QComboBox>("U_Code5", this);
        S_Date5 = datePicker("S_Date5", this);
        // The start date defaults to yesterday.
        S_Date5->setDate(platform::Clock::now().date().addDays(-1));
        E_date5 = datePicker("E_date5", this);
        S_Found = core::named<QPushButton>("S_Found", this);
        S_Found->setText(caption("S_Found", "查找"));
        m_grid = grid("cxGridDBTableView16", this, m_model);
        captionGrid(m_grid, {"序号", "管理员姓名", "日期时间", "操作说明"});
        auto *box = core::named<QGroupBox>("DataGroupBox36", this);
        box->setTitle(caption("DataGroupBox36", "条件"));
        auto *row = new QHBoxLayout(box);
        row->addWidget(fieldLabel("DataLabel121", "管理员：", U_Code5, box));
        row->addWidget(U_Code5);
        row->addWidget(fieldLabel("DataLabel122", "起止日期：", S_Date5, box));
        row->addWidget(S_Date5);
        row->addWidget(new QLabel(QStringLiteral("-"), box));
        row->addWidget(E_date5);
        row->addWidget(S_Found);
        row->addStretch();
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(box);
        layout->addWidget(m_grid, 1);
        connect(S_Found, &QPushButton::clicked, this, [this] { S_FoundClick(); });
        connect(core::LanguageNotifier::instance(), &core::LanguageNotifier::languageChanged, this, [this] {
            if (U_Code5->count() > 0) // the "all" entry; the operators keep their names
                U_Code5->setItemText(0, core::SelAll);
        });
    }

    // The operators, refreshed on every showing; the chosen one stays chosen while it exists.
    void load()
    {
        if (!connected())
            return;
        // The chosen operator is remembered by name because clear() drops the index; index 0, the
        // all entry, is not remembered.
        const QString chosen = U_Code5->currentIndex() > 0 ? U_Code5->currentText() : QString();
        U_Code5->clear();
        U_Code5->addItem(core::SelAll);
        QSqlQuery q(database());
        q.setForwardOnly(true);
        QStringList operators;
        // Names are sorted without regard to case through the dialect's orderNoCase; if the query
        // fails, only the all entry is left.
        if (q.exec(QStringLiteral("SELECT OPName FROM OPinfo ORDER BY ")
                   + core::Dialect::of(database()).orderNoCase(QStringLiteral("OPName"))))
            while (q.next())
                operators << q.value(0).toString();
        U_Code5->addItems(operators);
        U_Code5->setProperty("dataTexts", operators); // names, not the program's words
        // findText gives -1 when the operator is gone, and max turns that into 0, the all entry.
        U_Code5->setCurrentIndex(std::max(0, chosen.isEmpty() ? 0 : U_Code5->findText(chosen)));
    }

private:
    void S_FoundClick()
    {
        // A reversed date range is ignored without a message and the old list stays.
        if (!connected() || S_Date5->date() > E_date5->date())
            return;
        // Entry 0 means every operator and is passed as nullopt.
        const std::optional<QString> opName =
            U_Code5->currentIndex() > 0 ? std::optional<QString>(U_Code5->currentText()) : std::nullopt;
        const auto rows = ReadOperationLog(database(), S_Date5->date(), E_date5->date(), opName);
        // Emptied first, so a failed read leaves the grid blank.
        m_model->removeRows(0, m_model->rowCount());
        if (!rows)
            return;
        for (const OperationLogRow &r : *rows)
            m_model->appendRow({new QStandardItem(QString::number(r.logId)), new QStandardItem(r.opName),
                                new QStandardItem(r.opTime), new QStandardItem(r.text)});
    }

    QStandardItemModel *m_model;
    QComboBox *U_Code5;
    QDateEdit *S_Date5, *E_date5;
    QPushButton *S_Found;
    QTableView *m_grid;
};

class EditLogPage : public QWidget {
public:
    explicit EditLogPage(personnel::MainDeptTrees &deptTrees) : m_model(new QStandardItemModel(this))
    {
        setObjectName(QStringLiteral("EditLogPage"));
        U_Dept6 = core::named<QComboBox>("U_Dept6", this);
        U_Code6 = core::named<QComboBox>("U_Code6", this);
        S_date6 = datePicker("S_date6", this);
        // The start date defaults to yesterday, as on the operation log.
        S_date6->setDate(platform::Clock::now().date().addDays(-1));
        E_date6 = datePicker("E_date6", this);
        Button11 = core::named<QPushButton>("Button11", this);
        Button11->setText(caption("Button11", "查找"));
        Button12 = core::named<QPushButton>("Button12", this);
        Button12->setText(caption("Button12", "恢复"));
        m_grid = grid("cxGridDBTableView17", this, m_model);
        captionGrid(m_grid, {"部门", "员工编号", "姓名", "日期时间", "状态", "修改类型", "原因", "管理员", "修改时间"});
        // The picker joins the department and person combos; Button11Click reads both its person
        // id and its department ids.
        m_people = new DeptPersonPicker(deptTrees, U_Dept6, U_Code6, true);
        auto *box = core::named<QGroupBox>("DataGroupBox37", this);
        box->setTitle(caption("DataGroupBox37", "条件"));
        auto *fields = new QGridLayout(box);
        fields->addWidget(fieldLabel("DataLabel123", "工作部门：", U_Dept6, box), 0, 0);
        fields->addWidget(U_Dept6, 0, 1);
        fields->addWidget(fieldLabel("DataLabel124", "员工编号：", U_Code6, box), 0, 2);
        fields->addWidget(U_Code6, 0, 3);
        fields->addWidget(fieldLabel("DataLabel125", "开始日期：", S_date6, box), 1, 0);
        fields->addWidget(S_date6, 1, 1);
        fields->addWidget(fieldLabel("DataLabel126", "结束日期：", E_date6, box), 1, 2);
        fields->addWidget(E_date6, 1, 3);
        fields->addWidget(Button11, 0, 4);
        fields->addWidget(Button12, 1, 4);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(box);
        layout->addWidget(m_grid, 1);
        connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(); });
        connect(Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
    }

    // Only re-attaches the picker; nothing is searched until Button11 is pressed.
    void load() { m_people->attach(); }
    // After a lock or re-login: the changes listed for the operator before are gone.
    void closeList()
    {
        m_model->removeRows(0, m_model->rowCount());
        m_people->attach();
        m_people->refillPeople();
    }

private:
    void Button11Click()
    {
        // A reversed range does nothing.
        if (!connected() || S_date6->date() > E_date6->date())
            return;
        // Passes both the chosen person and the department ids; how they narrow the rows is up to
        // ReadEditLog.
        const auto rows = ReadEditLog(database(), S_date6->date(), E_date6->date(), m_people->personId(),
                                      m_people->departmentIds());
        m_model->removeRows(0, m_model->rowCount());
        if (!rows)
            return;
        // Change kinds by opFlag: 1 is add, 2 is edit and 3 is delete, each translatable by its
        // key; opFlag 2, for example, reads RecordEditType2, and any other flag leaves the cell
        // empty.
        static const char *const kinds[][2] = {{"RecordEditType1", "增加"}, {"RecordEditType2", "修改"}, {"RecordEditType3", "删除"}};
        for (const EditLogRow &r : *rows) {
            const QString kind = r.opFlag >= 1 && r.opFlag <= 3 ? core::resourceText(kinds[r.opFlag - 1][0], kinds[r.opFlag - 1][1]) : QString();
            QList<QStandardItem *> items;
            // The stored status goes through StatusDisplayText before it is shown.
            for (const QString &text : {r.deptName, r.userId, r.name, r.checkTime, terminals::StatusDisplayText(r.statusText),
                                        kind, r.whys, r.opName, r.dTime})
                items << new QStandardItem(text);
            // The log id is kept in column 0's UserRole so Button12Click can read it through
            // selectedValues.
            items[0]->setData(r.logId, Qt::UserRole);
            m_model->appendRow(items);
        }
    }

    void Button12Click()
    {
        // Any number of selected rows can be restored at once; with none selected, or no
        // connection, nothing happens.
        const QList<QVariant> ids = selectedValues(m_grid, 0);
        if (!connected() || ids.isEmpty())
            return;
        if (core::AskSure(core::MsgCaption2, core::resourceText("RestoreRecord", "确定要恢复选中的记录吗？")) != 1)
            return;
        QList<qint64> logIds;
        for (const QVariant &id : ids)
            logIds << id.toLongLong();
        // The grid is disabled while RestoreEditLog runs so it takes no input, then it is enabled
        // again.
        m_grid->setEnabled(false);
        const RestoreOutcome outcome = RestoreEditLog(database(), logIds);
        m_grid->setEnabled(true);
        // The list is searched again before failures are reported, so the grid is re-read first.
        Button11Click();
        // Only failures are reported, as a count at level 2; a full success shows nothing.
        if (!outcome.failed.isEmpty())
            core::ShowInfoBox(core::MsgCaption1,
                              core::FormatLangText(core::resourceText("RestoreRecordFailed", "%d 条记录未能恢复，仍保留在修改日志中。"),
                                                   {int(outcome.failed.size())}),
                              2);
    }

    QStandardItemModel *m_model;
    QComboBox *U_Dept6, *U_Code6;
    QDateEdit *S_date6, *E_date6;
    QPushButton *Button11, *Button12;
    QTableView *m_grid;
    DeptPersonPicker *m_people;
};

} // namespace

QWidget *makeOperationLogPage(std::function<void()> &load)
{
    auto *page = new OperationLogPage;
    // Unlike the edit-log page, this page registers no close hook.
    load = [page] { page->load(); };
    return page;
}

QWidget *makeEditLogPage(personnel::MainDeptTrees &deptTrees, std::function<void()> &load)
{
    auto *page = new EditLogPage(deptTrees);
    load = [page] { page->load(); };
    // QPointer turns the hook into a no-op once the page is destroyed.
    core::startupHooks().closeOperatorLists.push_back([page = QPointer<EditLogPage>(page)] {
        if (page)
            page->closeList();
    });
    return page;
}

} // namespace attendance
