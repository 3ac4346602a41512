/*
 * Builds the leave and business-trip page: a form of department, person, leave class, start and
 * end date-time and reason sits above a grid of stored periods, with add, delete, edit, search and
 * report buttons. The form's values reach LeaveSearch and LeaveRequest through period() and
 * chosenClass(). F_SearchClick refills the grid after every stored write, and clicking a grid row
 * copies that row back into the form. makeLeavePage gives the caller a load callback and registers
 * closeList with the startup hooks; closeList empties the list and makes the next load search
 * again.
 */
#include "attendance/forms/data/LeavePage.h"

#include "attendance/exceptions/LeavePeriods.h"
#include "attendance/forms/AttendanceCommandNames.h"
#include "attendance/forms/data/DataPageParts.h"
#include "attendance/reports/AttendanceReportData.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/MainFrame.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/language/SectionTexts.h"
#include "core/rights/HasRight.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/LeaveClassCombo.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

using core::DbDateTime;
using core::GetLangText;

namespace attendance {

namespace {

using namespace datapage;

// Column order of the grid model; each row built in F_SearchClick pushes its texts in exactly this
// order, and ColumnCount sets the model's width.
enum Column { ColDept, ColUserid, ColName, ColBegin, ColEnd, ColType, ColWhys, ColLsh, ColumnCount };

// Colours are stored as 0x00BBGGRR.
QColor storedColor(quint32 value)
{
    // Red is the low byte and blue the third: 0x0000FF gives QColor(255, 0, 0) and 0xFF0000 gives
    // QColor(0, 0, 255); the top byte is ignored.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Owns its widgets as Qt children; m_searched records whether a search has run since construction
// or the last closeList, so load searches only on the first showing.
class LeavePage : public QWidget {
public:
    LeavePage(core::MainFrame &window, personnel::MainDeptTrees &deptTrees)
        : m_window(window), m_model(new QStandardItemModel(0, ColumnCount, this))
    {
        setObjectName(QStringLiteral("LeavePage"));
        U_Dept = core::named<QComboBox>("U_Dept", this);
        U_Code = core::named<QComboBox>("U_Code", this);
        U_type = core::named<QComboBox>("U_type", this);
        for (QComboBox *combo : {U_Dept, U_Code, U_type})
            combo->setMaxVisibleItems(20);
        SDate2 = datePicker("SDate2", this);
        // New periods default to an 08:00 to 17:30 window.
        Stime2 = timePicker("Stime2", this, QTime(8, 0));
        EDate2 = datePicker("EDate2", this);
        Etime2 = timePicker("Etime2", this, QTime(17, 30));
        U_why = core::named<QLineEdit>("U_why", this);
        U_why->setMaxLength(40);
        // Buttons and labels look up their caption in the FrmMain section under "<name>.Caption",
        // passing the Chinese text as the default.
        const auto button = [this](const char *name, const char *text) {
            auto *b = core::named<QPushButton>(name, this);
            b->setText(GetLangText(QStringLiteral("FrmMain"), QString::fromLatin1(name) + QStringLiteral(".Caption"),
                                   QString::fromUtf8(text)));
            return b;
        };
        F_Add = button("F_Add", "增加");
        F_Del = button("F_Del", "删除");
        F_Edit = button("F_Edit", "修改");
        F_Search = button("F_Search", "查询");
        F_Report = button("F_Report", "报表");
        m_grid = grid("cxGridDBTableView14", this, m_model);
        captionGrid(m_grid, {"部门", "考勤号", "姓名", "开始时间", "结束时间", "假类名称", "请假原因", "No."});
        // The serial column stays hidden; it only carries the key that edit and delete read
        // through selectedValues.
        m_grid->setColumnHidden(ColLsh, true);
        // Joins U_Dept to U_Code; the page reads the choice back through allChosen, personId,
        // departmentIds and listedIds.
        m_people = new DeptPersonPicker(deptTrees, U_Dept, U_Code, true);

        auto *fields = new QGridLayout;
        const auto label = [this](const char *name, const char *text) {
            auto *l = core::named<QLabel>(name, this);
            l->setText(GetLangText(QStringLiteral("FrmMain"), QString::fromLatin1(name) + QStringLiteral(".Caption"),
                                   QString::fromUtf8(text)));
            return l;
        };
        fields->addWidget(label("DataLabel100", "部门："), 0, 0);
        fields->addWidget(U_Dept, 0, 1);
        fields->addWidget(label("DataLabel101", "人员："), 0, 2);
        fields->addWidget(U_Code, 0, 3);
        fields->addWidget(label("DataLabel102", "假类："), 0, 4);
        fields->addWidget(U_type, 0, 5);
        fields->addWidget(label("DataLabel103", "开始时间："), 1, 0);
        fields->addWidget(SDate2, 1, 1);
        fields->addWidget(Stime2, 1, 2);
        fields->addWidget(label("DataLabel104", "结束时间："), 1, 3);
        fields->addWidget(EDate2, 1, 4);
        fields->addWidget(Etime2, 1, 5);
        fields->addWidget(label("DataLabel105", "原因："), 2, 0);
        fields->addWidget(U_why, 2, 1, 1, 5);
        auto *buttons = new QHBoxLayout;
        for (QPushButton *b : {F_Add, F_Del, F_Edit, F_Search, F_Report})
            buttons->addWidget(b);
        buttons->addStretch();
        auto *layout = new QVBoxLayout(this);
        layout->addLayout(fields);
        layout->addLayout(buttons);
        layout->addWidget(m_grid, 1);

        connect(F_Search, &QPushButton::clicked, this, [this] { F_SearchClick(); });
        connect(F_Report, &QPushButton::clicked, this, [this] { F_ReportClick(); });
        connect(F_Add, &QPushButton::clicked, this, [this] { F_AddClick(); });
        connect(F_Edit, &QPushButton::clicked, this, [this] { F_EditClick(); });
        connect(F_Del, &QPushButton::clicked, this, [this] { F_DelClick(); });
        // Clicking any cell loads that row into the form.
        connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &index) { cellClick(index.row()); });
        // Moving the start date past the end date drags the end date along; an end date moved
        // before the start is not corrected here, and F_AddClick then refuses silently.
        connect(SDate2, &QDateEdit::dateChanged, this, [this] {
            if (SDate2->date() > EDate2->date())
                EDate2->setDate(SDate2->date());
        });
        // Both time editors re-check the same-day order on every change.
        connect(Stime2, &QTimeEdit::timeChanged, this, [this] { keepTimesApart(); });
        connect(Etime2, &QTimeEdit::timeChanged, this, [this] { keepTimesApart(); });
    }

    // Runs on each showing: re-attaches the picker, reloads the leave classes when a database is
    // connected, and searches only if no search has run since construction or the last closeList.
    void load()
    {
        m_people->attach();
        if (connected())
            personnel::FillLeaveClassCombo(U_type, database());
        if (!m_searched)
            F_SearchClick();
    }

    // After a lock or re-login: the periods listed for the operator before are gone; the page
    // lists the new one's when it is shown again.
    void closeList()
    {
        // Clearing the rows and the flag makes the next load search again for the new operator.
        m_model->removeRows(0, m_model->rowCount());
        m_searched = false;
        m_people->attach();
        m_people->refillPeople();
    }

private:
    // Joins each date editor with its time editor into the period's begin and end.
    LeavePeriod period() const { return {dateTimeOf(SDate2, Stime2), dateTimeOf(EDate2, Etime2)}; }

    // The chosen class: the item's id (0 business trip); the empty item gives none.
    std::optional<int> chosenClass() const
    {
        // An item without data reads as -1; any negative id yields nullopt, so searches drop the
        // class filter and writes fall back to 0 through value_or.
        const int id = U_type->currentData().isValid() ? U_type->currentData().toInt() : -1;
        return id < 0 ? std::nullopt : std::optional<int>(id);
    }

    void keepTimesApart()
    {
        // Only on a single day: if the end is at or before the start, the start moves to one
        // second before the end, e.g. start 09:00 and end 08:00 give start 07:59:59; the blocker
        // keeps that setTime from re-entering this slot.
        if (SDate2->date() == EDate2->date() && Etime2->time() <= Stime2->time()) {
            const QSignalBlocker block(Stime2);
            Stime2->setTime(Etime2->time().addSecs(-1));
        }
    }

    void info(const QString &text) { core::ShowInfoBox(core::MsgCaption1, text, 1); }

    void F_SearchClick()
    {
        if (!connected())
            return;
        const LeavePeriod range = period();
        // A backwards range leaves the current list and m_searched as they were.
        if (range.end < range.begin)
            return;
        m_searched = true;
        // The class filter comes from chosenClass; the department or person filter is filled
        // below, and when allChosen is false and the person combo is on its first entry, neither
        // is set.
        LeaveSearch search{range, {}, {}, chosenClass()};
        // No department chosen yet (an empty person list): everybody's periods.
        if (m_people->allChosen())
            search.deptIds = m_people->departmentIds();
        else if (U_Code->currentIndex() > 0)
            search.personId = m_people->personId();
        const auto rows = SearchLeavePeriods(database(), search);
        // The list is emptied before the result is checked, so a failed search leaves an empty
        // grid rather than stale rows.
        m_model->removeRows(0, m_model->rowCount());
        if (!rows)
            return;
        // Rows with class id 0 show this text instead of a class name.
        const QString trip = core::resourceText("Beaway", "公出");
        for (const LeaveRow &row : *rows) {
            QList<QStandardItem *> items;
            for (const QString &text : {row.deptName, row.userId, row.name, row.begin.text(), row.end.text(),
                                        row.leaveClassId == 0 ? trip : row.className, row.whys, QString::number(row.lsh)})
                items << new QStandardItem(text);
            // UserRole data carries keys for other handlers: ColLsh holds the serial read by edit
            // and delete, ColUserid holds the name, and ColName holds the user code, or the id
            // when the code is empty; cellClick and the report read these back.
            items[ColLsh]->setData(row.lsh, Qt::UserRole);
            // A class without a stored colour gets a white cell, and the text is set to black on
            // every row.
            items[ColType]->setBackground(row.viewColor ? storedColor(*row.viewColor) : QColor(Qt::white));
            items[ColType]->setForeground(QColor(Qt::black));
            items[ColUserid]->setData(row.name, Qt::UserRole);
            items[ColName]->setData(row.userCode.isEmpty() ? row.userId : row.userCode, Qt::UserRole);
            m_model->appendRow(items);
        }
    }

    // Report 7: the periods the last search listed, in their order, over the statistics bar's period.
    void F_ReportClick()
    {
        // Needs the S_Leave right; without it no report is built.
        if (!core::CheckRight(cmd::S_Leave))
            return;
        std::vector<QVariantList> rows;
        // Rows are taken in model row order, one list per row in the same order as the field names
        // below.
        for (int r = 0; r < m_model->rowCount(); ++r)
            rows.push_back({m_model->item(r, ColName)->text(), m_model->item(r, ColName)->data(Qt::UserRole),
                            m_model->item(r, ColBegin)->text(), m_model->item(r, ColEnd)->text(),
                            m_model->item(r, ColType)->text(), m_model->item(r, ColWhys)->text()});
        // Field names of the six report columns; each row's values must follow this order.
        const RowsSource source({QStringLiteral("Name"), QStringLiteral("Usercode"), QStringLiteral("BeginTime"),
                                 QStringLiteral("EndTime"), QStringLiteral("LeaveType"), QStringLiteral("Whys")},
                                std::move(rows));
        const core::StatisticsBar bar = m_window.statisticsBar();
        // The date range comes from the main window's statistics bar, not from this page's
        // editors; reportSeams supplies the preview and runner.
        previewLeaveListReport(source, bar.from->date(), bar.to->date(), m_window.frameWidget(), reportSeams);
    }

public:
    AttendanceReportSeams reportSeams; // the leave report's preview and runner (app/main.cpp, tests)

private:

    void F_AddClick()
    {
        // A start date after the end date is refused without a message.
        if (!connected() || SDate2->date() > EDate2->date())
            return;
        if (U_Dept->currentText().isEmpty() || U_type->currentText().isEmpty()) {
            info(core::resourceText("Nodept", "请先选择部门和人员各请假类型！"));
            return;
        }
        // userIds is filled below; a missing class becomes 0.
        LeaveRequest request{{}, period(), chosenClass().value_or(0), U_why->text()};
        if (!request.period.isValid()) {
            info(core::resourceText("LeaveTimeError", "请假的开始时间必须早于结束时间！"));
            return;
        }
        // With everything chosen, one request carries every listed person; an empty list is
        // reported and stops the add.
        if (m_people->allChosen()) {
            request.userIds = m_people->listedIds();
            if (request.userIds.isEmpty()) {
                info(core::resourceText("NoUser", "选择的部门没有员工，请重新选择！"));
                return;
            }
        } else if (const auto id = m_people->personId()) {
            request.userIds = {*id};
        } else {
            return;
        }
        const LeaveWriteOutcome outcome = AddLeavePeriods(database(), request);
        switch (outcome.result) {
        case LeaveWriteOutcome::Result::Stored:
            // Searching again shows the new periods under the current filters.
            F_SearchClick();
            return;
        // The overlap message gets a second line that lists outcome.conflicting joined with
        // commas.
        case LeaveWriteOutcome::Result::Conflict:
            info(core::resourceText("LeaveError", "选择的请假时间范围与已有的请假记录重复！") + QStringLiteral("\n")
                 + outcome.conflicting.join(QStringLiteral(", ")));
            return;
        // Every other result shows the error text from the outcome.
        default:
            info(core::FormatLangText(core::resourceText("LeaveSaveError", "保存请假记录失败：%s"), {outcome.error}));
            return;
        }
    }

    void F_EditClick()
    {
        // Exactly one selected row is needed; its hidden serial names the period to rewrite.
        const QList<QVariant> lsh = selectedValues(m_grid, ColLsh);
        if (!connected() || lsh.size() != 1)
            return;
        if (U_Dept->currentText().isEmpty()) {
            info(core::resourceText("Nodept", "请先选择部门和人员！"));
            return;
        }
        // The rewrite uses only personId; with no chosen person nothing happens.
        const auto id = m_people->personId();
        if (!id)
            return;
        const LeaveRequest request{{*id}, period(), chosenClass().value_or(0), U_why->text()};
        const LeaveWriteOutcome outcome = RewriteLeavePeriod(database(), lsh.first().toLongLong(), request);
        switch (outcome.result) {
        case LeaveWriteOutcome::Result::Stored:
            info(core::resourceText("Information18", "修改成功！"));
            F_SearchClick();
            return;
        case LeaveWriteOutcome::Result::InvalidPeriod:
            info(core::resourceText("LeaveTimeError", "请假的开始时间必须早于结束时间！"));
            return;
        case LeaveWriteOutcome::Result::Failed:
            info(core::FormatLangText(core::resourceText("LeaveSaveError", "保存请假记录失败：%s"), {outcome.error}));
            return;
        // Any other result shows the overlap message without listing the clashes.
        default:
            info(core::resourceText("LeaveError", "选择的请假时间范围与已有的请假记录重复！"));
            return;
        }
    }

    void F_DelClick()
    {
        // All selected rows are deleted together after one confirmation.
        const QList<QVariant> values = selectedValues(m_grid, ColLsh);
        if (!connected() || values.isEmpty())
            return;
        // Only an answer of 1 from AskSure goes on.
        if (core::AskSure(core::MsgCaption2, core::messageText("Msg0", "确定要继续吗？")) != 1)
            return;
        QList<qint64> lsh;
        for (const QVariant &v : values)
            lsh << v.toLongLong();
        QString error;
        DeleteLeavePeriods(database(), lsh, &error);
        // An error is shown, but the list is searched again either way so the grid is re-read.
        if (!error.isEmpty())
            info(core::FormatLangText(core::resourceText("LeaveSaveError", "保存请假记录失败：%s"), {error}));
        F_SearchClick();
    }

    // Copies a row back into the form so it can be edited or reused for a new add.
    void cellClick(int row)
    {
        if (row < 0 || row >= m_model->rowCount())
            return;
        const auto text = [&](int column) { return m_model->item(row, column)->text(); };
        // Texts that fail to parse leave the editors unchanged; the start date is written first,
        // so its handler may move the end date before the end values overwrite it.
        if (const auto begin = DbDateTime::parse(text(ColBegin))) {
            SDate2->setDate(begin->date());
            Stime2->setTime(begin->toDateTime().time());
        }
        if (const auto end = DbDateTime::parse(text(ColEnd))) {
            EDate2->setDate(end->date());
            Etime2->setTime(end->toDateTime().time());
        }
        U_why->setText(text(ColWhys));
        // The class is matched by its shown text; with no match the current class stays.
        if (const int type = U_type->findText(text(ColType)); type >= 0)
            U_type->setCurrentIndex(type);
        // Person items are matched as the user id, four spaces, then the name stored in
        // ColUserid's UserRole; index 0 is skipped.
        const QString item = text(ColUserid) + QStringLiteral("    ") + m_model->item(row, ColUserid)->data(Qt::UserRole).toString();
        for (int i = 1; i < U_Code->count(); ++i)
            if (U_Code->itemText(i) == item) {
                U_Code->setCurrentIndex(i);
                break;
            }
    }

    core::MainFrame &m_window;
    QStandardItemModel *m_model;
    QComboBox *U_Dept, *U_Code, *U_type;
    QDateEdit *SDate2, *EDate2;
    QTimeEdit *Stime2, *Etime2;
    QLineEdit *U_why;
    QPushButton *F_Add, *F_Del, *F_Edit, *F_Search, *F_Report;
    QTableView *m_grid;
    DeptPersonPicker *m_people;
    bool m_searched = false;
};

} // namespace

QWidget *makeLeavePage(core::MainFrame &window, personnel::MainDeptTrees &deptTrees, std::function<void()> &load,
                       AttendanceReportSeams report)
{
    auto *page = new LeavePage(window, deptTrees);
    page->reportSeams = std::move(report);
    // The caller's load slot is set to run this page's load.
    load = [page] { page->load(); };
    // QPointer lets the hook skip a page that is already destroyed; the load callback holds a
    // plain pointer instead.
    core::startupHooks().closeOperatorLists.push_back([page = QPointer<LeavePage>(page)] {
        if (page)
            page->closeList();
    });
    return page;
}

} // namespace attendance
